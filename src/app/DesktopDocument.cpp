#include "app/DesktopDocument.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace varnek {

namespace {

// On a freedesktop system the launcher starts even when no program handles the type and then
// fails on its own, long after the start was reported as success; so the desktop is asked first.
// Nothing is known (true) where it cannot be asked.
bool desktopHasProgramFor(const QString& mimeType) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) return true;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit) return true;
    return !process.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(mimeType);
    return true;
#endif
}

}  // namespace

QString openWithDesktop(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!desktopHasProgramFor(type.name()))
        return QStringLiteral("No program to open files of the type \"%1\" is installed.").arg(type.comment());
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return QStringLiteral("The desktop offers no way to open documents.");
    return {};
}

}  // namespace varnek
