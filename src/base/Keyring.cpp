/*
 * Wraps QtKeychain's read, write and delete jobs in the same way. Each job deletes itself after
 * finishing and reports through a lambda connected with context as receiver. Failures reach done
 * as the job's error text after "Keyring: ".
 */
#include "base/Keyring.h"

#include <qt6keychain/keychain.h>

namespace varnek {

namespace keyring {

void read(QObject* context, const QString& service, const QString& key, std::function<void(PasswordRead)> done) {
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* j) {
        auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (r->error() == QKeychain::NoError) return done({r->textData(), {}});
        // A missing entry is not a problem: it gives no password and an empty problem.
        if (r->error() == QKeychain::EntryNotFound) return done({});
        done({std::nullopt, QStringLiteral("Keyring: %1").arg(r->errorString())});
    });
    // Started only after the connection is made, so the finished signal cannot be missed.
    job->start();
}

void store(QObject* context, const QString& service, const QString& key, const QString& password, std::function<void(QString)> done) {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(password);
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* j) {
        done(j->error() == QKeychain::NoError ? QString() : QStringLiteral("Keyring: %1").arg(j->errorString()));
    });
    job->start();
}

void forget(QObject* context, const QString& service, const QString& key, std::function<void(QString)> done) {
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* j) {
        // A missing entry counts as deleted, so forgetting twice succeeds.
        const bool gone = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        done(gone ? QString() : QStringLiteral("Keyring: %1").arg(j->errorString()));
    });
    job->start();
}

}  // namespace keyring

}  // namespace varnek
