#pragma once

#include <QString>

namespace varnek::mail {

// The stored mail settings: what the window's fields show, and the two paths that only the
// settings file holds.
struct MailSettings {
    QString fromAddress;
    QString fromName;
    QString toAddress;
    QString mailServer;
    QString uid;
    QString subject;
    // Server port as written; empty means the SMTP default (25).
    QString port;
    // "None", "STARTTLS" or "TLS" as written; empty means None, as settings from before the
    // value existed must keep working.
    QString security;
    // A certificate authority (PEM) trusted besides the system's, for a utility's own CA.
    QString caFile;
    // Where the password is kept when no desktop keyring runs; readable by its owner only.
    QString passwordFile;

    bool operator==(const MailSettings&) const = default;
};

}  // namespace varnek::mail
