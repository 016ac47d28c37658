/*
 * Takes a lock file that every process sees and records who holds it. tryLock polls a QLockFile
 * without blocking until a deadline, and stops at once on a permission or disk error. A lock file
 * left empty by a killed process is removed and tried again. After a success it writes the process
 * id and the operation to a ".holder" file, which describeHolder reads back to word a refusal.
 * take wraps tryLock and throws the refusal as a DbError.
 */
#include "db/DatabaseLock.h"

#include "db/DbError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

namespace varnek::db {

namespace {

// A lock file is written in the same moment it is made; one that is still empty or unreadable
// after this long was left by a process killed in between.
constexpr qint64 kUnreadableLockAgeMs = 2000;
// The pause between two attempts while waiting for the deadline.
constexpr auto kRetryPause = std::chrono::milliseconds(20);

}  // namespace

QString DatabaseLock::fileName(Kind kind) {
    return kind == Kind::Writer ? QStringLiteral(".writer.lock") : QStringLiteral(".files.lock");
}

DatabaseLock::DatabaseLock(QString directory, Kind kind, QString operation)
    : directory_(std::move(directory)),
      operation_(std::move(operation)),
      path_(QDir(directory_).filePath(fileName(kind))),
      file_(path_) {
    // Only a holder that is gone makes a lock stale, never its age.
    file_.setStaleLockTime(0);
}

DatabaseLock::~DatabaseLock() { unlock(); }

// refusal_ and denied_ are reset first, so they describe only this call. A lock already held
// returns true without writing the holder file again. With the default wait of 0, the deadline is
// now, so a held lock gets exactly one attempt and is then refused.
bool DatabaseLock::tryLock(std::chrono::milliseconds wait) {
    refusal_.clear();
    denied_ = false;
    if (locked_) return true;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (file_.tryLock(0)) {
            locked_ = true;
            QFile holder(path_ + QStringLiteral(".holder"));
            // A holder file that cannot be written leaves the lock held; a refusal elsewhere then
            // names "another operation".
            if (holder.open(QIODevice::WriteOnly | QIODevice::Truncate))
                holder.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' + operation_.toUtf8() + '\n');
            return true;
        }
        // Only a lock held by someone else is waited out; the other two errors would not change by
        // waiting.
        switch (file_.error()) {
        case QLockFile::PermissionError:
            denied_ = true;
            refusal_ = QStringLiteral("The lock file %1 cannot be made: the directory does not allow writing.").arg(path_);
            return false;
        case QLockFile::UnknownError:
            refusal_ = QStringLiteral("The lock file %1 cannot be made (the disk may be full).").arg(path_);
            return false;
        case QLockFile::LockFailedError:
        case QLockFile::NoError:
            break;
        }
        // A removed unreadable lock is retried at once, without pausing or checking the deadline.
        if (removeUnreadableLock()) continue;
        if (std::chrono::steady_clock::now() >= deadline) {
            refusal_ = describeHolder();
            return false;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

void DatabaseLock::unlock() {
    if (!locked_) return;
    // The holder file goes before the lock is released, so it can never delete the file of the
    // next holder.
    QFile::remove(path_ + QStringLiteral(".holder"));
    file_.unlock();
    locked_ = false;
}

bool DatabaseLock::removeUnreadableLock() {
    qint64 pid = 0;
    QString host, app;
    // A lock file that names its holder is left alone here; only an empty or unreadable one is
    // treated.
    if (file_.getLockInfo(&pid, &host, &app)) return false;
    const QFileInfo info(path_);
    if (!info.exists()) return false;
    // One younger than 2000 ms may be a file another process is still writing.
    if (info.lastModified().msecsTo(QDateTime::currentDateTime()) < kUnreadableLockAgeMs) return false;
    // A live holder keeps a native lock on the file, which this removal respects.
    return file_.removeStaleLockFile();
}

QString DatabaseLock::describeHolder() const {
    qint64 pid = 0;
    QString host, app;
    const QString dir = QDir(directory_).absolutePath();
    if (!file_.getLockInfo(&pid, &host, &app))
        return QStringLiteral("The database %1 is in use by another process. Try again when it has finished.").arg(dir);
    QString operation;
    QFile holder(path_ + QStringLiteral(".holder"));
    if (holder.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = holder.readAll().split('\n');
        // The operation is believed only when the holder file's first line matches the lock's
        // process id, so a file left by an earlier holder is not credited to this one.
        if (lines.size() >= 2 && lines[0].toLongLong() == pid) operation = QString::fromUtf8(lines[1]);
    }
    if (operation.isEmpty()) operation = QStringLiteral("another operation");
    const QString program = app.isEmpty() ? QStringLiteral("a program") : app;
    if (pid == QCoreApplication::applicationPid())
        return QStringLiteral("The database %1 is in use by %2 in this program (process %3). Try again when it has "
                              "finished.")
            .arg(dir, operation)
            .arg(pid);
    return QStringLiteral("The database %1 is in use by %2 of %3 (process %4). Try again when it has finished.")
        .arg(dir, operation, program)
        .arg(pid);
}

std::unique_ptr<DatabaseLock> DatabaseLock::take(const QString& directory, Kind kind, const QString& operation,
                                                 std::chrono::milliseconds wait) {
    auto lock = std::make_unique<DatabaseLock>(directory, kind, operation);
    if (!lock->tryLock(wait)) throw DbError(lock->refusal());
    return lock;
}

}  // namespace varnek::db
