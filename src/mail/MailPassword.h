#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace varnek::mail {

// The mail password: never in the mail settings, the program's settings or a log line. It is
// kept in the desktop keyring when the user asks to remember it, or, where no keyring runs (a
// server, a timer job), in the file the setting PasswordFile names.

struct PasswordRead {
    std::optional<QString> password;
    QString problem;  // why there is none, for the log; empty when there simply is none
};

// The first line of the password file. Refused, with the reason, when others than its owner may
// read or change it, or it cannot be read.
PasswordRead readPasswordFile(const QString& path);

// The keyring entry of a login: one per user id and mail server.
QString keyringKey(const QString& userId, const QString& host);

// The desktop keyring. Each call answers once, later, on the calling thread's event loop, through
// `done`; `context` going away drops the answer.
namespace keyring {
void read(QObject* context, const QString& key, std::function<void(PasswordRead)> done);
void store(QObject* context, const QString& key, const QString& password, std::function<void(QString problem)> done);
void forget(QObject* context, const QString& key, std::function<void(QString problem)> done);
}  // namespace keyring

}  // namespace varnek::mail
