// varnek-cli reevaluate: readings received and saved through the real receive path, then the
// manufacturer data changed for one type by a new sealed table made with varnek-mfrdb.

#include "SimHarness.h"

#include "Cli.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/ReadingSources.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <cstring>
#include <map>

namespace varnek::test {
namespace {

using ::testing::HasSubstr;

// Paths given to the build as compile definitions.
const QString kBuildDir = QStringLiteral(VARNEK_BUILD_DIR);
const QString kSourceCsv = QStringLiteral(VARNEK_SOURCE_DIR "/manufacturerdb/ozrdata.csv");

class IsolatedSettings : public ApplicationEnvironment {
public:
    // XDG_CONFIG_HOME is set before the application's setup, and every varnek-cli started later
    // inherits it, so settings stay inside the temporary directory.
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        ApplicationEnvironment::SetUp();
    }

private:
    // Lives as long as the environment, which gtest deletes at the end of the program.
    QTemporaryDir config_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new IsolatedSettings);

struct CliRun {
    // -1 also when the process crashed or was killed.
    int exitCode = -1;
    QString out;
    QString err;
};

// The stored values of each resistive reading, as their bits, with its recorded version.
struct Stored {
    // The three doubles appended as raw bytes, so equality means bit for bit and not within a
    // tolerance.
    QByteArray bits;  // ResCurrent, StdCond, Recommended as they are in the file
    QString version;
    bool operator==(const Stored&) const = default;
};
using Readings = std::map<QString, Stored>;  // "serial MyDate" -> values

// A data directory with the sealed manufacturer data `table` and the scenario's sensors: two of
// type VX-24, one of VX-12.
class DataDir {
public:
    // Sensors 10500001 and 10500003 get the default type VX-24, 10500002 is VX-12; Database::open
    // creates the lcmdata database here.
    explicit DataDir(const QString& table) {
        QDir(dir.path()).mkpath(QStringLiteral("manufacturerdb"));
        QFile::copy(table, manufacturerFile());
        auto db = db::Database::open(lcmdata());
        const db::ArresterTable arresters(*db);
        arresters.insert(sensor(10500001, QStringLiteral("AB__T1__R__")));
        arresters.insert(sensor(10500002, QStringLiteral("AB__T1__S__"), 120, QStringLiteral("VX-12")));
        arresters.insert(sensor(10500003, QStringLiteral("Osl_L12_T__")));
    }
    QString lcmdata() const { return dir.filePath(QStringLiteral("lcmdata")); }
    QString manufacturerFile() const { return dir.filePath(QStringLiteral("manufacturerdb/ozrdata.DB")); }
    // QFile::copy refuses to overwrite, so the old table is removed first.
    void useTable(const QString& table) const {
        QFile::remove(manufacturerFile());
        QFile::copy(table, manufacturerFile());
    }

    // Runs varnek-cli on this data directory and waits up to 120 s; stdout and stderr are decoded
    // as UTF-8.
    CliRun cli(const QStringList& args) const {
        QProcess p;
        p.start(kBuildDir + QStringLiteral("/varnek-cli"), QStringList{QStringLiteral("--data-dir"), dir.path()} + args);
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Receives the scenario through the simulator and saves every row, as the receive window does.
    void receiveAndSave() const {
        // A fresh simulator for each receive, playing the three-sensor scenario.
        SimProcess sim({QStringLiteral("--scenario"), kScenarioDir + QStringLiteral("/three-sensors.json")});
        ASSERT_FALSE(sim.devicePath().isEmpty());
        const CliRun r = cli({QStringLiteral("receive"), QStringLiteral("--port"), sim.devicePath(), QStringLiteral("--save")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    // Readings keyed "serial MyDate", for example "10500001 2024-05-06 10:30:00"; a reading with
    // no source row, or a source naming no known version, gets version "unknown" through the left
    // joins.
    Readings readings() const {
        auto db = db::Database::open(lcmdata());
        Readings out;
        db::Statement s = db->prepare(QStringLiteral(
            "SELECT l.Arrester, l.MyDate, l.ResCurrent, l.StdCond, l.Recommended, ifnull(v.Fingerprint, 'unknown') FROM LCDATA l "
            "LEFT JOIN lcsource.LCDATASOURCE s ON s.Arrester = l.Arrester AND s.MyDate = l.MyDate "
            "LEFT JOIN lcsource.MAKERDATA v ON v.Version = s.Version"));
        while (s.step()) {
            QByteArray bits;
            // Columns 2 to 4 are ResCurrent, StdCond and Recommended.
            for (int c = 2; c <= 4; ++c) {
                const double v = s.real(c);
                bits.append(reinterpret_cast<const char*>(&v), sizeof v);
            }
            out[s.text(0) + QLatin1Char(' ') + s.text(1)] = {bits, s.text(5)};
        }
        return out;
    }

    // Every file of the data directory with a digest of its bytes.
    std::map<QString, QByteArray> files() const {
        std::map<QString, QByteArray> out;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            f.open(QIODevice::ReadOnly);
            out[f.fileName()] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        }
        return out;
    }

    QTemporaryDir dir;
};

// The shipped table with `edit` applied to the CSV text, sealed with the shipped password.
QString sealedTable(const QTemporaryDir& work, const QString& name, const std::function<QString(QString)>& edit) {
    // Reads the shipped CSV, applies `edit`, writes it as name.csv in `work` and seals it as
    // name.DB with the shipped password and the minimal key derivation.
    QFile source(kSourceCsv);
    source.open(QIODevice::ReadOnly);
    const QString csv = edit(QString::fromUtf8(source.readAll()));
    const QString input = work.filePath(name + QStringLiteral(".csv"));
    QFile in(input);
    in.open(QIODevice::WriteOnly);
    in.write(csv.toUtf8());
    in.close();
    const QString output = work.filePath(name + QStringLiteral(".DB"));
    QProcess mfrdb;
    mfrdb.start(kBuildDir + QStringLiteral("/varnek-mfrdb"),
                {QStringLiteral("build"), QStringLiteral("--password"), kManufacturerPassword, QStringLiteral("--kdf"),
                 QStringLiteral("min"), input, output});
    mfrdb.waitForFinished(120000);
    // A failed build is only reported; the output path is returned either way.
    EXPECT_EQ(mfrdb.exitCode(), 0) << mfrdb.readAllStandardError().toStdString();
    return output;
}

// VX-24 corrected: a higher recommended maximum and another temperature factor at 20 °C and above.
QString correctVx24(QString csv) {
    // Only lines that begin with "VX-24," are changed; the cells are replaced by position.
    QStringList lines = csv.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (!line.startsWith(QStringLiteral("VX-24,"))) continue;
        QStringList cells = line.split(QLatin1Char(','));
        cells[1] = QStringLiteral("300");
        cells[6] = QStringLiteral("0.9");
        cells[17] = QStringLiteral("1.5");
        line = cells.join(QLatin1Char(','));
    }
    return lines.join(QLatin1Char('\n'));
}

// Drops every VX-24 row, leaving the other types as they were.
QString withoutVx24(QString csv) {
    QStringList lines = csv.split(QLatin1Char('\n'));
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QStringLiteral("VX-24,")); }),
                lines.end());
    return lines.join(QLatin1Char('\n'));
}

// Keys begin with the serial and a space, so a prefix match selects that sensor's readings.
Readings ofSerial(const Readings& all, const QString& serial) {
    Readings out;
    for (const auto& [key, value] : all)
        if (key.startsWith(serial)) out[key] = value;
    return out;
}

class Reevaluate : public ::testing::Test {
protected:
    QTemporaryDir work;
};

TEST_F(Reevaluate, GivesBitForBitWhatAFreshReceiveWithTheNewTableStores) {
    const QString corrected = sealedTable(work, QStringLiteral("corrected"), correctVx24);
    DataDir field(kManufacturerFile);
    field.receiveAndSave();
    // One resistive reading each for 10500001 and 10500002.
    const Readings before = field.readings();
    ASSERT_EQ(before.size(), 2u);

    field.useTable(corrected);
    // The snapshot is taken after the table swap, so only the dry run itself could change a file.
    const auto filesBefore = field.files();
    const CliRun dry = field.cli({QStringLiteral("reevaluate"), QStringLiteral("--dry-run"), QStringLiteral("--csv")});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_EQ(field.files(), filesBefore) << "a dry run changed a file";
    const QStringList rows = dry.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Only the reading of the changed type is listed; the VX-12 reading is not.
    ASSERT_EQ(rows.size(), 2) << dry.out.toStdString();  // the header and the VX-24 reading
    EXPECT_THAT(rows[1].toStdString(), ::testing::StartsWith("10500001,"));
    EXPECT_THAT(rows[1].toStdString(), HasSubstr(",VX-24,"));

    const CliRun applied = field.cli({QStringLiteral("reevaluate")});
    ASSERT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    EXPECT_THAT(applied.out.toStdString(), HasSubstr("1 reading(s) were re-evaluated"));

    // A second directory that receives the same scenario with the corrected table gives the
    // reference values.
    DataDir fresh(corrected);
    fresh.receiveAndSave();
    const Readings after = field.readings();
    const Readings expected = fresh.readings();
    // The corrected type's reading: what a receive with the new table stores, bit for bit.
    EXPECT_EQ(ofSerial(after, QStringLiteral("10500001")), ofSerial(expected, QStringLiteral("10500001")));
    EXPECT_NE(ofSerial(after, QStringLiteral("10500001")), ofSerial(before, QStringLiteral("10500001")));
    // The other type's reading keeps its values and its version.
    EXPECT_EQ(ofSerial(after, QStringLiteral("10500002")), ofSerial(before, QStringLiteral("10500002")));

    // Nothing is left to do: a second run changes no file.
    const auto filesAfter = field.files();
    const CliRun again = field.cli({QStringLiteral("reevaluate"), QStringLiteral("--csv")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 1) << again.out.toStdString();
    auto filesAgain = field.files();
    EXPECT_EQ(filesAgain.size(), filesAfter.size() + 2) << "the second run keeps its two backups";
    // Every file present after the first run still has its digest, so the added backups are the
    // only change.
    for (const auto& [name, digest] : filesAfter) EXPECT_EQ(filesAgain[name], digest) << name.toStdString();

    // The history tells which data evaluated each reading.
    const CliRun history = field.cli({QStringLiteral("history"), QStringLiteral("10500001"), QStringLiteral("--provenance"),
                                   QStringLiteral("--csv")});
    // With --provenance the history marks the reading evaluated by the table now in use.
    EXPECT_THAT(history.out.toStdString(), HasSubstr(", current"));
    const CliRun plain = field.cli({QStringLiteral("history"), QStringLiteral("10500001"), QStringLiteral("--resistive"),
                                 QStringLiteral("--csv")});
    // Without --provenance no maker-data column appears.
    EXPECT_THAT(plain.out.toStdString(), ::testing::Not(HasSubstr("MakerData")));
}

TEST_F(Reevaluate, ATypeNoLongerInTheDataKeepsItsReadingsWithTheReason) {
    DataDir field(kManufacturerFile);
    field.receiveAndSave();
    const Readings before = field.readings();
    field.useTable(sealedTable(work, QStringLiteral("without"), withoutVx24));

    // The run still exits 0 and reports the kept reading with its reason on stderr.
    const CliRun r = field.cli({QStringLiteral("reevaluate")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_THAT(r.err.toStdString(), HasSubstr("kept 10500001 "));
    EXPECT_THAT(r.err.toStdString(), HasSubstr("Arrester type not present in database"));
    // All values and versions stay exactly as before.
    EXPECT_EQ(field.readings(), before);

    const CliRun history = field.cli({QStringLiteral("history"), QStringLiteral("10500001"), QStringLiteral("--provenance")});
    EXPECT_THAT(history.out.toStdString(), HasSubstr(", superseded"));
}

TEST_F(Reevaluate, UnknownReadingsOnlyWithAll) {
    DataDir field(kManufacturerFile);
    field.receiveAndSave();
    {
        auto db = db::Database::open(field.lcmdata());
        // With no source rows every reading has version "unknown".
        db->exec(QStringLiteral("DELETE FROM lcsource.LCDATASOURCE"));  // as saved by an earlier version
    }
    const Readings before = field.readings();
    for (const auto& [key, value] : before) EXPECT_EQ(value.version, QStringLiteral("unknown"));

    const CliRun without = field.cli({QStringLiteral("reevaluate"), QStringLiteral("--csv")});
    // Without --all, unknown readings are not re-evaluated: only the header line is printed.
    EXPECT_EQ(without.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 1);
    // --type VX-12 limits the run to sensor 10500002, leaving the VX-24 reading unknown and
    // untouched.
    const CliRun typed = field.cli({QStringLiteral("reevaluate"), QStringLiteral("--all"), QStringLiteral("--type"),
                                 QStringLiteral("VX-12"), QStringLiteral("--csv")});
    ASSERT_EQ(typed.exitCode, 0) << typed.err.toStdString();
    const QStringList rows = typed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_THAT(rows[1].toStdString(), HasSubstr(",unknown,"));
    const Readings after = field.readings();
    // Same table: same values, now with their version.
    EXPECT_EQ(ofSerial(after, QStringLiteral("10500002")).begin()->second.bits,
              ofSerial(before, QStringLiteral("10500002")).begin()->second.bits);
    // Re-evaluating with the table it was received with gives identical bits, and the reading now
    // records that table's version.
    EXPECT_NE(ofSerial(after, QStringLiteral("10500002")).begin()->second.version, QStringLiteral("unknown"));
    EXPECT_EQ(ofSerial(after, QStringLiteral("10500001")), ofSerial(before, QStringLiteral("10500001")));
}

// Archives carry no record of the maker data: what an import or a merge brings is unknown, never a
// record left from the readings an import replaced.
TEST_F(Reevaluate, ImportedAndMergedReadingsAreUnknown) {
    DataDir field(kManufacturerFile);
    field.receiveAndSave();
    const QString archive = work.filePath(QStringLiteral("field.zip"));
    // The archive is exported from a directory whose readings have a recorded version.
    ASSERT_EQ(field.cli({QStringLiteral("export"), archive}).exitCode, 0);

    DataDir office(kManufacturerFile);
    office.receiveAndSave();  // the same readings, recorded here
    // office already holds the same readings with a recorded version; the import replaces them.
    const CliRun imported = office.cli({QStringLiteral("import"), archive});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    DataDir other(kManufacturerFile);
    // other starts with no readings, so the merge brings all of them.
    const CliRun merged = other.cli({QStringLiteral("merge"), archive});
    ASSERT_EQ(merged.exitCode, 0) << merged.err.toStdString();

    for (const DataDir* d : {&office, &other}) {
        const Readings readings = d->readings();
        EXPECT_EQ(readings.size(), 2u);
        for (const auto& [key, value] : readings) EXPECT_EQ(value.version, QStringLiteral("unknown")) << key.toStdString();
        const CliRun history = d->cli({QStringLiteral("history"), QStringLiteral("10500001"), QStringLiteral("--provenance")});
        EXPECT_THAT(history.out.toStdString(), HasSubstr("unknown"));
    }
}

TEST_F(Reevaluate, WrongUsageExitsWithTwo) {
    DataDir field(kManufacturerFile);
    EXPECT_EQ(field.cli({QStringLiteral("reevaluate"), QStringLiteral("--bogus")}).exitCode, 2);
    // An unknown option and a --type with no value are both usage errors.
    EXPECT_EQ(field.cli({QStringLiteral("reevaluate"), QStringLiteral("--type")}).exitCode, 2);
}

// A kill at any moment of a long run leaves the old values or the new ones, never a mix.
TEST_F(Reevaluate, AKilledRunLeavesOldOrNewValues) {
    const QString corrected = sealedTable(work, QStringLiteral("corrected"), correctVx24);
    DataDir field(kManufacturerFile);
    field.receiveAndSave();
    // 60000 copies make the run long enough to be killed part way.
    constexpr int kCopies = 60000;
    {
        // The VX-24 reading many times over, a second apart, recorded with the first table.
        auto db = db::Database::open(field.lcmdata());
        db::Transaction t(*db);
        // Copies the VX-24 reading under new times starting at 2030-01-01, one second apart,
        // inside one transaction.
        db->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO LCDATA (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note, Measurements) "
            "SELECT l.Arrester, datetime('2030-01-01', '+' || n.i || ' seconds'), l.Temp, l.Voltage, l.ResCurrent, l.StdCond, "
            "l.Recommended, l.Note, l.Measurements FROM LCDATA l, n WHERE l.Arrester = 10500001")
                     .arg(kCopies));
        // Each copy is recorded as evaluated by the lowest known version, as the original reading
        // is.
        db->exec(QStringLiteral("INSERT INTO lcsource.LCDATASOURCE (Arrester, MyDate, Version) "
                                "SELECT Arrester, MyDate, (SELECT MIN(Version) FROM lcsource.MAKERDATA) FROM LCDATA "
                                "WHERE Arrester = 10500001 AND MyDate >= '2030'"));
        t.commit();
    }
    field.useTable(corrected);
    // Distinct StdCond values, distinct recorded versions and the row count of sensor 10500001;
    // COUNT(DISTINCT) ignores rows with no version.
    const auto distinctValues = [&] {
        auto db = db::Database::open(field.lcmdata());
        db::Statement s = db->prepare(QStringLiteral(
            "SELECT COUNT(DISTINCT l.StdCond), COUNT(DISTINCT s.Version), COUNT(*) FROM LCDATA l "
            "LEFT JOIN lcsource.LCDATASOURCE s ON s.Arrester = l.Arrester AND s.MyDate = l.MyDate WHERE l.Arrester = 10500001"));
        s.step();
        return std::tuple{s.integer(0), s.integer(1), s.integer(2)};
    };
    bool sawNew = false;
    // Removes the *.BAK files in the lcmdata directory before each run.
    const auto removeBackups = [&] {
        for (const QString& name : QDir(field.lcmdata()).entryList({QStringLiteral("*.BAK")}, QDir::Files))
            QFile::remove(QDir(field.lcmdata()).filePath(name));
    };
    // Kills at growing delays, stopping at the first run that finishes on its own.
    for (int delay : {150, 300, 600, 900, 1300, 2000}) {
        removeBackups();
        QProcess p;
        p.start(kBuildDir + QStringLiteral("/varnek-cli"), {QStringLiteral("--data-dir"), field.dir.path(), QStringLiteral("reevaluate")});
        ASSERT_TRUE(p.waitForStarted());
        p.waitForFinished(delay);
        // Killed only if still running; the wait after it reaps the process before the database is
        // read.
        if (p.state() != QProcess::NotRunning) p.kill();
        p.waitForFinished(10000);
        const auto [values, versions, count] = distinctValues();
        // The original reading plus every copy.
        EXPECT_EQ(count, kCopies + 1);
        EXPECT_EQ(values, 1) << "old and new values mixed after a kill at " << delay << " ms";
        EXPECT_EQ(versions, 1) << "old and new versions mixed after a kill at " << delay << " ms";
        // A run that ended normally with exit code 0 has applied the new values.
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
            sawNew = true;
            break;
        }
    }
    // Finally run to the end: the new values everywhere.
    removeBackups();
    // If every attempt was killed, one last run goes to the end.
    if (!sawNew) ASSERT_EQ(field.cli({QStringLiteral("reevaluate")}).exitCode, 0);
    const auto [values, versions, count] = distinctValues();
    EXPECT_EQ(values, 1);
    EXPECT_EQ(versions, 1);
}

}  // namespace
}  // namespace varnek::test
