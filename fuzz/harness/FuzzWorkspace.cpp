/*
 * Keeps one scratch directory per process and opens the database in it lazily; both live as long
 * as the singleton.
 */
#include "FuzzWorkspace.h"

#include <QDir>
#include <QFileInfo>

namespace varnek::fuzz {

namespace {

QString scratchTemplate() {
    const QString shm = QStringLiteral("/dev/shm");
    const QFileInfo info(shm);
    // /dev/shm is used only when it is a writable directory; otherwise the system temp path.
    const QString base = info.isDir() && info.isWritable() ? shm : QDir::tempPath();
    return base + QStringLiteral("/varnek-fuzz-XXXXXX");
}

}  // namespace

FuzzWorkspace::FuzzWorkspace() : dir_(scratchTemplate()) {}

FuzzWorkspace& FuzzWorkspace::instance() {
    static FuzzWorkspace workspace;
    return workspace;
}

db::Database& FuzzWorkspace::database() {
    // Opened only on the first call, so tables outlive one harness run; the harnesses empty the
    // tables they use.
    if (!database_) database_ = db::Database::open(path(QStringLiteral("lcmdata")));
    return *database_;
}

}  // namespace varnek::fuzz
