// Faults and crashes lose nothing: varnek-cli (and a small driver for the sensor delete) killed
// with SIGKILL at random moments while they change the database, from outside after a random
// time or from inside just before a random one of its file-changing calls (KillPoint.cpp). After each kill the directory is
// opened as the program opens it, which rolls back what was half done; then every table file must
// pass its integrity check and the change must be there whole or not at all.
//
// While receive, merge, import and adopt run, a second process opens the same directory over and over
// (`varnek-cli sensors`): it must neither undo a live import nor disturb what the change writes.
//
// VARNEK_KILL_RUNS sets the runs per change (default 36), VARNEK_KILL_SEED repeats a sequence of
// moments.

#include "KillFixture.h"

#include "../transceiver/receive/ReceiveTestSupport.h"
#include "../transceiver/receive/SimProcess.h"

#include "admin/ArchiveEntries.h"
#include "admin/ExportOperation.h"
#include "base/Prompter.h"
#include "db/ArresterTable.h"
#include "db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace varnek::test {
namespace {

// Registered during static initialisation, so gtest sets the environment up before any test runs.
// gtest takes ownership of the object passed in.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new KillEnvironment);

const QString kScenario = QStringLiteral(VARNEK_ROBUSTNESS_DATA_DIR "/kill-receive.json");
const QString kManufacturerFile = QStringLiteral(VARNEK_BUILD_DIR "/manufacturerdb/ozrdata.DB");

// The second process beside the change: it opens the directory and lists the sensors.
QStringList openingTheDirectory(const KillFixture::Run& run) {
    return {QStringLiteral("--data-dir"), run.dataDir, QStringLiteral("sensors")};
}

// The table name is formatted into the SQL text because a name cannot be a bound parameter; only
// the arrester is bound.
std::int64_t countOf(const db::Database& db, const char* table, std::int64_t arrester) {
    db::Statement q = db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Arrester = ?1").arg(QLatin1String(table)));
    q.bind(1, arrester);
    q.step();
    return q.integer(0);
}

// Readings of `rows` rows for sensor `id`, each table filled by one statement.
void addMeasurements(const db::Database& db, std::int64_t id, int rows, int firstDay) {
    // The recursive series yields i = 0 to rows - 1, so rows 300 gives 300 values, 0 to 299.
    const QString series = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                               .arg(rows - 1);
    // Dates start firstDay days after 2020-01-01 and step one minute per row. 12000 rows cover
    // 12000 minutes, a little over 8 days, so rows starting at day 40 share no date with them.
    const QString date = QStringLiteral("datetime('2020-01-01', '+%1 days', '+' || i || ' minutes')").arg(firstDay);
    db.exec(series + QStringLiteral("INSERT INTO LCDATA (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, "
                                    "Recommended, Note, Measurements) SELECT %1, %2, 20, 110, i % 97, i % 89, 600, "
                                    "'kill', randomblob(400) FROM n").arg(id).arg(date));
    db.exec(series + QStringLiteral("INSERT INTO TOTALLEAKAGE (Arrester, MyDate, Temp, TotCurrent, Note) "
                                    "SELECT %1, %2, 20, (i % 50) / 10.0, 'kill' FROM n").arg(id).arg(date));
    // SURGE2 gets a quarter of the rows: rows 12000 gives 3000 surges, SeqNr 0 to 2999.
    db.exec(series + QStringLiteral("INSERT INTO SURGE2 (Arrester, MyDate, Ampere, SeqNr) "
                                    "SELECT %1, %2, 1000, i FROM n WHERE i < %3").arg(id).arg(date).arg(rows / 4));
    // Each sensor gets a single SURGE2LAST row with a fixed date.
    db.exec(QStringLiteral("INSERT INTO SURGE2LAST (Arrester, MyDate, SeqNr) VALUES (%1, '2024-01-01 00:00:00', 1)").arg(id));
}

// ---- receive --save --------------------------------------------------------------------------

struct ScenarioSensor {
    // The serial, which is also the Arrester key the tables are counted by.
    std::int64_t serial;
    // How many surges each saved reading of this sensor brings along.
    int surges;
};

// When the scenario file cannot be opened, the list is empty and the size assertion in the test
// fails.
std::vector<ScenarioSensor> scenarioSensors() {
    QFile f(kScenario);
    std::vector<ScenarioSensor> sensors;
    if (!f.open(QIODevice::ReadOnly)) return sensors;
    for (const QJsonValue s : QJsonDocument::fromJson(f.readAll()).object()[QStringLiteral("sensors")].toArray())
        sensors.push_back({s[QStringLiteral("serial")].toString().toLongLong(),
                           s[QStringLiteral("surgeSeries")][QStringLiteral("count")].toInt()});
    return sensors;
}

class KillReceive : public KillFixture {};

TEST_F(KillReceive, SavingReceivedReadingsKeepsEachInExactlyOneTable) {
    const std::vector<ScenarioSensor> sensors = scenarioSensors();
    // The state text "of 10 rows saved" assumes exactly ten sensors.
    ASSERT_EQ(sensors.size(), 10u);
    const QString templateDir = path(QStringLiteral("template"));
    {
        const auto db = db::Database::open(templateDir + QStringLiteral("/lcmdata"));
        for (std::size_t i = 0; i < sensors.size(); ++i)
            db::ArresterTable(*db).insert(sensor(sensors[i].serial, QStringLiteral("KIL_P%1__R__").arg(i, 2, 10, QLatin1Char('0'))));
    }
    ASSERT_TRUE(QDir().mkpath(templateDir + QStringLiteral("/manufacturerdb")));
    // prepare copies manufacturerdb into each run whenever the template has it, so every run gets
    // this file as well.
    ASSERT_TRUE(QFile::copy(kManufacturerFile, templateDir + QStringLiteral("/manufacturerdb/ozrdata.DB")));

    // An empty device path means the simulator did not come up; its error output goes into the
    // message.
    SimProcess sim({QStringLiteral("--scenario"), kScenario});
    ASSERT_FALSE(sim.devicePath().isEmpty()) << sim.errors().toStdString();
    const Arguments arguments = [&](const Run& run) {
        return QStringList{QStringLiteral("--data-dir"), run.dataDir, QStringLiteral("receive"), QStringLiteral("--port"),
                           sim.devicePath(), QStringLiteral("--save")};
    };
    // Each sensor's readings are in one table of their kind or, while its row was not yet
    // saved, in the temporary one or nowhere; a saved row has its surges and bookmark with it.
    const Check check = [&](const Run& run, const KilledProcess&) {
        const auto db = db::Database::open(run.lcmdataDir);
        int saved = 0, received = 0;
        for (const ScenarioSensor& s : sensors) {
            SCOPED_TRACE(s.serial);
            const std::int64_t resistive = countOf(*db, "LCDATA", s.serial);
            const std::int64_t total = countOf(*db, "TOTALLEAKAGE", s.serial);
            // At most one reading per sensor, counting the saved table and the temporary one
            // together.
            EXPECT_LE(resistive + countOf(*db, "LCDATATEMP", s.serial), 1);
            EXPECT_LE(total + countOf(*db, "TOTALLEAKAGETEMP", s.serial), 1);
            // Resistive and total rows are saved together or not at all.
            EXPECT_EQ(resistive, total) << "a row was saved in part";
            // A saved reading brings exactly its surges, and with no saved reading there must be
            // none.
            EXPECT_EQ(countOf(*db, "SURGE2", s.serial), resistive * s.surges);
            EXPECT_EQ(countOf(*db, "SURGE2LAST", s.serial), resistive);
            saved += int(resistive);
            received += int(resistive + countOf(*db, "LCDATATEMP", s.serial));
        }
        // The state is the number of saved rows or, when none are saved, the number still in the
        // temporary table.
        if (saved > 0) return QStringLiteral("%1 of 10 rows saved").arg(saved);
        return received == 0 ? QStringLiteral("nothing received") : QStringLiteral("%1 readings received").arg(received);
    };
    // The whole run sets the ranges for the kill moments and the kill calls; it must end with
    // status 0.
    const Whole whole = referenceRun(templateDir, kCli, arguments, check);
    killRuns("receive --save", templateDir, whole, kCli, arguments, check, openingTheDirectory);
}

// ---- sensor delete ---------------------------------------------------------------------------

class KillDelete : public KillFixture {};

TEST_F(KillDelete, DeletingASensorTakesAllOfItOrNothing) {
    // The doomed sensor gets 12000 rows per series, so its delete takes long enough to be hit. The
    // kept one gets 300 rows starting at day 40.
    constexpr std::int64_t kDoomed = 10500001, kKept = 10500002;
    const QString templateDir = path(QStringLiteral("template"));
    std::map<std::string, std::int64_t> full;
    {
        const auto db = db::Database::open(templateDir + QStringLiteral("/lcmdata"));
        db::ArresterTable(*db).insert(sensor(kDoomed, QStringLiteral("DEL_T1__R__")));
        db::ArresterTable(*db).insert(sensor(kKept, QStringLiteral("DEL_T1__S__")));
        addMeasurements(*db, kDoomed, 12000, 0);
        addMeasurements(*db, kKept, 300, 40);
        // The full counts are taken from the template before any kill, as what "kept whole" must
        // match.
        for (const char* t : {"LCDATA", "TOTALLEAKAGE", "SURGE2", "SURGE2LAST"}) full[t] = countOf(*db, t, kDoomed);
    }
    const Arguments arguments = [&](const Run& run) {
        return QStringList{QStringLiteral("delete"), run.lcmdataDir, QString::number(kDoomed)};
    };
    const Check check = [&](const Run& run, const KilledProcess&) {
        const auto db = db::Database::open(run.lcmdataDir);
        const bool present = db::ArresterTable(*db).findById(kDoomed).has_value();
        for (const auto& [table, count] : full)
            EXPECT_EQ(countOf(*db, table.c_str(), kDoomed), present ? count : 0) << table;
        EXPECT_TRUE(db::ArresterTable(*db).findById(kKept).has_value());
        // The other sensor and its rows must come through any kill untouched.
        EXPECT_EQ(countOf(*db, "LCDATA", kKept), 300);
        return present ? QStringLiteral("sensor kept whole") : QStringLiteral("sensor deleted whole");
    };
    const Whole whole = referenceRun(templateDir, kDriver, arguments, check);
    killRuns("sensor delete", templateDir, whole, kDriver, arguments, check);
}

// ---- merge and import ------------------------------------------------------------------------

// A local database and an archive of another one with many more measurements.
class KillTransfer : public KillFixture {
protected:
    // Builds a local template with 400 rows for one sensor and a remote database with 800 rows for
    // that sensor plus 8000 for a second one. It exports the remote database to a zip, then
    // records a digest of each archived table on both sides: old for local, new for remote.
    void SetUp() override {
        KillFixture::SetUp();
        templateDir = path(QStringLiteral("template"));
        const QString remote = path(QStringLiteral("remote"));
        {
            const auto db = db::Database::open(templateDir + QStringLiteral("/lcmdata"));
            db::ArresterTable(*db).insert(sensor(10500001, QStringLiteral("LOC_T1__R__")));
            addMeasurements(*db, 10500001, 400, 0);
        }
        {
            const auto db = db::Database::open(remote);
            db::ArresterTable(*db).insert(sensor(10500001, QStringLiteral("LOC_T1__R__")));
            db::ArresterTable(*db).insert(sensor(10500007, QStringLiteral("REM_T2__S__")));
            addMeasurements(*db, 10500001, 800, 0);  // the first 400 are the local ones
            addMeasurements(*db, 10500007, 8000, 10);
        }
        archive = path(QStringLiteral("remote.zip"));
        ScriptedPrompter yes({}, Prompter::Button::Ok);
        // The prompter answers Ok to any question the export asks.
        ASSERT_TRUE(admin::ExportOperation(remote).run(archive, yes).done());
        for (db::Table t : admin::archivedTables()) {
            const QString name = QString::fromLatin1(db::tableInfo(t).fileName);
            oldDigests[t] = TableFileChecks::digest(templateDir + QStringLiteral("/lcmdata"), t, name);
            newDigests[t] = TableFileChecks::digest(remote, t, name);
        }
    }

    Check replaced(const std::map<db::Table, QByteArray>& newOnes) const;

    QString templateDir;
    QString archive;
    std::map<db::Table, QByteArray> oldDigests;
    std::map<db::Table, QByteArray> newDigests;
};

TEST_F(KillTransfer, MergeIsAllOrNothing) {
    const Arguments arguments = [&](const Run& run) {
        return QStringList{QStringLiteral("--data-dir"), run.dataDir, QStringLiteral("merge"), archive};
    };
    // A merge is judged by the three measurement tables alone.
    const db::Table merged[] = {db::Table::LCData, db::Table::TotalLeakage, db::Table::Surge2};
    std::map<db::Table, QByteArray> after;
    const auto digests = [&](const Run& run) {
        std::map<db::Table, QByteArray> d;
        for (db::Table t : merged) d[t] = TableFileChecks::digest(run.lcmdataDir, t, QString::fromLatin1(db::tableInfo(t).fileName));
        return d;
    };
    // The reference run's result is the only state a finished merge may leave.
    const Whole whole = referenceRun(templateDir, kCli, arguments, [&](const Run& run, const KilledProcess&) {
        after = digests(run);
        return QString();
    });
    std::map<db::Table, QByteArray> before;
    for (db::Table t : merged) before[t] = oldDigests[t];
    // If a merge changed nothing, merged and not merged would look the same and the check would
    // prove nothing.
    ASSERT_NE(after, before);
    const Check check = [&](const Run& run, const KilledProcess&) {
        const auto found = digests(run);
        // Each table digest must match one whole side; a mix of before and after counts as a merge
        // in part.
        EXPECT_TRUE(found == before || found == after) << "the merge is in part";
        return found == after ? QStringLiteral("merged") : found == before ? QStringLiteral("not merged") : QStringLiteral("in part");
    };
    killRuns("merge", templateDir, whole, kCli, arguments, check, openingTheDirectory);
}

// After an import or an adopt: the old tables, or the new ones with the old ones as backups.
KillFixture::Check KillTransfer::replaced(const std::map<db::Table, QByteArray>& newOnes) const {
    // newOnes is captured by reference, so the map must outlive every call of the returned check.
    // newDigests is a member, and adopted lives until killRuns returns.
    return [this, &newOnes](const Run& run, const KilledProcess&) {
        bool isOld = true, isNew = true, backedUp = true;
        const QDir dir(run.lcmdataDir);
        for (db::Table t : admin::archivedTables()) {
            const QString name = QString::fromLatin1(db::tableInfo(t).fileName);
            const QByteArray d = TableFileChecks::digest(run.lcmdataDir, t, name);
            isOld = isOld && d == oldDigests.at(t);
            isNew = isNew && d == newOnes.at(t);
            const QStringList backups = dir.entryList({name + QStringLiteral("_*.BAK")}, QDir::Files);
            backedUp = backedUp && backups.size() == 1 &&
                       TableFileChecks::digest(dir.filePath(backups.value(0)), t) == oldDigests.at(t);
        }
        EXPECT_TRUE(isOld || isNew) << "neither the old database nor the new one";
        // Backups are required only once the new tables are in; the old database stands without
        // them.
        if (isNew) {
            EXPECT_TRUE(backedUp) << "the new database without the backups of the old";
        }
        return isNew ? QStringLiteral("new database, old one backed up")
                     : isOld ? QStringLiteral("old database") : QStringLiteral("mixed");
    };
}

TEST_F(KillTransfer, ImportLeavesTheOldDatabaseOrTheNewOneWithBackups) {
    const Arguments arguments = [&](const Run& run) {
        return QStringList{QStringLiteral("--data-dir"), run.dataDir, QStringLiteral("import"), archive};
    };
    const Check check = replaced(newDigests);
    const Whole whole = referenceRun(templateDir, kCli, arguments, check);
    killRuns("import", templateDir, whole, kCli, arguments, check, openingTheDirectory);
}

TEST_F(KillTransfer, AdoptLeavesTheOldDatabaseOrTheAdoptedOneWithBackups) {
    // The tables of an earlier installation are taken from the fixture directory for every run.
    const QString legacy = QStringLiteral(VARNEK_PARADOX_FIXTURES "/lcmdata");
    const Arguments arguments = [&](const Run& run) {
        return QStringList{QStringLiteral("--data-dir"), run.dataDir, QStringLiteral("adopt"), legacy};
    };
    // What a whole adopt makes of the earlier installation's tables.
    std::map<db::Table, QByteArray> adopted;
    // The tables a finished adopt produces are recorded here, since they are not known beforehand.
    const Whole whole = referenceRun(templateDir, kCli, arguments, [&](const Run& run, const KilledProcess&) {
        for (db::Table t : admin::archivedTables())
            adopted[t] = TableFileChecks::digest(run.lcmdataDir, t, QString::fromLatin1(db::tableInfo(t).fileName));
        return QString();
    });
    // Adopt must change the tables, or the check could not tell an adopted state from an untouched
    // one.
    ASSERT_NE(adopted, oldDigests);
    killRuns("adopt", templateDir, whole, kCli, arguments, replaced(adopted), openingTheDirectory);
}

}  // namespace
}  // namespace varnek::test
