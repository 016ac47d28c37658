#include "mail/MailPassword.h"

#include <QFile>
#include <QFileInfo>

#include <qt6keychain/keychain.h>

namespace varnek::mail {

namespace {

const QString kService = QStringLiteral("VARNEK-II Mail");

}  // namespace

PasswordRead readPasswordFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return {std::nullopt, QStringLiteral("The password file \"%1\" does not exist").arg(path)};
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (info.permissions() & others)
        return {std::nullopt, QStringLiteral("The password file \"%1\" can be read or changed by others; make it "
                                             "readable by its owner only (chmod 600)")
                                  .arg(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("Cannot read the password file \"%1\": %2").arg(path, file.errorString())};
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    if (line.isEmpty()) return {std::nullopt, QStringLiteral("The password file \"%1\" is empty").arg(path)};
    return {QString::fromUtf8(line), {}};
}

QString keyringKey(const QString& userId, const QString& host) { return userId + QLatin1Char('@') + host; }

namespace keyring {

void read(QObject* context, const QString& key, std::function<void(PasswordRead)> done) {
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* j) {
        auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (r->error() == QKeychain::NoError) return done({r->textData(), {}});
        if (r->error() == QKeychain::EntryNotFound) return done({});
        done({std::nullopt, QStringLiteral("Keyring: %1").arg(r->errorString())});
    });
    job->start();
}

void store(QObject* context, const QString& key, const QString& password, std::function<void(QString)> done) {
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(password);
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* j) {
        done(j->error() == QKeychain::NoError ? QString() : QStringLiteral("Keyring: %1").arg(j->errorString()));
    });
    job->start();
}

void forget(QObject* context, const QString& key, std::function<void(QString)> done) {
    auto* job = new QKeychain::DeletePasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* j) {
        const bool gone = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        done(gone ? QString() : QStringLiteral("Keyring: %1").arg(j->errorString()));
    });
    job->start();
}

}  // namespace keyring

}  // namespace varnek::mail
