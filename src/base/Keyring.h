#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace varnek {

// A password read from where the program keeps one it may not write into its settings.
struct PasswordRead {
    std::optional<QString> password;
    QString problem;  // why there is none, for the user; empty when there simply is none
};

// The desktop keyring (QtKeychain), where a password the user asked to remember is kept, one
// entry per service ("VARNEK-II Mail") and key ("user@host"). Each call answers once, later, on
// the calling thread's event loop, through `done`; `context` going away drops the answer.
namespace keyring {
void read(QObject* context, const QString& service, const QString& key, std::function<void(PasswordRead)> done);
void store(QObject* context, const QString& service, const QString& key, const QString& password,
           std::function<void(QString problem)> done);
void forget(QObject* context, const QString& service, const QString& key, std::function<void(QString problem)> done);
}  // namespace keyring

}  // namespace varnek
