/*
 * Runs the command-line front end in process through cli::runCli with string-backed streams, so
 * each test reads the exit code, standard output and standard error as text without starting a
 * process. The tests cover the CSV sensor listing, the number format, aligned tables, help and
 * version text, and the exit codes 0, 1 and 2. Each test works on a fresh temporary data
 * directory.
 */
#include "SensorRecord.h"
#include "Cli.h"
#include "TextTable.h"

#include "db/ArresterTable.h"
#include "db/Database.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace varnek;

namespace {

// What one in-process run gave back: its exit status and both streams as text.
struct CliRun {
    int code;
    QString out;
    QString err;
};

CliRun runCli(const QStringList& args, const QString& exeDir) {
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = cli::runCli(args, exeDir, o, e);
    // QTextStream buffers its writes, so both streams are flushed before the strings are copied
    // out; otherwise the last output could be missing.
    o.flush();
    e.flush();
    return {code, out, err};
}

TEST(Cli, SensorsListsEveryFieldAsCsv) {
    QTemporaryDir data;
    {
        // The database lives only inside this block, so it has gone out of scope before the CLI
        // opens the same directory.
        auto db = db::Database::open(data.filePath(QStringLiteral("lcmdata")));
        db::ArresterTable(*db).insert(varnek::test::SensorRecord(10500007)
                                          .at(QStringLiteral("North, yard"), QStringLiteral("T1"), QStringLiteral("S"))
                                          .ratedVoltage(120.5)
                                          .updated(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9))));
    }
    // The data directory also serves as the executable's directory.
    const CliRun run = runCli({"--data-dir", data.path(), "sensors", "--csv"}, data.path());
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("ID,STATION,POS,PHASE,STAPOSPHA,TYPE,MODE,FREQUENCY,SYSVOLTAGE,"
                                       "RATVOLTAGE,OPVOLTAGE,A_ID,UPDATED,MODEMNO"));
    // The station holds a comma, so it is quoted. STAPOSPHA shows composeStaPosPha's result for
    // North, yard / T1 / S. The rated voltage keeps its fraction, and the unset OPVOLTAGE, A_ID
    // and MODEMNO stay empty fields.
    EXPECT_EQ(lines[1], QStringLiteral("10500007,\"North, yard\",T1,S,Nor_T1__S__,VX-24,3,50,132,120.5,,,"
                                       "2026-05-06 07:08:09,"));
}

TEST(Cli, PlainNumbersAreTheShortGeneralForm) {
    const double values[] = {0, -0.0, 1, -1, 132, 120.5, 19.2, 0.1, 1e14, 999999999999999, 1e15, 1e16, -3e15,
                             123456789.125, 1e-7, 2.5e300};
    // plainNumber must equal Qt's 'g' form with 15 significant digits. 999999999999999 has an
    // exponent of 14 and stays whole. 1e15 reaches an exponent of 15 and turns into 1e+15. -0.0
    // and the very small and very large values are compared the same way.
    for (double v : values) EXPECT_EQ(cli::plainNumber(v), QString::number(v, 'g', 15)) << v;
    // Two results are spelled out, so the check does not rest only on QString::number agreeing
    // with itself.
    EXPECT_EQ(cli::plainNumber(132), QStringLiteral("132"));
    EXPECT_EQ(cli::plainNumber(1e16), QStringLiteral("1e+16"));
}

// Columns as wide as their widest cell, two spaces apart, each line without its outer white
// space: empty cells at either end, a cell wider than its header, text beyond Latin-1.
TEST(Cli, AlignedTablesPadEachColumnToItsWidestCell) {
    // The headers are given here; the rows are left empty and filled below.
    cli::TextTable table{{"ID", "STATION", "NOTE"}, {}};
    table.rows = {{"1", "AB", ""}, {"22", QStringLiteral("Ölbach-Süd"), "x"}, {"", "C", "long note"}};
    QString text;
    QTextStream out(&text);
    table.writeAligned(out);
    out.flush();
    // Widths come to ID 2, STATION 10 and NOTE 9. Ölbach-Süd counts as ten characters, not as its
    // UTF-8 bytes. The third row's empty ID would leave four leading spaces, which are trimmed, so
    // C starts its line. The first row's empty note drops its trailing spaces.
    EXPECT_EQ(text, QStringLiteral("ID  STATION     NOTE\n"
                                   "1   AB\n"
                                   "22  Ölbach-Süd  x\n"
                                   "C           long note\n"));
}

TEST(Cli, HelpAndVersionAreAnsweredOnStandardOutput) {
    QTemporaryDir data;
    // All three spellings of the help request must give the same answer.
    for (const char* asked : {"--help", "-h", "help"}) {
        const CliRun run = runCli({asked}, data.path());
        SCOPED_TRACE(asked);
        EXPECT_EQ(run.code, 0);
        EXPECT_TRUE(run.err.isEmpty());
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: varnek-cli [--data-dir DIR] COMMAND [ARGS]\n")));
        // Every description starts in one column, and a synopsis never runs into it.
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        const auto sensors = std::find_if(lines.begin(), lines.end(),
                                          [](const QString& l) { return l.startsWith(QStringLiteral("  sensors")); });
        ASSERT_NE(sensors, lines.end());
        const int column = sensors->indexOf(QStringLiteral("list the registered sensors"));
        // The description column of the sensors line must lie past the end of its synopsis, so the
        // two never touch.
        ASSERT_GT(column, QStringLiteral("  sensors [--csv]").size());
        // No help line may exceed 79 characters.
        for (const QString& l : lines) EXPECT_LE(l.size(), 79) << l.toStdString();
        const QString pad(column, QLatin1Char(' '));
        // leftJustified(column + 1) pads the option to the description column, counting the
        // leading newline as one character. The description must therefore start exactly in that
        // column.
        EXPECT_TRUE(run.out.contains(QStringLiteral("\n  --data-dir DIR").leftJustified(column + 1) + QStringLiteral("directory")));
        // A synopsis too long for the column stands on its own line, its description below.
        EXPECT_TRUE(run.out.contains(QStringLiteral("\n  setup [--port DEVICE] SERIAL...\n") + pad +
                                     QStringLiteral("send the setup list")));
    }
    const CliRun version = runCli({"--version"}, data.path());
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("varnek-cli (VARNEK II) ")));
    // Help asked for after a command gives the same text as the general help.
    EXPECT_EQ(runCli({"--data-dir", data.path(), "history", "--help"}, data.path()).out, runCli({"-h"}, data.path()).out);
}

TEST(Cli, ErrorsAndUsageHaveTheirExitCodes) {
    QTemporaryDir data;
    // A wrong command line: status 2 and one line naming the tool.
    const QStringList wrong[] = {{}, {"frobnicate"}, {"--bogus"}, {"--data-dir"}, {"--data-dir", data.path(), "sensors", "--bogus"},
                                 {"setup"}, {"export"}};
    // The cases are an empty command line, an unknown command, an unknown option, --data-dir
    // without its value, an unknown option after a command, and setup and export without their
    // arguments.
    for (const QStringList& args : wrong) {
        const CliRun run = runCli(args, data.path());
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("varnek-cli: "))) << run.err.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    }
    // A data directory that cannot hold a database: the work fails with one line on stderr.
    QFile blocker(data.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file given as --data-dir exists but is no directory. The work itself fails here, so
    // the status is 1, not the usage status 2.
    const CliRun failed = runCli({"--data-dir", data.filePath(QStringLiteral("file")), "sensors"}, data.path());
    EXPECT_EQ(failed.code, 1);
    EXPECT_TRUE(failed.err.startsWith(QStringLiteral("varnek-cli: ")));
    EXPECT_EQ(failed.err.count(QLatin1Char('\n')), 1);
}

}  // namespace
