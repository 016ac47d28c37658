/*
 * Runs the history command-line command against the fixture's database and checks its text output
 * and return codes. run() attaches fresh string-backed output and error streams to a CommandEnv
 * whose data paths point at the temporary directory. It then calls historyCommand and flushes both
 * streams so the caller can read out and err. SetUp adds one arrester with three resistive
 * readings, one of them exactly at UPDATED, and one total reading, so every test sees which rows
 * survive the after-UPDATED filter.
 */
#include "AnalysisFixture.h"

#include "Cli.h"

namespace varnek::cli {
int historyCommand(CommandEnv& env);
}

namespace varnek::analysis::testing {
namespace {

class HistoryCommand : public AnalysisTest {
protected:
    QString out;
    QString err;

    int run(const QStringList& args) {
        out.clear();
        err.clear();
        QTextStream o(&out);
        QTextStream e(&err);
        cli::CommandEnv env{DataPaths::forDataDir(dir.path(), dir.path()), args, o, e};
        const int rc = cli::historyCommand(env);
        // QTextStream buffers its writes, so without these flushes out and err could still be
        // empty when the assertions read them.
        o.flush();
        e.flush();
        return rc;
    }

    void SetUp() override {
        addArrester(arrester(10200001));
        // The note holds a comma and quotes. In the CSV each quote is doubled and the whole field
        // is wrapped in quotes, as the first test expects.
        addResistive(10200001, at(3), 12.5, 25, 50, QStringLiteral("b, \"quoted\""));
        // Added after the later reading, so the oldest-first order in the output must come from
        // sorting and not from the order of insertion.
        addResistive(10200001, at(2), 1.25, 2.5, 50, QStringLiteral("a"));
        addResistive(10200001, kUpdated, 9, 9, 50);  // at UPDATED: not shown
        addTotal(10200001, at(2), 0.75);
    }
};

TEST_F(HistoryCommand, CsvListsTheShownResistiveHistoryOldestFirst) {
    ASSERT_EQ(run({"10200001", "--resistive", "--csv"}), cli::kOk) << err.toStdString();
    EXPECT_EQ(out,
              "Arrester,MyDate,Temp,Voltage,ResCurrent,StdCond,Recommended,Note\n"
              "10200001,2024-05-02 09:00:00,21,130,1.25,2.5,50,a\n"
              "10200001,2024-05-03 09:00:00,21,130,12.5,25,50,\"b, \"\"quoted\"\"\"\n");
}

TEST_F(HistoryCommand, AlignedTotalHistoryByDefault) {
    ASSERT_EQ(run({"10200001"}), cli::kOk);
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Arrester  MyDate               Temp  TotCurrent  Note");
    EXPECT_EQ(lines[1], "10200001  2024-05-02 09:00:00  19    0.75");
    // The summary counts only the one shown total reading and names the UPDATED time it filters
    // after.
    EXPECT_EQ(lines[2], "1 reading(s) after 2024-05-01 12:00:00");
}

TEST_F(HistoryCommand, RefusesUnknownSensorsAndBadArguments) {
    EXPECT_EQ(run({"10299999"}), cli::kFailed);
    EXPECT_TRUE(err.contains("no sensor 10299999"));
    EXPECT_EQ(run({}), cli::kUsage);
    EXPECT_EQ(run({"10200001", "--bogus"}), cli::kUsage);
    EXPECT_EQ(run({"abc"}), cli::kUsage);
}

}  // namespace
}  // namespace varnek::analysis::testing
