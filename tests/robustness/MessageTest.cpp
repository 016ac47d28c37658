// Messages that used to mislead: each keeps its own words and now says which file or device and
// why, or the situation no longer fails.

#include "KillFixture.h"

#include "../transceiver/receive/ReceiveTestSupport.h"

#include "admin/ExportOperation.h"
#include "admin/ImportOperation.h"
#include "admin/MergeOperation.h"
#include "base/Prompter.h"
#include "db/ArresterTable.h"
#include "db/Database.h"

#include <QProcess>
#include <QStandardPaths>

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnek::test {
namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new KillEnvironment);

class Messages : public ::testing::Test {
protected:
    QString path(const QString& name) const { return root.filePath(name); }
    QString lcmdata() const { return path(QStringLiteral("data/lcmdata")); }
    QTemporaryDir root;
};

// A process killed in the middle of a change leaves a journal beside the table it changed. Export
// right after it used to fail with "Unable to get cursor" until some other command had opened the
// database; it now rolls the journal back and exports the database as it was before the change.
TEST_F(Messages, ExportRightAfterACrashExportsTheDatabaseAsItWas) {
    {
        const auto db = db::Database::open(lcmdata());
        db::ArresterTable(*db).insert(sensor(10500001, QStringLiteral("AB__T1__R__")));
    }
    const pid_t child = fork();
    if (child == 0) {
        // Enough changed rows to spill out of a tiny cache into the file before the commit.
        const auto db = db::Database::open(lcmdata());
        db->exec(QStringLiteral("PRAGMA main.cache_size=2"));
        db->exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (int i = 0; i < 400; ++i) db::ArresterTable(*db).insert(sensor(10600000 + i, QStringLiteral("CRA_T1__R__")));
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(QFileInfo::exists(QDir(lcmdata()).filePath(QStringLiteral("arrester.DB-journal")))) << "no crash left behind";

    ScriptedPrompter ok({}, Prompter::Button::Ok);
    const admin::ArchiveResult exported = admin::ExportOperation(lcmdata()).run(path(QStringLiteral("out.zip")), ok);
    EXPECT_TRUE(exported.done()) << exported.message.toStdString();

    ScriptedPrompter yes({}, Prompter::Button::Ok);
    const QString other = path(QStringLiteral("other"));
    ASSERT_TRUE(admin::ImportOperation(other, systemClock()).run(path(QStringLiteral("out.zip")), yes).done());
    const auto imported = db::Database::open(other);
    EXPECT_EQ(imported->count(db::Table::Arrester), 1);
}

// Two imports in one second would give the backups the same names; the second says so.
TEST_F(Messages, ASecondImportInTheSameSecondSaysWhyItStops) {
    {
        const auto db = db::Database::open(path(QStringLiteral("remote")));
        db::ArresterTable(*db).insert(sensor(10500007, QStringLiteral("REM_T2__S__")));
        db::Database::open(lcmdata());
    }
    ScriptedPrompter ok({}, Prompter::Button::Ok);
    ASSERT_TRUE(admin::ExportOperation(path(QStringLiteral("remote"))).run(path(QStringLiteral("a.zip")), ok).done());
    const QDateTime second(QDate(2024, 1, 31), QTime(14, 25, 1));
    const Clock sameSecond = [second] { return second; };
    ScriptedPrompter yes({}, Prompter::Button::Ok);
    ASSERT_TRUE(admin::ImportOperation(lcmdata(), sameSecond).run(path(QStringLiteral("a.zip")), yes).done());

    const admin::ArchiveResult again = admin::ImportOperation(lcmdata(), sameSecond).run(path(QStringLiteral("a.zip")), yes);
    EXPECT_FALSE(again.done());
    EXPECT_TRUE(again.message.startsWith(QStringLiteral("Import: Filemanagement error, unable to import\n")))
        << again.message.toStdString();
    const QString taken = QDir(lcmdata()).filePath(QStringLiteral("LCData.DB_240131_142501.BAK"));
    EXPECT_TRUE(again.message.contains(QStringLiteral("cannot be moved to its backup name. %1 exists already").arg(taken)))
        << again.message.toStdString();
}

// A small disk of its own, for as long as the object lives; not there when the system does not let
// this process mount one.
class SmallDisk {
public:
    explicit SmallDisk(const QString& at) : path_(at) {
        QDir().mkpath(at);
        mounted_ = ::mount("tmpfs", at.toLocal8Bit().constData(), "tmpfs", 0, "size=1m") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.toLocal8Bit().constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    QString path_;
    bool mounted_ = false;
};

// An archive whose tables do not fit on the disk: the disk is blamed, not the archive, and the
// local tables stay as they were.
TEST_F(Messages, ADiskFullWhileUnpackingBlamesTheDisk) {
    SmallDisk disk(path(QStringLiteral("disk")));
    if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here";
    const QString local = path(QStringLiteral("disk/lcmdata"));
    {
        const auto db = db::Database::open(local);
        db::ArresterTable(*db).insert(sensor(10500001, QStringLiteral("AB__T1__R__")));
        const auto remote = db::Database::open(path(QStringLiteral("remote")));
        db::ArresterTable(*remote).insert(sensor(10500007, QStringLiteral("REM_T2__S__")));
        remote->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
                                    "INSERT INTO LCDATA (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, "
                                    "Note, Measurements) SELECT 10500007, datetime('2020-01-01', '+' || i || ' minutes'), "
                                    "20, 110, 1, 1, 600, '', randomblob(400) FROM n"));
    }
    ScriptedPrompter ok({}, Prompter::Button::Ok);
    ASSERT_TRUE(admin::ExportOperation(path(QStringLiteral("remote"))).run(path(QStringLiteral("big.zip")), ok).done());

    struct Case {
        const char* name;
        std::function<admin::ArchiveResult(Prompter&)> run;
        QString heading;
    };
    const Case cases[] = {
        {"import", [&](Prompter& p) { return admin::ImportOperation(local, systemClock()).run(path(QStringLiteral("big.zip")), p); },
         QStringLiteral("Import: Filemanagement error, unable to import\nThe disk of %1 is full").arg(local)},
        {"merge", [&](Prompter& p) { return admin::MergeOperation(local).run(path(QStringLiteral("big.zip")), p); },
         QStringLiteral("Merge: Filemanagement error, unable to merge\nThe disk of %1 is full").arg(local)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter yes({}, Prompter::Button::Ok);
        const admin::ArchiveResult result = c.run(yes);
        EXPECT_FALSE(result.done());
        EXPECT_TRUE(result.message.startsWith(c.heading)) << result.message.toStdString();
        const auto db = db::Database::open(local);
        EXPECT_TRUE(db::ArresterTable(*db).findById(10500001).has_value());
        EXPECT_EQ(db->count(db::Table::LCData), 0);
    }
}

// A port the user may not open is not the same as no transceiver: standard error names the device,
// the reason and, for a device of a group, the group to join.
TEST_F(Messages, APortWithoutPermissionIsNamedWithTheReason) {
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (geteuid() == 0 && setpriv.isEmpty()) GTEST_SKIP() << "no way to run as another user";
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("data/manufacturerdb"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEK_BUILD_DIR "/manufacturerdb/ozrdata.DB"),
                            path(QStringLiteral("data/manufacturerdb/ozrdata.DB"))));
    db::Database::open(lcmdata());
    const QString port = path(QStringLiteral("ttyUSB9"));
    {
        QFile device(port);
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(port, QFileDevice::Permissions{}));
    // Root may open anything: the command runs as nobody then, in a directory open to it.
    QStringList command{QStringLiteral("--data-dir"), path(QStringLiteral("data")), QStringLiteral("receive"),
                        QStringLiteral("--port"), port};
    QString program = kCli;
    if (geteuid() == 0) {
        for (const QString& p : {root.path(), path(QStringLiteral("data")), lcmdata(), path(QStringLiteral("data/manufacturerdb"))})
            QFile::setPermissions(p, QFileDevice::Permissions(0x7777));
        for (const QString& d : {lcmdata(), path(QStringLiteral("data/manufacturerdb"))})
            for (const QString& f : QDir(d).entryList(QDir::Files | QDir::Hidden))
                QFile::setPermissions(QDir(d).filePath(f), QFileDevice::Permissions(0x6666));
        command.prepend(program);
        command = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")} + command;
        program = setpriv;
    }
    QProcess cli;
    cli.start(program, command);
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("varnek-cli: receive: warning: No VARNEK-II transceiver present")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("No VARNEK-II transceiver present: %1: Permission denied").arg(port)))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("the device belongs to the group"))) << err.toStdString();
}

}  // namespace
}  // namespace varnek::test
