/*
 * Resolves the program's directories from where the executable lives. One test on the file system
 * picks the portable layout; otherwise the install root and per-user locations are used. The work,
 * tool and demo directory functions repeat that test on executableDir each time they are called,
 * so they follow the disk as it is then, not as it was when the paths were built.
 */
#include "base/DataPaths.h"
#include "base/UserPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace varnek {

namespace {

// Either subdirectory alone makes the layout portable.
bool isPortable(const QDir& exe) {
    return exe.exists(QStringLiteral("lcmdata")) || exe.exists(QStringLiteral("manufacturerdb"));
}

// The installation's root: the program lives in <root>/bin, its helpers in <root>/lib/varnek.
QString installRoot(const QDir& exe) {
    // For example, /opt/v/lib/varnek and /opt/v/bin both give /opt/v; cleanPath removes the ..
    // parts, and any trailing slash before the suffix test.
    const QString path = QDir::cleanPath(exe.absolutePath());
    const bool helper = path.endsWith(QLatin1String("/lib/varnek"));
    return QDir::cleanPath(path + (helper ? QStringLiteral("/../..") : QStringLiteral("/..")));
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
    const QString root = installRoot(exe);
    const QString share = root + QStringLiteral("/share/varnek");
    // Per-user data location; the directories are only named here, not created.
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    p.lcmdataDir = QDir(userData).absoluteFilePath(QStringLiteral("varnek/lcmdata"));
    p.manufacturerDir = share + QStringLiteral("/manufacturerdb");
    p.docDir = share + QStringLiteral("/doc");
    p.defaultSettingsFile = share + QStringLiteral("/varnek.conf");
    return p;
}

// Only the two databases move. A relative dataDir is resolved against the current directory, and
// the work, tool and demo directories still follow the executable.
DataPaths DataPaths::forDataDir(const QString& dataDir, const QString& executableDir) {
    DataPaths p = forExecutable(executableDir);
    const QDir data(dataDir);
    p.lcmdataDir = data.absoluteFilePath(QStringLiteral("lcmdata"));
    p.manufacturerDir = data.absoluteFilePath(QStringLiteral("manufacturerdb"));
    return p;
}

// Portable: the executable's own directory; installed: varnek under the per-user cache location.
QString workDirectory(const DataPaths& paths) {
    const QDir exe(paths.executableDir);
    if (isPortable(exe)) return exe.absolutePath();
    const QString userCache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(userCache).absoluteFilePath(QStringLiteral("varnek"));
}

QString toolDirectory(const DataPaths& paths) {
    const QDir exe(paths.executableDir);
    if (isPortable(exe)) return exe.absolutePath();
    return installRoot(exe) + QStringLiteral("/lib/varnek");
}

QString demoDirectory(const DataPaths& paths) {
    const QDir exe(paths.executableDir);
    if (isPortable(exe)) return exe.absoluteFilePath(QStringLiteral("demo"));
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(userData).absoluteFilePath(QStringLiteral("varnek/demo"));
}

DataPaths DataPaths::forRunningProgram() {
    return forExecutable(QCoreApplication::applicationDirPath());
}

}  // namespace varnek
