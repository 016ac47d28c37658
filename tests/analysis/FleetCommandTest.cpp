/*
 * Runs the fleet command-line command on the fixture's database and checks its exit codes, its CSV
 * text and its summary line. run() clears both buffers and points a CommandEnv at the temporary
 * directory. It then calls fleetCommand and flushes the streams, so that out and err hold all that
 * was written. SetUp registers one sensor with rising resistive readings, two totals and a surge,
 * and a second sensor with no readings at all. Each test therefore sees one judged sensor and one
 * with no data.
 */
#include "AnalysisFixture.h"

#include "Cli.h"

#include "db/StaPosPha.h"

namespace varnek::analysis::testing {
namespace {

class FleetCommand : public AnalysisTest {
protected:
    QString out;
    QString err;

    int run(const QStringList& args) {
        out.clear();
        err.clear();
        QTextStream o(&out);
        QTextStream e(&err);
        cli::CommandEnv env{DataPaths::forDataDir(dir.path(), dir.path()), args, o, e};
        const int rc = cli::fleetCommand(env);
        // QTextStream buffers its writes; without these flushes out or err could miss the last
        // text.
        o.flush();
        e.flush();
        return rc;
    }

    void add(std::int64_t id, const QString& station, const QString& phase) const {
        db::ArresterRecord r = arrester(id, station, QStringLiteral("T1"), phase);
        // arrester() leaves STAPOSPHA unset in the shown code, so it is composed here; it fills
        // the first CSV column.
        r.staPosPha = db::composeStaPosPha(station, QStringLiteral("T1"), phase);
        addArrester(r);
    }

    void SetUp() override {
        // Rising by 0.03 µA a day towards 50 µA: reaches it 333 1/3 days after 2024-06-01 12:00.
        add(10200001, QStringLiteral("Oslo, North"), QStringLiteral("R"));
        // 40 to 45.49 µA over the 183 days to 2024-12-01 is about 0.03 µA a day, 10.96 µA a year.
        // The 10 µA left to 50 take 333 1/3 days from 2024-06-01 noon, which lands on 2025-04-30.
        addResistive(10200001, QDateTime(QDate(2024, 6, 1), QTime(12, 0)), 40, 40, 50);
        addResistive(10200001, QDateTime(QDate(2024, 9, 1), QTime(12, 0)), 42.76, 42.76, 50);
        addResistive(10200001, QDateTime(QDate(2024, 12, 1), QTime(12, 0)), 45.49, 45.49, 50);
        addTotal(10200001, QDateTime(QDate(2024, 6, 1), QTime(12, 0)), 0.5);
        addTotal(10200001, QDateTime(QDate(2024, 12, 1), QTime(12, 0)), 0.6);
        addSurge(10200001, QDateTime(QDate(2024, 11, 2), QTime(15, 0)), 1000, 7);
        add(10200002, QStringLiteral("Bergen"), QStringLiteral("S"));
    }
};

TEST_F(FleetCommand, CsvHasAHeaderRowAndTheSortedRows) {
    // Worked row for 10200001: 45.49 / 50 gives 91.0 %, totals 0.5 to 0.6 give 20.0 %, and
    // 2024-12-01 to 2025-01-01 is 31 days since the visit.
    ASSERT_EQ(run({"--csv", "--as-of", "2025-01-01"}), cli::kOk) << err.toStdString();
    EXPECT_EQ(out,
              "STAPOSPHA,Sensor,Station,Position,Phase,Type,Status,Last reading,StdCond (µA),Recommended (µA),"
              "Percent (%),Trend (µA/year),Forecast,Phase ratio,Total current (mA),Total change (%),"
              "Surges 365 days,Surges >= 1000 A,Days since visit\n"
              "Osl_T1__R__,10200001,\"Oslo, North\",T1,R,VX-24,watch,2024-12-01,45.5,50.0,91.0,10.96,2025-04-30,,"
              "0.60,20.0,1,1,31\n"
              "Ber_T1__S__,10200002,Bergen,T1,S,VX-24,no data,,,,,,,,,,0,0,\n");
}

TEST_F(FleetCommand, AsOfAndStationChooseWhatIsJudged) {
    // A year after the surge it no longer counts.
    ASSERT_EQ(run({"--station", "Oslo, North", "--as-of", "2025-11-02", "--csv"}), cli::kOk);
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The surge of 2024-11-02 15:00 is more than 365 days before 2025-11-02, so both surge counts
    // are 0, and the last visit of 2024-12-01 lies 336 days back.
    EXPECT_TRUE(lines[1].endsWith(",0,0,336")) << lines[1].toStdString();
    // Before the first reading the sensor has no data.
    ASSERT_EQ(run({"--as-of", "2024-05-31"}), cli::kOk);
    EXPECT_TRUE(out.endsWith("2 sensor(s) as of 2024-05-31, 2 no data\n")) << out.toStdString();
}

TEST_F(FleetCommand, RefusesBadArgumentsAndUnknownStations) {
    // A month of 13, a dotted date and a missing value each count as usage errors, not failures.
    EXPECT_EQ(run({"--as-of", "2025-13-01"}), cli::kUsage);
    EXPECT_EQ(run({"--as-of", "1.1.2025"}), cli::kUsage);
    EXPECT_EQ(run({"--as-of"}), cli::kUsage);
    EXPECT_EQ(run({"--bogus"}), cli::kUsage);
    EXPECT_EQ(run({"--station", "Nowhere"}), cli::kFailed);
    EXPECT_TRUE(err.contains("no sensor at station Nowhere"));
}

}  // namespace
}  // namespace varnek::analysis::testing
