// The demo generator, run into a temporary directory and read back through the program's own
// database, manufacturer-data and analysis code.

#include "DemoError.h"
#include "DemoGenerator.h"
#include "LeakageConversion.h"
#include "OutOfRound.h"
#include "SetupListStore.h"

#include "analysis/FleetEvaluation.h"
#include "analysis/LeakageHistory.h"
#include "analysis/SurgeHistory.h"
#include "base/ProgramSettings.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/ManufacturerData.h"
#include "evaluation/HarmonicAnalysis.h"
#include "evaluation/ManufacturerLookup.h"
#include "evaluation/Waveforms.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>

using namespace varnek;

namespace {

// VARNEK_BUILD_DIR is fixed at compile time, so the manufacturer database and varnek.conf come
// from the build tree.
const QString kBuildDir = QStringLiteral(VARNEK_BUILD_DIR);

demo::DemoOptions options(std::uint64_t seed, const QDate& end) {
    demo::DemoOptions o;
    o.seed = seed;
    o.end = end;
    o.manufacturerFile = kBuildDir + QStringLiteral("/manufacturerdb/ozrdata.DB");
    // The manufacturer database's password comes from the build's varnek.conf through
    // ProgramSettings.
    o.password = ProgramSettings(nullptr, kBuildDir + QStringLiteral("/varnek.conf"))
                     .value(ProgramSettings::kManufacturerPassword)
                     .toString();
    return o;
}

// The resistive third harmonic the receive evaluation finds in a stored blob, µA peak.
double thirdHarmonicOf(const QByteArray& blob, bool highSerial) {
    // A blob that does not decode yields -1, which makes the comparison in the test fail.
    const auto w = decodeMeasurements(blob);
    if (!w) return -1;
    // The steps follow the receive evaluation: harmonics of the current and probe channels at 50
    // Hz, polarity alignment, probe compensation, then the magnitude of their phasor difference.
    HarmonicComponents current = analyseHarmonics(w->current.data(), kCurrentChannel, 50, highSerial);
    HarmonicComponents probe = analyseHarmonics(w->probe.data(), kProbeChannel, 50, highSerial);
    alignPolarity(current, probe);
    compensateProbe(current, probe, true);
    return static_cast<double>(phasorDifference(current, probe).magnitude) * 2000.0;
}

std::int64_t storedReadings(const db::Database& db, std::int64_t arrester) {
    // COUNT(*) always returns exactly one row, so a single step() is enough.
    auto s = db.prepare(QStringLiteral("SELECT COUNT(*) FROM LCDATA WHERE Arrester = ?1"));
    s.bind(1, arrester);
    s.step();
    return s.integer(0);
}

// Every row of every table as text, for comparing two databases.
QStringList dump(const db::Database& db) {
    QStringList out;
    for (const db::TableInfo& t : db::allTables()) {
        // Sorting by the first two columns makes the row order independent of insertion order, so
        // two generated databases can be compared line by line.
        auto s = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(t.sqlName)));
        while (s.step()) {
            QStringList row{QLatin1String(t.sqlName)};
            for (int c = 0; c < s.columnCount(); ++c)
                row << (s.value(c).typeId() == QMetaType::QByteArray ? QString::fromLatin1(s.blob(c).toHex())
                                                                     : s.text(c));
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Members are destroyed in reverse order, so manufacturer and db are closed before dir deletes the
// files beneath them.
struct Made {
    QTemporaryDir dir;
    demo::DemoSummary summary;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::ManufacturerData> manufacturer;
};

// Each call generates into a fresh temporary folder, then opens the lcmdata database and the
// manufacturer copy made inside it.
std::unique_ptr<Made> make(std::uint64_t seed, const QDate& end) {
    auto m = std::make_unique<Made>();
    const auto o = options(seed, end);
    m->summary = demo::makeDemo(m->dir.path(), o);
    m->db = db::Database::open(m->dir.filePath(QStringLiteral("lcmdata")));
    m->manufacturer = db::ManufacturerData::open(m->dir.filePath(QStringLiteral("manufacturerdb/ozrdata.DB")), o.password);
    return m;
}

struct Case {
    std::uint64_t seed;
    QDate end;
};

// Gives gtest a readable parameter, e.g. "seed 1, end 2026-03-15".
void PrintTo(const Case& c, std::ostream* os) {
    *os << "seed " << c.seed << ", end " << c.end.toString(Qt::ISODate).toStdString();
}

class DemoDataTest : public ::testing::TestWithParam<Case> {};

TEST_P(DemoDataTest, InstallationHasStationsOfThreePhasesAndSeveralKnownTypes) {
    const auto m = make(GetParam().seed, GetParam().end);
    const auto sensors = db::ArresterTable(*m->db).all();
    std::map<QString, std::set<QString>> phases;  // station/position -> phases
    std::set<QString> stations;
    std::set<QString> types;
    for (const auto& s : sensors) {
        // Sensors are grouped by station and position, and each group must hold exactly the phases
        // R, S and T.
        phases[s.station + QLatin1Char('/') + s.pos].insert(s.phase);
        stations.insert(s.station);
        types.insert(s.type);
        EXPECT_TRUE(m->manufacturer->findType(s.type)) << s.type.toStdString();
        EXPECT_EQ(s.mode, 3);
        EXPECT_EQ(s.frequency, 50);
        // The voltage ratio the receive evaluation accepts.
        const double u = s.sysVoltage / std::sqrt(3.0) / s.ratVoltage;
        EXPECT_GE(u, 0.6);
        EXPECT_LE(u, 0.85);
    }
    EXPECT_GE(stations.size(), 3u);
    EXPECT_GE(types.size(), 3u);
    for (const auto& [where, set] : phases)
        EXPECT_EQ(set, (std::set<QString>{"R", "S", "T"})) << where.toStdString();
    EXPECT_EQ(static_cast<int>(sensors.size()), m->summary.sensors);
    EXPECT_LE(sensors.size(), 30u);  // one setup list holds them all
}

TEST_P(DemoDataTest, EverySensorShowsTwoYearsOfReadingsAndOneIsOverItsMaximum) {
    const auto m = make(GetParam().seed, GetParam().end);
    const auto lookup = lookupIn(*m->manufacturer);
    const demo::LeakageConversion conversion(lookup);
    std::vector<QString> over;
    int shownReadings = 0;
    for (const auto& s : db::ArresterTable(*m->db).all()) {
        SCOPED_TRACE(s.id);
        // Both histories are loaded up to the sensor's updated time, the same cut-off the
        // program's views use.
        const auto resistive = analysis::loadResistiveHistory(*m->db, s.id, s.updated);
        const auto total = analysis::loadTotalHistory(*m->db, s.id, s.updated);
        // Out-of-round sensors count towards the reading total but skip the other checks.
        if (s.station == demo::kOutOfRoundStation) {
            shownReadings += static_cast<int>(resistive.size());
            continue;
        }
        // ASSERT inside the loop ends the whole test, not just this sensor.
        ASSERT_GE(resistive.size(), 24u);
        EXPECT_EQ(storedReadings(*m->db, s.id), static_cast<std::int64_t>(resistive.size())) << "all shown";
        ASSERT_EQ(total.size(), resistive.size());
        const QDateTime first = db::fromDbText(resistive.front().myDate);
        const QDateTime last = db::fromDbText(resistive.back().myDate);
        // The first reading must lie at least two years before the last one, and the last reading
        // before midnight starting the end day.
        EXPECT_LE(first, last.addYears(-2));
        EXPECT_LT(last, QDateTime(GetParam().end, QTime(0, 0)));
        shownReadings += static_cast<int>(resistive.size());

        const double recommended = m->manufacturer->findType(s.type)->recommended();
        int above = 0;
        for (std::size_t i = 0; i < resistive.size(); ++i) {
            const auto& r = resistive[i];
            EXPECT_EQ(r.recommended, recommended);
            EXPECT_EQ(total[i].myDate, r.myDate);
            EXPECT_GT(total[i].totCurrent, 0.3);
            EXPECT_LT(total[i].totCurrent, 3.0);
            EXPECT_GE(r.temp, -25);
            EXPECT_LE(r.temp, 40);
            // A sensor with any reading above its recommended value joins `over`, which must end
            // up holding exactly the summary's single overLimit name.
            if (r.stdCond > r.recommended) ++above;
        }
        if (above > 0) {
            over.push_back(s.staPosPha);
            EXPECT_GT(resistive.back().stdCond, recommended) << "still over at the last campaign";
            EXPECT_LT(resistive.front().stdCond, 0.6 * recommended) << "it aged";
        }

        // The stored currents are what the program's evaluation makes of the stored waveforms.
        for (const std::size_t i : {std::size_t{0}, resistive.size() / 2, resistive.size() - 1}) {
            const auto& r = resistive[i];
            const double i3res = thirdHarmonicOf(analysis::loadMeasurements(*m->db, s.id, r.myDate),
                                                 db::isHighSerial(s.id));
            const demo::LeakageConversion::Conditions c{s.type, s.ratVoltage, 3, r.temp, r.voltage};
            // The tolerance is relative, 0.1 % of the stored value.
            EXPECT_NEAR(conversion.standardCurrent(c, i3res), r.stdCond, 1e-3 * r.stdCond);
        }
    }
    EXPECT_EQ(over, std::vector<QString>{m->summary.overLimit});
    EXPECT_EQ(shownReadings, m->summary.readings);
}

TEST_P(DemoDataTest, SurgesOfEveryClassAreShownAndTheLastDownloadIsRemembered) {
    const auto m = make(GetParam().seed, GetParam().end);
    std::map<int, int> classes;
    int shown = 0;
    for (const auto& s : db::ArresterTable(*m->db).all()) {
        SCOPED_TRACE(s.id);
        if (s.station == demo::kOutOfRoundStation) continue;
        const auto surges = analysis::loadSurgeHistory(*m->db, s.id, s.updated);
        ASSERT_FALSE(surges.empty());
        shown += static_cast<int>(surges.size());
        for (std::size_t i = 0; i < surges.size(); ++i) {
            ++classes[surges[i].ampere];
            if (i > 0) {
                // Within one sensor the shown surges must have consecutive sequence numbers.
                EXPECT_EQ(surges[i].seqNr, surges[i - 1].seqNr + 1);
            }
        }
        // SURGE2LAST must hold exactly one row per sensor, matching the newest shown surge; the
        // second step() must find nothing.
        auto last = m->db->prepare(QStringLiteral("SELECT MyDate, SeqNr FROM SURGE2LAST WHERE Arrester = ?1"));
        last.bind(1, s.id);
        ASSERT_TRUE(last.step());
        EXPECT_EQ(last.dateTime(0), surges.back().myDate);
        EXPECT_EQ(last.integer(1), surges.back().seqNr);
        EXPECT_FALSE(last.step());
    }
    EXPECT_EQ(shown, m->summary.surges);
    std::set<int> seen;
    for (const auto& [ampere, n] : classes) seen.insert(ampere);
    // All five current classes must appear across the fleet.
    EXPECT_EQ(seen, (std::set<int>{10, 100, 1000, 5000, 10000}));
    // Small surges are the common ones.
    EXPECT_GT(classes[10], classes[1000]);
    // Together with the line above, this requires the counts to fall from 10 through 1000 to
    // 10000.
    EXPECT_GT(classes[1000], classes[10000]);
}

TEST_P(DemoDataTest, SimulatorHoldsASetupListOfEverySensorFromItsLastSurge) {
    const auto m = make(GetParam().seed, GetParam().end);
    std::vector<sim::SetupEntry> entries;
    QString error;
    ASSERT_TRUE(sim::SetupListStore(m->dir.filePath(QStringLiteral("sim-state.json"))).load(entries, &error))
        << error.toStdString();
    auto sensors = db::ArresterTable(*m->db).all();
    // Out-of-round sensors are expected to be absent from the simulator's list, so only the
    // remaining sensors are counted.
    std::erase_if(sensors, [](const db::ArresterRecord& r) { return r.station == demo::kOutOfRoundStation; });
    ASSERT_EQ(entries.size(), sensors.size());
    for (const auto& e : entries) {
        // The entry's serial text is read as the arrester id.
        const auto s = db::ArresterTable(*m->db).findById(e.serial.toLongLong());
        ASSERT_TRUE(s) << e.serial.toStdString();
        EXPECT_EQ(e.station, s->staPosPha);
        auto last = m->db->prepare(QStringLiteral("SELECT SeqNr FROM SURGE2LAST WHERE Arrester = ?1"));
        last.bind(1, s->id);
        ASSERT_TRUE(last.step());
        EXPECT_EQ(e.lastSeq, last.integer(0));
    }
}

TEST_P(DemoDataTest, FleetOverviewShowsEveryStatus) {
    const auto m = make(GetParam().seed, GetParam().end);
    // The fleet is evaluated on the end day with default settings.
    const auto rows = analysis::evaluateFleet(*m->db, GetParam().end, analysis::FleetSettings{});
    std::map<analysis::FleetStatus, std::vector<QString>> byStatus;
    bool ageing = false;
    bool outlier = false;
    bool overdue = false;
    for (const auto& r : rows) {
        byStatus[r.status].push_back(r.staPosPha);
        // Ageing means a forecast date no later than two years after the end day.
        ageing = ageing || (r.forecast == analysis::Forecast::Date && r.forecastDate <= GetParam().end.addYears(2));
        outlier = outlier || (r.phaseRatio && *r.phaseRatio >= 1.5);
        overdue = overdue || (r.lastVisitDays && *r.lastVisitDays > 400);
    }
    EXPECT_EQ(byStatus[analysis::FleetStatus::Replace], std::vector<QString>{m->summary.overLimit});
    EXPECT_FALSE(byStatus[analysis::FleetStatus::Watch].empty());
    EXPECT_FALSE(byStatus[analysis::FleetStatus::Ok].empty());
    // These NoData names must be the same for every seed.
    EXPECT_EQ(byStatus[analysis::FleetStatus::NoData],
              (std::vector<QString>{"Fer_T2__R__", "Fer_T2__S__", "Fer_T2__T__"}));
    EXPECT_TRUE(ageing);
    EXPECT_TRUE(outlier);
    EXPECT_TRUE(overdue);
}

// Three seeds, each with a different end day, run every TEST_P above.
INSTANTIATE_TEST_SUITE_P(SeedsAndDays, DemoDataTest,
                         ::testing::Values(Case{1, QDate(2026, 3, 15)}, Case{7, QDate(2025, 9, 30)},
                                           Case{42, QDate(2027, 1, 2)}));

// The same seed and day must produce identical dumps, while a different seed must produce a
// different database.
TEST(DemoGeneratorTest, SameSeedAndDayGiveTheSameDatabase) {
    const auto a = make(3, QDate(2026, 5, 1));
    const auto b = make(3, QDate(2026, 5, 1));
    EXPECT_EQ(dump(*a->db), dump(*b->db));
    const auto c = make(4, QDate(2026, 5, 1));
    EXPECT_NE(dump(*a->db), dump(*c->db));
}

// An existing lcmdata folder, even an empty one, makes makeDemo throw DemoError and leaves the
// folder empty.
TEST(DemoGeneratorTest, RefusesADirectoryThatHoldsADatabase) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lcmdata")));
    EXPECT_THROW(demo::makeDemo(dir.path(), options(1, QDate(2026, 3, 15))), demo::DemoError);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("lcmdata"))).isEmpty());
}

}  // namespace
