/*
 * Reads the mail password from a file after checks in a fixed order: the file exists, it has no
 * group or other permission bits, it opens, and its first line is not empty. Each failure returns
 * no password and the reason. keyringKey builds the keyring entry name of a login.
 */
#include "mail/MailPassword.h"

#include <QFile>
#include <QFileInfo>


namespace varnek::mail {

PasswordRead readPasswordFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return {std::nullopt, QStringLiteral("The password file \"%1\" does not exist").arg(path)};
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Any group or other read or write bit refuses the file: mode 640 is refused, 600 passes.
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

// User id "u" and host "h" give "u@h".
QString keyringKey(const QString& userId, const QString& host) { return userId + QLatin1Char('@') + host; }


}  // namespace varnek::mail
