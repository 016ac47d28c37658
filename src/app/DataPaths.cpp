/*
 * Chooses where the program finds its databases, manufacturer data, documents and default
 * settings. An executable folder holding lcmdata or manufacturerdb counts as portable and keeps
 * everything beside the executable. Otherwise, read-only files come from ../share/varnek relative
 * to the executable (/usr/bin gives /usr/share/varnek), and lcmdata goes under the user's writable
 * data folder.
 */
#include "app/DataPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace varnek {

namespace {

bool isPortable(const QDir& exe) {
    return exe.exists(QStringLiteral("lcmdata")) || exe.exists(QStringLiteral("manufacturerdb"));
}

QString shareDir(const QDir& exe) {
    // cleanPath removes the "..", so the result reads as a plain folder path.
    return QDir::cleanPath(exe.absoluteFilePath(QStringLiteral("../share/varnek")));
}

}  // namespace

DataPaths DataPaths::forExecutable(const QString& executableDir) {
    const QDir exe(executableDir);
    DataPaths p;
    p.executableDir = exe.absolutePath();
    if (isPortable(exe)) {
        p.lcmdataDir = exe.absoluteFilePath(QStringLiteral("lcmdata"));
        p.manufacturerDir = exe.absoluteFilePath(QStringLiteral("manufacturerdb"));
        p.docDir = exe.absoluteFilePath(QStringLiteral("doc"));
        p.defaultSettingsFile = exe.absoluteFilePath(QStringLiteral("varnek.conf"));
        return p;
    }
    const QString share = shareDir(exe);
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    p.lcmdataDir = QDir(userData).absoluteFilePath(QStringLiteral("varnek/lcmdata"));
    p.manufacturerDir = share + QStringLiteral("/manufacturerdb");
    p.docDir = share + QStringLiteral("/doc");
    p.defaultSettingsFile = share + QStringLiteral("/varnek.conf");
    return p;
}

DataPaths DataPaths::forDataDir(const QString& dataDir, const QString& executableDir) {
    // Only the two data folders move to dataDir; documents and default settings stay where the
    // executable's layout puts them.
    DataPaths p = forExecutable(executableDir);
    const QDir data(dataDir);
    p.lcmdataDir = data.absoluteFilePath(QStringLiteral("lcmdata"));
    p.manufacturerDir = data.absoluteFilePath(QStringLiteral("manufacturerdb"));
    return p;
}

DataPaths DataPaths::forRunningProgram() {
    return forExecutable(QCoreApplication::applicationDirPath());
}

}  // namespace varnek
