// Two processes on one data directory: an import and a process that opens the directory in the
// middle of the import's moves; two receive sessions against two transceivers; a writer that meets
// another one. Nothing may be lost, doubled or half replaced, and a refused writer says who holds
// the database.

#include "KillFixture.h"

#include "../transceiver/receive/ReceiveTestSupport.h"
#include "../transceiver/receive/SimProcess.h"

#include "admin/ArchiveEntries.h"
#include "admin/ExportOperation.h"
#include "admin/ImportOperation.h"
#include "base/Prompter.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/DatabaseLock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>

namespace varnek::test {
namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new KillEnvironment);

const QString kKillScenario = QStringLiteral(VARNEK_ROBUSTNESS_DATA_DIR "/kill-receive.json");
const QString kThreeScenario = QStringLiteral(VARNEK_RECEIVE_DATA_DIR "/three-sensors.json");
const QString kManufacturerFile = QStringLiteral(VARNEK_BUILD_DIR "/manufacturerdb/ozrdata.DB");

struct Ran {
    int exitCode = -1;
    QString out;
    QString err;
};

Ran finish(QProcess& p) {
    if (p.state() != QProcess::NotRunning) {
        EXPECT_TRUE(p.waitForFinished(120000)) << "varnek-cli did not end";
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void start(QProcess& p, const QString& dataDir, const QStringList& command) {
    p.start(kCli, QStringList{QStringLiteral("--data-dir"), dataDir} + command);
    ASSERT_TRUE(p.waitForStarted());
}

Ran cli(const QString& dataDir, const QStringList& command) {
    QProcess p;
    start(p, dataDir, command);
    return finish(p);
}

class TwoProcesses : public ::testing::Test {
protected:
    QString path(const QString& name) const { return root.filePath(name); }
    QString lcmdata() const { return path(QStringLiteral("data/lcmdata")); }
    QTemporaryDir root;
};

// ---- import against opening --------------------------------------------------------------------

// Another process opens the directory while the import has moved its first table aside and holds
// the rest of its moves. It must neither undo the running import nor take up half-replaced tables:
// it waits for the swap and then sees the imported database.
TEST_F(TwoProcesses, OpeningDuringAnImportWaitsForItAndSeesTheImportedDatabase) {
    {
        const auto local = db::Database::open(lcmdata());
        db::ArresterTable(*local).insert(sensor(10500001, QStringLiteral("LOC_T1__R__")));
        const auto remote = db::Database::open(path(QStringLiteral("remote")));
        db::ArresterTable(*remote).insert(sensor(10500007, QStringLiteral("REM_T2__S__")));
    }
    const QString archive = path(QStringLiteral("remote.zip"));
    ScriptedPrompter yes({}, Prompter::Button::Ok);
    ASSERT_TRUE(admin::ExportOperation(path(QStringLiteral("remote"))).run(archive, yes).done());

    admin::ImportOperation import(lcmdata(), systemClock());
    QProcess opener;
    bool started = false;
    bool openerDoneDuringMoves = false;
    import.afterMoveAside = [&](const QString&) {
        if (started) return;
        started = true;
        start(opener, path(QStringLiteral("data")), {QStringLiteral("sensors")});
        // Long enough for the other process to open the directory, if it may.
        openerDoneDuringMoves = opener.waitForFinished(3000);
    };
    const admin::ArchiveResult result = import.run(archive, yes);
    const Ran opened = finish(opener);

    EXPECT_TRUE(result.done()) << result.message.toStdString();
    EXPECT_FALSE(openerDoneDuringMoves) << "the other process opened the directory half way through the import";
    EXPECT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    EXPECT_TRUE(opened.out.contains(QStringLiteral("10500007"))) << opened.out.toStdString();
    EXPECT_FALSE(opened.out.contains(QStringLiteral("10500001"))) << opened.out.toStdString();

    const auto db = db::Database::open(lcmdata());
    EXPECT_TRUE(db::ArresterTable(*db).findById(10500007).has_value());
    EXPECT_FALSE(db::ArresterTable(*db).findById(10500001).has_value());
    for (db::Table t : admin::archivedTables()) {
        const QString name = QString::fromLatin1(db::tableInfo(t).fileName);
        EXPECT_EQ(QDir(lcmdata()).entryList({name + QStringLiteral("_*.BAK")}, QDir::Files).size(), 1) << name.toStdString();
    }
}

// ---- a writer meets another --------------------------------------------------------------------

// While one operation holds the database, each other writer of varnek-cli is refused at once,
// with the holder and its process named, and changes nothing.
TEST_F(TwoProcesses, ASecondWriterIsRefusedNamingTheHolder) {
    {
        const auto db = db::Database::open(lcmdata());
        db::ArresterTable(*db).insert(sensor(10500001, QStringLiteral("LOC_T1__R__")));
        const auto remote = db::Database::open(path(QStringLiteral("remote")));
        db::ArresterTable(*remote).insert(sensor(10500007, QStringLiteral("REM_T2__S__")));
    }
    const QString archive = path(QStringLiteral("remote.zip"));
    ScriptedPrompter yes({}, Prompter::Button::Ok);
    ASSERT_TRUE(admin::ExportOperation(path(QStringLiteral("remote"))).run(archive, yes).done());
    const auto digest = [&] {
        std::map<db::Table, QByteArray> d;
        for (db::Table t : admin::archivedTables()) d[t] = TableFileChecks::digest(lcmdata(), t, QString::fromLatin1(db::tableInfo(t).fileName));
        return d;
    };
    const auto before = digest();

    db::DatabaseLock holder(lcmdata(), db::DatabaseLock::Kind::Writer, QStringLiteral("the receive session"));
    ASSERT_TRUE(holder.tryLock());
    const QString holderText = QStringLiteral("in use by the receive session");
    const QString pidText = QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid());
    const struct {
        const char* name;
        QStringList command;
    } writers[] = {
        {"import", {QStringLiteral("import"), archive}},
        {"merge", {QStringLiteral("merge"), archive}},
        {"export", {QStringLiteral("export"), path(QStringLiteral("out.zip"))}},
        {"receive", {QStringLiteral("receive"), QStringLiteral("--port"), path(QStringLiteral("no-such-port")), QStringLiteral("--save")}},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        const Ran r = cli(path(QStringLiteral("data")), w.command);
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(holderText) && r.err.contains(pidText)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.zip"))));
    EXPECT_EQ(digest(), before);

    // Readers go on meanwhile.
    const Ran sensors = cli(path(QStringLiteral("data")), {QStringLiteral("sensors")});
    EXPECT_EQ(sensors.exitCode, 0) << sensors.err.toStdString();
    EXPECT_TRUE(sensors.out.contains(QStringLiteral("10500001")));
}

// ---- two receive sessions ----------------------------------------------------------------------

struct ScenarioSensor {
    std::int64_t serial;
    int surges;
};

std::vector<ScenarioSensor> killScenarioSensors() {
    QFile f(kKillScenario);
    std::vector<ScenarioSensor> sensors;
    if (!f.open(QIODevice::ReadOnly)) return sensors;
    for (const QJsonValue s : QJsonDocument::fromJson(f.readAll()).object()[QStringLiteral("sensors")].toArray())
        sensors.push_back({s[QStringLiteral("serial")].toString().toLongLong(),
                           s[QStringLiteral("surgeSeries")][QStringLiteral("count")].toInt()});
    return sensors;
}

std::int64_t rowsOf(const db::Database& db, const char* table, std::int64_t arrester) {
    db::Statement q = db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Arrester = ?1").arg(QLatin1String(table)));
    q.bind(1, arrester);
    q.step();
    return q.integer(0);
}

// Readings the first session has received so far, read beside it without the program's code.
std::int64_t receivedSoFar(const QString& lcmdataDir) {
    sqlite3* raw = nullptr;
    std::int64_t n = 0;
    const QByteArray file = QDir(lcmdataDir).filePath(QStringLiteral("LCDataTemp.DB")).toUtf8();
    if (sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(raw, "SELECT COUNT(*) FROM LCDATATEMP", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(raw);
    return n;
}

// Two transceivers, one data directory: the second "Request Data" comes while the first session
// is in its dialogue. It is refused with the first session named; once the first has saved, the
// second is received and saved. Every reading of both ends up in its table once.
TEST_F(TwoProcesses, TwoReceiveSessionsOnOneDirectoryLoseNoReading) {
    const std::vector<ScenarioSensor> sensors = killScenarioSensors();
    ASSERT_EQ(sensors.size(), 10u);
    {
        const auto db = db::Database::open(lcmdata());
        for (std::size_t i = 0; i < sensors.size(); ++i)
            db::ArresterTable(*db).insert(sensor(sensors[i].serial, QStringLiteral("KIL_P%1__R__").arg(i, 2, 10, QLatin1Char('0'))));
        db::ArresterTable(*db).insert(sensor(10500001, QStringLiteral("AB__T1__R__")));
        db::ArresterTable(*db).insert(sensor(10500002, QStringLiteral("AB__T1__S__")));
        db::ArresterTable(*db).insert(sensor(10500003, QStringLiteral("Osl_L12_T__")));
    }
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("data/manufacturerdb"))));
    ASSERT_TRUE(QFile::copy(kManufacturerFile, path(QStringLiteral("data/manufacturerdb/ozrdata.DB"))));

    // The first transceiver at the pace of the real line, so its dialogue lasts.
    SimProcess slow({QStringLiteral("--scenario"), kKillScenario, QStringLiteral("--line-rate")});
    SimProcess quick({QStringLiteral("--scenario"), kThreeScenario});
    ASSERT_FALSE(slow.devicePath().isEmpty()) << slow.errors().toStdString();
    ASSERT_FALSE(quick.devicePath().isEmpty()) << quick.errors().toStdString();
    const QStringList first{QStringLiteral("receive"), QStringLiteral("--port"), slow.devicePath(), QStringLiteral("--save")};
    const QStringList second{QStringLiteral("receive"), QStringLiteral("--port"), quick.devicePath(), QStringLiteral("--save")};

    QProcess firstSession;
    start(firstSession, path(QStringLiteral("data")), first);
    const qint64 firstPid = firstSession.processId();
    while (receivedSoFar(lcmdata()) == 0 && firstSession.state() == QProcess::Running) QThread::msleep(20);
    ASSERT_EQ(firstSession.state(), QProcess::Running) << "the first session ended before the second began";

    const Ran refused = cli(path(QStringLiteral("data")), second);
    const bool firstStillRunning = firstSession.state() == QProcess::Running;
    const Ran firstRan = finish(firstSession);
    EXPECT_TRUE(firstStillRunning) << "the second session waited for the first";
    EXPECT_EQ(refused.exitCode, 1) << refused.out.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("in use by the receive session")) &&
                refused.err.contains(QStringLiteral("(process %1)").arg(firstPid)))
        << refused.err.toStdString();
    EXPECT_EQ(firstRan.exitCode, 0) << firstRan.err.toStdString();

    const Ran secondRan = cli(path(QStringLiteral("data")), second);
    EXPECT_EQ(secondRan.exitCode, 0) << secondRan.err.toStdString();

    const auto db = db::Database::open(lcmdata());
    for (const ScenarioSensor& s : sensors) {
        SCOPED_TRACE(s.serial);
        EXPECT_EQ(rowsOf(*db, "LCDATA", s.serial), 1);
        EXPECT_EQ(rowsOf(*db, "TOTALLEAKAGE", s.serial), 1);
        EXPECT_EQ(rowsOf(*db, "SURGE2", s.serial), s.surges);
        EXPECT_EQ(rowsOf(*db, "SURGE2LAST", s.serial), 1);
    }
    // Of the three, the third reports sensor conditions instead of readings.
    for (const std::int64_t serial : {10500001, 10500002}) {
        SCOPED_TRACE(serial);
        EXPECT_EQ(rowsOf(*db, "LCDATA", serial), 1);
        EXPECT_EQ(rowsOf(*db, "TOTALLEAKAGE", serial), 1);
    }
    EXPECT_EQ(db->count(db::Table::LCDataTemp), 0);
    EXPECT_EQ(db->count(db::Table::TotalLeakageTemp), 0);
}

}  // namespace
}  // namespace varnek::test
