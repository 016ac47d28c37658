/*
 * Checks evaluateFleet, which judges each sensor as of a date from its resistive, total-leakage
 * and surge rows, along with its settings and cell text. FleetTest registers sensors with a
 * composed STAPOSPHA and a chosen update time. It evaluates at kAsOf with the fixture's settings
 * and looks rows up by id. Table-driven cases cover trend slope, forecast and status. Further
 * tests cover the reading window, phase comparison, surge counting, overdue visits, sort order and
 * station choice. They also cover a reader that brings an unlisted sensor, thresholds read from
 * settings, and cell text.
 */
#include "AnalysisFixture.h"

#include "analysis/FleetColumns.h"
#include "analysis/FleetEvaluation.h"
#include "base/ProgramSettings.h"
#include "db/FleetQueries.h"
#include "db/StaPosPha.h"

#include <QSettings>

namespace varnek::analysis::testing {
namespace {

// Every evaluate() call judges as of this day; the surge window and the days since the last visit
// count back from it.
const QDate kAsOf(2025, 6, 1);
// Default update time, earlier than every reading these tests write, so no reading is hidden by it
// unless a test passes its own.
const QDateTime kRegistered(QDate(2020, 1, 1), QTime(8, 0));

// Readings at noon put a forecast crossing in the middle of its day, away from date boundaries.
QDateTime noon(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)); }

class FleetTest : public AnalysisTest {
protected:
    // Default-constructed; a test may change a field, as overdueDays, before calling evaluate
    // again.
    FleetSettings settings;

    void addSensor(std::int64_t id, const QString& station, const QString& pos = QStringLiteral("T1"),
                   const QString& phase = QStringLiteral("R"), const QDateTime& updated = kRegistered) const {
        db::ArresterRecord r = arrester(id, station, pos, phase);
        r.staPosPha = db::composeStaPosPha(station, pos, phase);
        r.updated = updated;
        addArrester(r);
    }

    // An empty station judges every sensor, as AStationChoosesItsSensors shows with two rows.
    std::vector<FleetRow> evaluate(const QString& station = {}) const {
        return evaluateFleet(*db, kAsOf, settings, station);
    }

    // A missing id throws, so the test fails on an exception instead of reading past the end of
    // the vector.
    static const FleetRow& row(const std::vector<FleetRow>& rows, std::int64_t id) {
        const auto it = std::find_if(rows.begin(), rows.end(), [id](const FleetRow& r) { return r.id == id; });
        if (it == rows.end()) throw std::runtime_error("no row");
        return *it;
    }
};

struct TrendCase {
    const char* name;
    // Each value is written as both ResCurrent and StdCond.
    std::vector<std::pair<QDateTime, double>> readings;  // StdCond
    double recommended;
    // Empty where too few readings or too short a span give no trend.
    std::optional<double> slope;  // µA per year
    Forecast forecast;
    QDate forecastDate;
    FleetStatus status;
    // StdCond of the last reading over recommended times 100, e.g. 54.62 / 60 * 100; empty when
    // recommended is 0.
    std::optional<double> percent;
};

// Worked out by hand. Readings lie at noon, so a crossing falls in the middle of its day.
const std::vector<TrendCase> kTrendCases = {
    // 0.02 µA a day from 40 µA on 2023-01-01: 100 µA after 3000 days.
    {"exact line", {{noon(2023, 1, 1), 40}, {noon(2024, 1, 1), 47.3}, {noon(2025, 1, 1), 54.62}}, 100,
     0.02 * 365.25, Forecast::Date, QDate(2031, 3, 20), FleetStatus::Ok, 54.62},
    // The same line reaches 60 µA after 1000 days, within two years of as-of.
    {"crossing soon", {{noon(2023, 1, 1), 40}, {noon(2024, 1, 1), 47.3}, {noon(2025, 1, 1), 54.62}}, 60,
     0.02 * 365.25, Forecast::Date, QDate(2025, 9, 27), FleetStatus::Watch, 54.62 / 60 * 100},
    // Scatter: days 0, 200, 400 with 10, 14, 12 µA: slope 0.005 µA a day, the line is at 13 µA on
    // the last day and reaches 20 µA 1400 days later (day 1800).
    {"least squares", {{noon(2024, 1, 1), 10}, {noon(2024, 7, 19), 14}, {noon(2025, 2, 4), 12}}, 20,
     0.005 * 365.25, Forecast::Date, QDate(2028, 12, 5), FleetStatus::Ok, 60},
    {"two readings", {{noon(2024, 1, 1), 10}, {noon(2025, 1, 1), 30}}, 40, std::nullopt, Forecast::None, {},
     FleetStatus::Ok, 75},
    {"span of 179 days", {{noon(2024, 7, 6), 10}, {noon(2024, 10, 1), 20}, {noon(2025, 1, 1), 30}}, 40,
     std::nullopt, Forecast::None, {}, FleetStatus::Ok, 75},
    // 180 days, exactly on a line: 20 µA in 180 days.
    {"span of 180 days", {{noon(2024, 7, 5), 10}, {noon(2024, 10, 3), 20}, {noon(2025, 1, 1), 30}}, 1000,
     20.0 / 180 * 365.25, Forecast::Beyond, {}, FleetStatus::Ok, 3},
    {"exactly at the maximum", {{noon(2024, 1, 1), 50}, {noon(2024, 7, 2), 45}, {noon(2025, 1, 1), 40}}, 40,
     -10 * 365.25 / 366, Forecast::Reached, {}, FleetStatus::Replace, 100},
    {"no maximum known", {{noon(2024, 1, 1), 10}, {noon(2024, 7, 2), 20}, {noon(2025, 1, 1), 30}}, 0,
     20 * 365.25 / 366, Forecast::None, {}, FleetStatus::Ok, std::nullopt},
    {"falling", {{noon(2024, 1, 1), 30}, {noon(2024, 7, 2), 20}, {noon(2025, 1, 1), 10}}, 40,
     -20 * 365.25 / 366, Forecast::None, {}, FleetStatus::Ok, 25},
    // Only the 3 years before the last reading count: the reading of 2022-01-01 12:00 is in, the
    // one a day earlier (far off the line) is not. Days 0, 548, 1096 with 10, 13, 16 µA.
    {"trend window", {{noon(2021, 12, 31), 500}, {noon(2022, 1, 1), 10}, {noon(2023, 7, 3), 13}, {noon(2025, 1, 1), 16}},
     1000, 6.0 / 1096 * 365.25, Forecast::Beyond, {}, FleetStatus::Ok, 1.6},
};

// Ids start at 10300001 in case order, and the second loop restarts at the same base so ++id pairs
// each case with its own sensor; the case name as station gives each sensor its own STAPOSPHA.
TEST_F(FleetTest, TrendForecastAndStatusOfOneSensor) {
    std::int64_t id = 10300000;
    for (const TrendCase& c : kTrendCases) {
        addSensor(++id, QString::fromLatin1(c.name));
        for (const auto& [when, stdCond] : c.readings) addResistive(id, when, stdCond, stdCond, c.recommended);
    }
    const auto rows = evaluate();
    id = 10300000;
    for (const TrendCase& c : kTrendCases) {
        SCOPED_TRACE(c.name);
        const FleetRow& r = row(rows, ++id);
        EXPECT_EQ(r.lastDate, c.readings.back().first.date());
        EXPECT_DOUBLE_EQ(r.stdCond, c.readings.back().second);
        // ASSERT ends this case before the slope is dereferenced when one side has none.
        ASSERT_EQ(r.slope.has_value(), c.slope.has_value());
        if (c.slope) {
            EXPECT_NEAR(*r.slope, *c.slope, 1e-9);
        }
        EXPECT_EQ(r.forecast, c.forecast);
        // The forecast date is only compared for a Date forecast; Beyond, Reached and None carry
        // no date to check.
        if (c.forecast == Forecast::Date) {
            EXPECT_EQ(r.forecastDate, c.forecastDate);
        }
        EXPECT_EQ(r.status, c.status);
        ASSERT_EQ(r.percent.has_value(), c.percent.has_value());
        if (c.percent) {
            EXPECT_NEAR(*r.percent, *c.percent, 1e-9);
        }
    }
}

// The sensor is updated at 2024-06-01 noon; only the readings of 2024-09-01 and 2025-01-01 fall
// after that time and on or before as-of.
TEST_F(FleetTest, ReadingsBeforeUpdatedOrAfterAsOfAreLeftOut) {
    const QDateTime updated = noon(2024, 6, 1);
    addSensor(10300001, QStringLiteral("Ashford"), QStringLiteral("T1"), QStringLiteral("R"), updated);
    addResistive(10300001, noon(2024, 1, 1), 5, 5, 40);   // before UPDATED
    addResistive(10300001, updated, 6, 6, 40);            // at UPDATED: not shown either
    addResistive(10300001, noon(2024, 9, 1), 20, 20, 40);
    addResistive(10300001, noon(2025, 1, 1), 30, 30, 40);
    addResistive(10300001, QDateTime(kAsOf.addDays(1), QTime(0, 0)), 45, 45, 40);  // after as-of
    addTotal(10300001, noon(2024, 1, 1), 1.0);
    addTotal(10300001, noon(2024, 9, 1), 2.0);
    addTotal(10300001, QDateTime(kAsOf, QTime(23, 59, 59)), 2.5);

    const FleetRow r = evaluate().at(0);
    EXPECT_EQ(r.lastDate, QDate(2025, 1, 1));
    EXPECT_FALSE(r.slope);  // two readings shown
    EXPECT_EQ(r.forecast, Forecast::None);
    // The change runs from the first total shown to the last: (2.5 - 2.0) / 2.0 * 100 = 25; the
    // 1.0 of 2024-01-01 lies before UPDATED.
    ASSERT_TRUE(r.totCurrent && r.totChange);
    EXPECT_DOUBLE_EQ(*r.totCurrent, 2.5);
    EXPECT_DOUBLE_EQ(*r.totChange, 25.0);  // against 2.0, the first total shown
    EXPECT_EQ(r.lastVisitDays, 0);         // the total reading of as-of's last second
}

// The three T1 readings are at 8:00, 12:00 and 17:30, so phases are grouped by date, not by time.
// Each ratio is the sensor's value over the median of its group, e.g. 20 / 12 is about 1.67 and
// gives Watch.
TEST_F(FleetTest, PhasesAreComparedOnlyWhenThreeWereReadOnTheSameDay) {
    // Position T1: three phases on one day, 10, 12 and 20 µA: median 12.
    addSensor(10300011, QStringLiteral("Ashford"), QStringLiteral("T1"), QStringLiteral("R"));
    addSensor(10300012, QStringLiteral("Ashford"), QStringLiteral("T1"), QStringLiteral("S"));
    addSensor(10300013, QStringLiteral("Ashford"), QStringLiteral("T1"), QStringLiteral("T"));
    addResistive(10300011, noon(2025, 5, 1), 10, 10, 100);
    addResistive(10300012, QDateTime(QDate(2025, 5, 1), QTime(8, 0)), 12, 12, 100);
    addResistive(10300013, QDateTime(QDate(2025, 5, 1), QTime(17, 30)), 20, 20, 100);
    // Position T2: two phases that day, the third a day later.
    addSensor(10300021, QStringLiteral("Ashford"), QStringLiteral("T2"), QStringLiteral("R"));
    addSensor(10300022, QStringLiteral("Ashford"), QStringLiteral("T2"), QStringLiteral("S"));
    addSensor(10300023, QStringLiteral("Ashford"), QStringLiteral("T2"), QStringLiteral("T"));
    addResistive(10300021, noon(2025, 5, 1), 10, 10, 100);
    addResistive(10300022, noon(2025, 5, 1), 40, 40, 100);
    // On 2025-05-01 only two T2 phases were read, so no T2 sensor gets a ratio.
    addResistive(10300023, noon(2025, 5, 2), 10, 10, 100);
    // Position T3: four phases, 10, 20, 30, 100 µA: median 25.
    const std::pair<std::int64_t, double> t3[] = {{10300031, 10}, {10300032, 20}, {10300033, 30}, {10300034, 100}};
    for (const auto& [id, value] : t3) {
        // The phase is the id's last digit, 1 to 4, giving four distinct phases. With four values
        // the median is (20 + 30) / 2 = 25, so 10 gives 0.4 and 100 gives 4.0.
        addSensor(id, QStringLiteral("Ashford"), QStringLiteral("T3"), QString::number(id % 10));
        addResistive(id, noon(2025, 5, 1), value, value, 1000);
    }
    // Same position name at another station: not compared with Ashford's T2.
    addSensor(10300041, QStringLiteral("Bexley"), QStringLiteral("T2"), QStringLiteral("R"));
    addResistive(10300041, noon(2025, 5, 1), 10, 10, 100);

    const auto rows = evaluate();
    const struct {
        std::int64_t id;
        std::optional<double> ratio;
        FleetStatus status;
    } expected[] = {
        {10300011, 10.0 / 12, FleetStatus::Ok},   {10300012, 1.0, FleetStatus::Ok},
        {10300013, 20.0 / 12, FleetStatus::Watch}, {10300021, std::nullopt, FleetStatus::Ok},
        {10300022, std::nullopt, FleetStatus::Ok}, {10300023, std::nullopt, FleetStatus::Ok},
        {10300031, 0.4, FleetStatus::Ok},          {10300032, 0.8, FleetStatus::Ok},
        {10300033, 1.2, FleetStatus::Ok},          {10300034, 4.0, FleetStatus::Watch},
        {10300041, std::nullopt, FleetStatus::Ok},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        const FleetRow& r = row(rows, e.id);
        ASSERT_EQ(r.phaseRatio.has_value(), e.ratio.has_value());
        if (e.ratio) {
            EXPECT_NEAR(*r.phaseRatio, *e.ratio, 1e-12);
        }
        EXPECT_EQ(r.status, e.status);
    }
}

// The window runs back 365 days from as-of: 2024-06-01 23:59:59 is out and 2024-06-02 00:00 is in.
// The last second of as-of counts, and the first second of the next day does not.
TEST_F(FleetTest, SurgesCountOverTheLast365DaysUpToAsOf) {
    addSensor(10300001, QStringLiteral("Ashford"), QStringLiteral("T1"), QStringLiteral("R"), noon(2024, 6, 10));
    addSurge(10300001, QDateTime(QDate(2024, 6, 1), QTime(23, 59, 59)), 10000, 1);  // 365 days before
    addSurge(10300001, QDateTime(QDate(2024, 6, 2), QTime(0, 0)), 1000, 2);        // 364 days: in
    addSurge(10300001, noon(2024, 6, 5), 10000, 3);                                // before UPDATED
    addSurge(10300001, noon(2024, 12, 24), 100, 4);
    addSurge(10300001, noon(2025, 1, 5), 5000, 5);
    addSurge(10300001, QDateTime(kAsOf, QTime(23, 59, 59)), 10, 6);                // in
    addSurge(10300001, QDateTime(kAsOf.addDays(1), QTime(0, 0)), 10000, 7);        // after as-of
    addSensor(10300002, QStringLiteral("Ashford"), QStringLiteral("T1"), QStringLiteral("S"));
    addSurge(10300002, QDateTime(QDate(2024, 6, 1), QTime(23, 59, 59)), 5000, 1);
    addSurge(10300002, QDateTime(QDate(2024, 6, 2), QTime(0, 0)), 1000, 2);

    // UPDATED hides the surge of 2 June 2024 for the first sensor, not for the second.
    const auto rows = evaluate();
    // For the first sensor, updated 2024-06-10, the surges of 12-24 (100 A), 01-05 (5000 A) and
    // as-of (10 A) remain, so 3 in all, and only the 5000 A one is high.
    EXPECT_EQ(row(rows, 10300001).surges, 3);
    EXPECT_EQ(row(rows, 10300001).surgesHigh, 1);
    // The second sensor's 1000 A surge of 2 June counts as high, so 1000 A is inside the high
    // band.
    EXPECT_EQ(row(rows, 10300002).surges, 1);
    EXPECT_EQ(row(rows, 10300002).surgesHigh, 1);
    // Surges alone are no visit.
    EXPECT_EQ(row(rows, 10300001).status, FleetStatus::NoData);
}

// Days are counted between dates: a reading at 23:00 on as-of minus 400 days still counts 400. A
// total reading counts as a visit just as a resistive one does.
TEST_F(FleetTest, AVisitMoreThan400DaysAgoIsOverdue) {
    const struct {
        std::int64_t id;
        int daysAgo;
        bool total;
        FleetStatus status;
    } cases[] = {
        {10300001, 400, false, FleetStatus::Ok},
        {10300002, 401, false, FleetStatus::Watch},
        {10300003, 401, true, FleetStatus::Watch},
        {10300004, 400, true, FleetStatus::Ok},
    };
    for (const auto& c : cases) {
        addSensor(c.id, QStringLiteral("S%1").arg(c.id));
        const QDateTime when(kAsOf.addDays(-c.daysAgo), QTime(23, 0));
        if (c.total) addTotal(c.id, when, 1.5);
        else addResistive(c.id, when, 10, 10, 100);
    }
    // With no readings the sensor has no days since a visit and no data.
    addSensor(10300005, QStringLiteral("S5"));  // never read
    const auto rows = evaluate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(row(rows, c.id).lastVisitDays, c.daysAgo);
        EXPECT_EQ(row(rows, c.id).status, c.status);
    }
    EXPECT_EQ(row(rows, 10300005).status, FleetStatus::NoData);
    EXPECT_FALSE(row(rows, 10300005).lastVisitDays);

    // A utility that visits every two years sets its own limit.
    settings.overdueDays = 800;
    // 401 days is within the 800-day limit, so that sensor turns Ok.
    EXPECT_EQ(row(evaluate(), 10300002).status, FleetStatus::Ok);
}

// Replace comes first; then Watch by forecast, soonest first and no forecast after; then Ok, with
// a forecast before none; ties go by STAPOSPHA; sensors with no data come last.
TEST_F(FleetTest, RowsSortByStatusThenForecastThenStaPosPha) {
    // Three readings half a year apart, rising 5 µA each, ending at last; only recommended decides
    // how soon a sensor crosses.
    auto rising = [this](std::int64_t id, double recommended, double last) {
        addResistive(id, noon(2024, 1, 1), last - 10, last - 10, recommended);
        addResistive(id, noon(2024, 7, 1), last - 5, last - 5, recommended);
        addResistive(id, noon(2025, 1, 1), last, last, recommended);
    };
    addSensor(10300001, QStringLiteral("Zeal"));  // ok, no forecast
    addResistive(10300001, noon(2025, 1, 1), 10, 10, 100);
    addSensor(10300002, QStringLiteral("Arden"));  // ok, no forecast: before Zeal by STAPOSPHA
    addResistive(10300002, noon(2025, 1, 1), 10, 10, 100);
    addSensor(10300003, QStringLiteral("Crest"));  // ok, forecast far
    rising(10300003, 200, 20);
    addSensor(10300004, QStringLiteral("Brook"));  // watch, forecast soon
    rising(10300004, 45, 40);
    addSensor(10300005, QStringLiteral("Dale"));  // watch, forecast sooner
    rising(10300005, 42, 40);
    addSensor(10300006, QStringLiteral("Elm"));  // watch, overdue, no forecast
    // The only reading, 2023-01-01, is more than 400 days before kAsOf, so this sensor is overdue
    // and on watch without a forecast.
    addResistive(10300006, noon(2023, 1, 1), 10, 10, 100);
    addSensor(10300007, QStringLiteral("Fern"));  // replace
    // 110 µA is above the recommended 100, so this sensor gets Replace.
    addResistive(10300007, noon(2025, 1, 1), 110, 110, 100);
    addSensor(10300008, QStringLiteral("Glen"));  // no data

    std::vector<std::int64_t> order;
    for (const FleetRow& r : evaluate()) order.push_back(r.id);
    EXPECT_EQ(order, (std::vector<std::int64_t>{10300007, 10300005, 10300004, 10300006, 10300003, 10300002,
                                                10300001, 10300008}));
}

TEST_F(FleetTest, AStationChoosesItsSensors) {
    addSensor(10300001, QStringLiteral("Ashford"));
    addSensor(10300002, QStringLiteral("Bexley"));
    addResistive(10300002, noon(2025, 1, 1), 10, 10, 100);
    const auto rows = evaluate(QStringLiteral("Bexley"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, 10300002);
    EXPECT_EQ(rows[0].status, FleetStatus::Ok);
    EXPECT_EQ(evaluate().size(), 2u);
}

// Reads whose later queries bring a sensor registered after the list of sensors was read, as a
// sync landing between the queries can: its rows are passed over, the listed sensors judged.
class ReadsWithALateSensor : public db::FleetReads {
public:
    // Only 10500001 is listed; the other reads also bring 10500002, and totalEnds gives it first,
    // so rows cannot be matched by position.
    void sensors(const QString&, const std::function<void(const Sensor&)>& each) const override {
        each({10500001, QStringLiteral("AB"), QStringLiteral("T1"), QStringLiteral("R"), QStringLiteral("AB__T1__R__"), QStringLiteral("VX-12")});
    }
    void resistiveTrendWindows(const QString&, const QString&, int, const std::function<void(const ResistiveRow&)>& each) const override {
        each({10500001, QStringLiteral("2025-05-01 12:00:00"), 40.0, 100.0});
        each({10500002, QStringLiteral("2025-05-01 12:00:00"), 90.0, 100.0});
    }
    void totalEnds(const QString&, const QString&, const std::function<void(const TotalEnds&)>& each) const override {
        each({10500002, 0.5, QStringLiteral("2025-05-01 12:00:00"), 0.6});
        each({10500001, 0.5, QStringLiteral("2025-05-01 12:00:00"), 0.55});
    }
    void surgeCounts(const QString&, const QString&, const QString&, int, const std::function<void(const SurgeCount&)>& each) const override {
        each({10500002, 3, 1});
    }
};

// The late sensor gets no row. 10500001 keeps its own total of 0.55, not the 0.6 given just before
// it, and gets 0 surges because only the late sensor has a surge row.
TEST(FleetReadsTest, ASensorRegisteredBetweenTheReadsIsPassedOver) {
    const std::vector<FleetRow> rows = evaluateFleet(ReadsWithALateSensor(), kAsOf, FleetSettings{});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, 10500001);
    EXPECT_DOUBLE_EQ(*rows[0].totCurrent, 0.55);
    EXPECT_EQ(rows[0].surges, 0);
}

TEST(FleetSettings, ReadsThresholdsAndKeepsDefaultsForBadValues) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("user.conf"));
    {
        QSettings s(file, QSettings::IniFormat);
        s.setValue(QStringLiteral("Fleet/WatchYears"), 3);
        s.setValue(QStringLiteral("Fleet/PhaseRatio"), QStringLiteral("1.25"));
        s.setValue(QStringLiteral("Fleet/OverdueDays"), 0);
        s.setValue(QStringLiteral("Fleet/TrendYears"), QStringLiteral("five"));
    }
    ProgramSettings program(std::make_unique<QSettings>(file, QSettings::IniFormat), QString());
    const FleetSettings s = FleetSettings::from(program);
    // WatchYears and the text "1.25" are taken. An OverdueDays of 0 and the non-number "five" fall
    // back to 400 and 3, and the unset horizon stays 20.
    EXPECT_EQ(s.watchYears, 3);
    EXPECT_DOUBLE_EQ(s.phaseRatio, 1.25);
    EXPECT_EQ(s.overdueDays, 400);
    EXPECT_EQ(s.trendYears, 3);
    EXPECT_EQ(s.horizonYears, 20);
}

TEST_F(FleetTest, CellsShowDatesAndNumbersWithADecimalPoint) {
    addSensor(10300001, QStringLiteral("Ashford"));
    addResistive(10300001, noon(2023, 1, 1), 40, 40, 100);
    addResistive(10300001, noon(2024, 1, 1), 50.95, 50.95, 100);
    addResistive(10300001, noon(2025, 1, 1), 61.93, 61.93, 100);
    addTotal(10300001, noon(2023, 1, 1), 0.8);
    addTotal(10300001, noon(2025, 1, 1), 1.0);
    addSurge(10300001, noon(2025, 2, 1), 5000, 1);
    addSensor(10300002, QStringLiteral("Bexley"));
    addResistive(10300002, noon(2024, 9, 1), 10, 10, 100);
    addResistive(10300002, noon(2025, 1, 1), 10.1, 10.1, 100);
    addResistive(10300002, noon(2025, 5, 1), 10.2, 10.2, 100);
    const auto rows = evaluate();
    // 61.93 / 100 shows as 61.9, the totals 0.8 to 1.0 show as 25.0, and the surge of 2025-02-01
    // at 5000 A counts once in each surge column. 2025-01-01 to 2025-06-01 is 151 days since the
    // visit.
    EXPECT_EQ(fleetCells(row(rows, 10300001), settings).join(QLatin1Char('|')),
              "Ash_T1__R__|10300001|Ashford|T1|R|VX-24|ok|2025-01-01|61.9|100.0|61.9|10.96|2028-06-23||1.00|25.0|1|1|151");
    // 10.0 to 10.2 µA over 242 days rises far too slowly to reach 100 µA within the 20-year
    // horizon.
    EXPECT_EQ(fleetCell(row(rows, 10300002), FleetColumn::Forecast, settings), "over 20 years");
    // The header has one title per column.
    EXPECT_EQ(fleetHeader().size(), kFleetColumnCount);
}

}  // namespace
}  // namespace varnek::analysis::testing
