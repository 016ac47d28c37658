#pragma once

#include "base/Keyring.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace varnek::mail {

// The mail password: never in the mail settings, the program's settings or a log line. It is
// kept in the desktop keyring when the user asks to remember it, or, where no keyring runs (a
// server, a timer job), in the file the setting PasswordFile names.

// The first line of the password file. Refused, with the reason, when others than its owner may
// read or change it, or it cannot be read.
PasswordRead readPasswordFile(const QString& path);

// The keyring service of mail passwords.
inline const QString kKeyringService = QStringLiteral("VARNEK-II Mail");
// The keyring entry of a login: one per user id and mail server.
QString keyringKey(const QString& userId, const QString& host);


}  // namespace varnek::mail
