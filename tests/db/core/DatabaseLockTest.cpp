// The directory locks between processes: a second writer refused at once with the holder named, a
// lock of a killed process taken over, and what opening the database does around them.

#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/DatabaseLock.h"
#include "db/DbError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace varnek::db;

namespace {

using Kind = DatabaseLock::Kind;

ArresterRecord arrester(std::int64_t id, const QString& staPosPha) {
    ArresterRecord r;
    r.id = id;
    r.station = staPosPha.left(3);
    r.pos = staPosPha.mid(4, 3);
    r.phase = staPosPha.mid(8, 3);
    r.staPosPha = staPosPha;
    r.type = QStringLiteral("VX-24");
    r.mode = 3;
    r.frequency = 50;
    r.sysVoltage = 132;
    r.ratVoltage = 120;
    r.updated = QDateTime(QDate(2026, 3, 1), QTime(12, 30, 5));
    return r;
}

// A process of its own that takes a lock of `dir` and keeps it until it is told to end, or dies
// holding it.
class Holder {
public:
    Holder(const QString& dir, Kind kind, const QString& operation) {
        int ready[2], release[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(release), 0);
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            DatabaseLock lock(dir, kind, operation);
            const char ok = lock.tryLock() ? '1' : '0';
            if (write(ready[1], &ok, 1) != 1) _exit(3);
            char c;
            // Told to die holding it, or to end properly.
            if (read(release[0], &c, 1) == 1 && c == 'k') raise(SIGKILL);
            lock.unlock();
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char ok = '0';
        EXPECT_EQ(read(ready[0], &ok, 1), 1);
        close(ready[0]);
        locked_ = ok == '1';
    }
    ~Holder() { end('e'); }

    bool locked() const { return locked_; }
    pid_t pid() const { return pid_; }
    // Kills it with SIGKILL while it holds the lock.
    void kill() { end('k'); }

private:
    void end(char how) {
        if (pid_ <= 0) return;
        if (write(release_, &how, 1) != 1) ::kill(pid_, SIGKILL);
        close(release_);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

class DatabaseLockTest : public ::testing::Test {
protected:
    QString dir() const { return tmp.path(); }
    QTemporaryDir tmp;
};

TEST_F(DatabaseLockTest, ASecondWriterIsRefusedAtOnceWithTheHolderAndItsProcess) {
    Holder holder(dir(), Kind::Writer, QStringLiteral("import"));
    ASSERT_TRUE(holder.locked());

    DatabaseLock second(dir(), Kind::Writer, QStringLiteral("merge"));
    EXPECT_FALSE(second.tryLock());
    EXPECT_NE(second.refusal().indexOf(QStringLiteral("in use by import")), -1) << second.refusal().toStdString();
    EXPECT_NE(second.refusal().indexOf(QStringLiteral("(process %1)").arg(holder.pid())), -1) << second.refusal().toStdString();
    EXPECT_NE(second.refusal().indexOf(QDir(dir()).absolutePath()), -1);

    // The same through the database: what a sensor save or a receive session meets.
    const auto db = Database::open(dir());
    try {
        db->lockForWriting(QStringLiteral("saving a sensor"));
        ADD_FAILURE() << "a second writer was let in";
    } catch (const DbError& e) {
        EXPECT_NE(e.text().indexOf(QStringLiteral("in use by import")), -1) << e.text().toStdString();
    }

    // Readers are not held up by a writer.
    EXPECT_NO_THROW(Database::open(dir()));

    holder.kill();
    EXPECT_TRUE(second.tryLock()) << second.refusal().toStdString();
}

TEST_F(DatabaseLockTest, OneProcessHoldsTheWriterLockOnlyOnce) {
    const auto db = Database::open(dir());
    const auto receiving = db->lockForWriting(QStringLiteral("the receive session"));
    try {
        db->lockForWriting(QStringLiteral("deleting a sensor"));
        ADD_FAILURE() << "a second writer of the same process was let in";
    } catch (const DbError& e) {
        EXPECT_NE(e.text().indexOf(QStringLiteral("the receive session in this program")), -1) << e.text().toStdString();
    }
}

// What a process leaves when it is killed: a lock file naming a process that is gone, or (killed
// between making the file and writing it) an empty one. Neither keeps the next writer out; a lock
// of a live process is never taken, however old.
TEST_F(DatabaseLockTest, ALockLeftByAKilledProcessIsTakenOverAndALiveOneNever) {
    for (const Kind kind : {Kind::Writer, Kind::Files}) {
        SCOPED_TRACE(DatabaseLock::fileName(kind).toStdString());
        const QString lockFile = QDir(dir()).filePath(DatabaseLock::fileName(kind));
        {
            Holder live(dir(), kind, QStringLiteral("import"));
            ASSERT_TRUE(live.locked());
            QFile f(lockFile);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
            f.close();
            DatabaseLock other(dir(), kind, QStringLiteral("merge"));
            EXPECT_FALSE(other.tryLock(std::chrono::milliseconds(100)));

            live.kill();
            EXPECT_TRUE(QFileInfo::exists(lockFile)) << "the killed process took its lock file away";
            EXPECT_TRUE(other.tryLock()) << other.refusal().toStdString();
        }

        QFile empty(lockFile);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(empty.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        empty.close();
        DatabaseLock next(dir(), kind, QStringLiteral("export"));
        EXPECT_TRUE(next.tryLock()) << next.refusal().toStdString();
    }
}

TEST_F(DatabaseLockTest, OpeningWaitsWhileAnotherProcessMovesTableFiles) {
    Database::open(dir());
    Holder moving(dir(), Kind::Files, QStringLiteral("import"));
    ASSERT_TRUE(moving.locked());
    // The wait is bounded: a holder that never lets go is named, not waited for forever.
    DatabaseLock files(dir(), Kind::Files, QStringLiteral("opening the database"));
    EXPECT_FALSE(files.tryLock(std::chrono::milliseconds(200)));
    EXPECT_NE(files.refusal().indexOf(QStringLiteral("in use by import")), -1) << files.refusal().toStdString();
}

// A connection opened before another process replaced the tables (an import) would write into the
// backups; the writer lock moves it onto the files now in place.
TEST_F(DatabaseLockTest, AWriterWritesIntoTheTablesInPlaceNotIntoReplacedOnes) {
    const auto db = Database::open(dir());
    ArresterTable(*db).insert(arrester(10500001, QStringLiteral("OLD_T1__R__")));

    const QDir d(dir());
    ASSERT_TRUE(QFile::rename(d.filePath(QStringLiteral("arrester.DB")), d.filePath(QStringLiteral("arrester.DB_260301_123005.BAK"))));
    ASSERT_TRUE(QFile::rename(d.filePath(QStringLiteral("LCData.DB")), d.filePath(QStringLiteral("LCData.DB_260301_123005.BAK"))));
    {
        QTemporaryDir other;
        const auto replacement = Database::open(other.path());
        ArresterTable(*replacement).insert(arrester(10500002, QStringLiteral("NEW_T1__R__")));
        replacement->closeFiles();
        ASSERT_TRUE(QFile::copy(QDir(other.path()).filePath(QStringLiteral("arrester.DB")), d.filePath(QStringLiteral("arrester.DB"))));
        ASSERT_TRUE(QFile::copy(QDir(other.path()).filePath(QStringLiteral("LCData.DB")), d.filePath(QStringLiteral("LCData.DB"))));
    }
    EXPECT_TRUE(db->filesReplaced());

    const auto writer = db->lockForWriting(QStringLiteral("saving a sensor"));
    EXPECT_FALSE(db->filesReplaced());
    ArresterTable(*db).insert(arrester(10500003, QStringLiteral("NEW_T1__S__")));

    const auto fresh = Database::open(dir());
    EXPECT_TRUE(ArresterTable(*fresh).findById(10500002).has_value());
    EXPECT_TRUE(ArresterTable(*fresh).findById(10500003).has_value());
    EXPECT_FALSE(ArresterTable(*fresh).findById(10500001).has_value());
}

// A disk that fills during a commit across several files can leave the super-journal behind with
// no journal naming it; the next opening removes it. One that a table's journal still names stays
// until that journal is rolled back.
TEST_F(DatabaseLockTest, AStraySuperJournalIsRemovedOnTheNextOpening) {
    Database::open(dir());
    const QString stray = QDir(dir()).filePath(QStringLiteral("arrester.DB-mj1A2B3C9D4"));
    QFile f(stray);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QDir(dir()).filePath(QStringLiteral("LCData.DB-journal")).toUtf8() + '\0');
    f.close();

    Database::open(dir());
    EXPECT_FALSE(QFileInfo::exists(stray));
}

TEST_F(DatabaseLockTest, ADamagedTableFileIsNamed) {
    Database::open(dir());
    const QString damaged = QDir(dir()).filePath(QStringLiteral("TotalLeakage.DB"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The end of the first page, where the table's definition is kept.
    ASSERT_TRUE(f.seek(4096 - 120));
    f.write(QByteArray(120, '\xAB'));
    f.close();
    try {
        Database::open(dir());
        ADD_FAILURE() << "a damaged table file was opened";
    } catch (const DbError& e) {
        EXPECT_NE(e.text().indexOf(damaged), -1) << e.text().toStdString();
    }
}

}  // namespace
