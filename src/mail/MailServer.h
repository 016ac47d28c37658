#pragma once

#include "mail/MailSecurity.h"

#include <QString>

namespace varnek::mail {

// Where and how one connection goes.
struct MailServer {
    QString host;
    // Announced in the greeting ("EHLO"); the mail settings' "user id".
    QString heloName;
    // 0: the component's default port.
    unsigned short port = 0;
    MailSecurity security = MailSecurity::None;
    // A certificate authority trusted besides the system's; empty for none.
    QString caFile;
    // A login is made only over STARTTLS or TLS, with both texts given, when the server offers one.
    QString loginName;
    QString password;
};

}  // namespace varnek::mail
