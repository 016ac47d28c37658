#pragma once

#include <QLockFile>
#include <QString>

#include <chrono>
#include <memory>

namespace varnek::db {

// A lock on a database directory that every process sees: a QLockFile beside the tables, holding
// the holder's process id, so a lock whose process is gone (killed, crashed) is taken over by the
// next one who asks. A lock is never given up for its age: a receive window may hold one for an
// afternoon.
//
// Two locks per directory:
//   Writer (".writer.lock")  held by every operation that changes the tables, for its whole length:
//                             receive session, sensor save and delete, import, merge, export's copy,
//                             the bookmark reads of the setup list. A second writer is refused at
//                             once; readers never take it.
//   Files  (".files.lock")   held for moments: while an import moves table files and while a
//                             connection attaches them, so no connection ever sees a
//                             half-replaced directory, and an interrupted import is undone only
//                             when no import is moving files.
// Beside each lock its holder writes what it is doing (".writer.lock.holder"), so a refusal can
// say who holds the database.
class DatabaseLock {
public:
    enum class Kind { Writer, Files };

    // `operation` names the holder's work in a refusal: "import", "the receive session".
    DatabaseLock(QString directory, Kind kind, QString operation);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    // Takes the lock, waiting at most `wait` for another holder to let go. False when it is held
    // by a live process or cannot be made; refusal() says why.
    bool tryLock(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    void unlock();
    bool isLocked() const { return locked_; }
    // Names the holder and its process, or the reason the lock file cannot be made.
    const QString& refusal() const { return refusal_; }
    // Whether the last tryLock failed only because the directory does not let anyone write there.
    bool deniedByDirectory() const { return denied_; }

    // Takes the lock within `wait`, or throws DbError with the refusal.
    static std::unique_ptr<DatabaseLock> take(const QString& directory, Kind kind, const QString& operation,
                                              std::chrono::milliseconds wait = std::chrono::milliseconds(0));

    static QString fileName(Kind kind);

private:
    bool removeUnreadableLock();
    QString describeHolder() const;

    QString directory_;
    QString operation_;
    QString path_;
    QLockFile file_;
    bool locked_ = false;
    bool denied_ = false;
    QString refusal_;
};

}  // namespace varnek::db
