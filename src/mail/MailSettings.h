#pragma once

#include <QString>

namespace varnek::mail {

// The stored mail settings: what the window's five fields show, and the subject that no field
// shows.
struct MailSettings {
    QString fromAddress;
    QString fromName;
    QString toAddress;
    QString mailServer;
    QString uid;
    QString subject;

    bool operator==(const MailSettings&) const = default;
};

}  // namespace varnek::mail
