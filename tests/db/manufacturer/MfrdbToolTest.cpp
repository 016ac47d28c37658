/*
 * Runs the varnek-mfrdb tool from the build tree as a child process and checks its dump, build and
 * adopt commands end to end. Each run gets a temporary HOME and XDG_CONFIG_HOME, and the tool's
 * exit code and both output streams are collected in a ToolRun. The tests check that dumping and
 * rebuilding round-trips exactly, that the password comes from the settings by default, and that
 * errors follow fixed rules. Usage errors exit with 2 and failures with 1, each with a single
 * stderr line. Adopt converts an earlier installation's Paradox tables and refuses other files.
 */
#include "ManufacturerFixtures.h"

#include "db/ManufacturerData.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace varnek::db;
using namespace varnek::db::testing;

namespace {

const QString kTool = QStringLiteral(VARNEK_BUILD_DIR "/varnek-mfrdb");
const QString kShippedDb = QStringLiteral(VARNEK_BUILD_DIR "/manufacturerdb/ozrdata.DB");
const QString kShippedConf = QStringLiteral(VARNEK_SOURCE_DIR "/resources/varnek.conf");

struct ToolRun {
    // Stays -1, with empty output, when the process does not finish within the timeout or does not
    // exit normally.
    int exitCode = -1;
    QString out;
    QString err;
};

class MfrdbToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keep the tool away from the real user's settings.
        env = QProcessEnvironment::systemEnvironment();
        // Pointing HOME and XDG_CONFIG_HOME into the temporary directory means the tool finds no
        // user settings from outside the test.
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    }

    ToolRun run(const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kTool, args);
        ToolRun r;
        // Waits up to 120 seconds for the tool. A timeout or a crash gives the default ToolRun,
        // which then fails any exit-code check.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) return r;
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QString writeText(const QString& name, const QByteArray& text) const {
        writeAll(path(name), text);
        return path(name);
    }

    QTemporaryDir dir;
    QProcessEnvironment env;
};

// One header line naming the standard columns, and rows of 30 numbers after a type.
QByteArray csv(const QList<QByteArray>& rows, const QStringList& columns = ManufacturerLayout::standardColumns()) {
    // Columns are joined with commas and no quoting. Each line ends with LF.
    QByteArray text = columns.join(QLatin1Char(',')).toUtf8() + '\n';
    for (const QByteArray& r : rows) text += r + '\n';
    return text;
}

// Fills the row up to total numbers with the position counting from 1, so numbers({"1", "one"})
// gives "1,one,3,4,...,30".
QByteArray numbers(const QList<QByteArray>& first, int total = 30) {
    QList<QByteArray> all = first;
    while (all.size() < total) all << QByteArray::number(all.size() + 1);
    return all.join(',');
}

}  // namespace

TEST_F(MfrdbToolTest, DumpOfTheShippedDataBuildsTheSameTableAgain) {
    const ToolRun first = run({QStringLiteral("dump"), QStringLiteral("--settings"), kShippedConf, kShippedDb});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // Nine lines are the header and the shipped table's eight rows.
    EXPECT_EQ(first.out.count(QLatin1Char('\n')), 9);
    EXPECT_TRUE(first.out.startsWith(ManufacturerLayout::standardColumns().join(QLatin1Char(',')) + QLatin1Char('\n')));

    const QString csvFile = writeText(QStringLiteral("dump.csv"), first.out.toUtf8());
    const QString rebuilt = path(QStringLiteral("rebuilt.DB"));
    const ToolRun build = run({QStringLiteral("build"), QStringLiteral("--kdf"), QStringLiteral("min"),
                           QStringLiteral("--password"), kTestPassword, csvFile, rebuilt});
    ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
    const ToolRun second = run({QStringLiteral("dump"), QStringLiteral("--password"), kTestPassword, rebuilt});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    // The rebuilt file was sealed with another password and another key cost, yet it must dump to
    // the same text.
    EXPECT_EQ(second.out, first.out);
}

TEST_F(MfrdbToolTest, NumbersAndQuotedTypesSurviveBuildAndDumpExactly) {
    const QByteArray rows[] = {
        "\"VX \"\"quoted\"\", 1\"," + numbers({"0.30000000000000004", "1e-300", "1.7976931348623157e+308", "-2.2250738585072014e-308", "5e-324"}),
        "VX-24," + numbers({"0.1", "123456789.12345679", "-2.5", "0", "3.141592653589793"}),
    };
    const QByteArray lf = csv({rows[0], rows[1]});
    // The build gets a byte-order mark and CR LF line ends. The dump must give back the plain LF
    // text without the mark.
    QByteArray crlf = "\xEF\xBB\xBF" + lf;  // a spreadsheet's export: byte-order mark, CR LF
    crlf.replace("\n", "\r\n");

    const QString db = path(QStringLiteral("t.DB"));
    const QStringList pass{QStringLiteral("--password"), kTestPassword};
    ASSERT_EQ(run(QStringList{QStringLiteral("build"), QStringLiteral("--kdf"), QStringLiteral("min")} + pass +
                  QStringList{writeText(QStringLiteral("t.csv"), crlf), db})
                  .exitCode,
              0);
    const ToolRun dumped = run(QStringList{QStringLiteral("dump")} + pass + QStringList{db});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err.toStdString();
    EXPECT_EQ(dumped.out.toUtf8(), lf);

    const auto data = ManufacturerData::open(db, kTestPassword);
    const auto row = data->findType(QStringLiteral("VX \"quoted\", 1"));
    ASSERT_TRUE(row.has_value());
    const double expected[] = {0.30000000000000004, 1e-300, 1.7976931348623157e+308, -2.2250738585072014e-308, 5e-324};
    for (int i = 0; i < 5; ++i) {
        const double got = row->number(i + 1);
        // memcmp compares bit patterns, so any rounding in build or read fails even where == might
        // hide it.
        EXPECT_EQ(std::memcmp(&got, &expected[i], sizeof got), 0) << "column " << i + 1;
    }
}

TEST_F(MfrdbToolTest, ThePasswordComesFromTheProgramSettingsByDefault) {
    // No --password, no --settings: the build tree's default settings beside the tool.
    const ToolRun r = run({QStringLiteral("dump"), kShippedDb});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 9);
}

TEST_F(MfrdbToolTest, WrongUsageExitsWithTwo) {
    const QString csvFile = writeText(QStringLiteral("u.csv"), csv({}));
    // The cases are: no arguments, an unknown command, build with one file, dump with none, an
    // extra argument, an unknown option, --kdf given to dump, an unknown key cost, and --password
    // together with --settings.
    const QStringList cases[] = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("build"), csvFile},
        {QStringLiteral("dump")},
        {QStringLiteral("dump"), kShippedDb, QStringLiteral("extra")},
        {QStringLiteral("--bogus"), QStringLiteral("dump"), kShippedDb},
        {QStringLiteral("dump"), QStringLiteral("--kdf"), QStringLiteral("min"), kShippedDb},
        {QStringLiteral("build"), QStringLiteral("--kdf"), QStringLiteral("extreme"), csvFile, path(QStringLiteral("o.DB"))},
        {QStringLiteral("--password"), QStringLiteral("x"), QStringLiteral("--settings"), kShippedConf,
         QStringLiteral("dump"), kShippedDb},
    };
    for (const QStringList& args : cases) {
        const ToolRun r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        // The only line on stderr begins with the tool's name and ends by pointing to --help.
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("varnek-mfrdb: "))) << r.err.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(QStringLiteral(" (see varnek-mfrdb --help)\n"))) << r.err.toStdString();
    }
}

TEST_F(MfrdbToolTest, FailuresExitWithOneAndOneLine) {
    const QString out = path(QStringLiteral("out.DB"));
    const QByteArray good = "VX-12," + numbers({});
    QStringList missingNamed = ManufacturerLayout::standardColumns();
    // Renames the column that holds "Ires 0.7 p.u.", so the error must name that column.
    missingNamed[13] = QStringLiteral("spare");
    const QString noPassword = writeText(QStringLiteral("empty.conf"), "[Manufacturer]\n");
    const QStringList pass{QStringLiteral("--password"), kTestPassword};

    const struct {
        const char* what;
        QStringList args;
        const char* says;
    } cases[] = {
        {"missing data file", QStringList{QStringLiteral("dump"), path(QStringLiteral("absent.DB"))} + pass, "does not exist"},
        {"wrong password", {QStringLiteral("dump"), QStringLiteral("--password"), QStringLiteral("wrong"), kShippedDb},
         "password is wrong"},
        {"missing csv", QStringList{QStringLiteral("build"), path(QStringLiteral("absent.csv")), out} + pass, "absent.csv"},
        {"text for a number",
         QStringList{QStringLiteral("build"), writeText("a.csv", csv({"VX-12," + numbers({"1", "one"})})), out} + pass,
         "\"one\" is not a number"},
        {"short row", QStringList{QStringLiteral("build"), writeText("b.csv", csv({good, "VX-24,1,2"})), out} + pass,
         "line 3"},
        {"repeated type", QStringList{QStringLiteral("build"), writeText("c.csv", csv({good, good})), out} + pass,
         "already present"},
        {"open quote", QStringList{QStringLiteral("build"), writeText("d.csv", csv({"\"VX-12," + numbers({})})), out} + pass,
         "not closed"},
        {"named column missing",
         QStringList{QStringLiteral("build"), writeText("e.csv", csv({good}, missingNamed)), out} + pass, "Ires 0.7 p.u."},
        {"settings file missing",
         {QStringLiteral("dump"), QStringLiteral("--settings"), path(QStringLiteral("absent.conf")), kShippedDb}, "absent.conf"},
        {"settings without password", {QStringLiteral("dump"), QStringLiteral("--settings"), noPassword, kShippedDb},
         "Manufacturer/Password"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.args);
        // Every failure gives exit code 1, a single stderr line holding the expected words, and
        // nothing on stdout.
        EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.what;
    }
    // None of the failing builds may leave an output file behind.
    EXPECT_FALSE(QFile::exists(out));
}

namespace {

// The manufacturer table of an earlier installation (Paradox), protected and not, as
// varnek-paradox-fixture wrote it.
const QString kLegacy = QStringLiteral(VARNEK_PARADOX_FIXTURES "/manufacturerdb/ozrdata.DB");
// The same table as kLegacy, written without protection.
const QString kLegacyOpen = QStringLiteral(VARNEK_PARADOX_FIXTURES "/manufacturerdb-open/ozrdata.DB");

TEST_F(MfrdbToolTest, AdoptSealsAnEarlierInstallationsTableProtectedOrNot) {
    QString dumps[2];
    const QString inputs[2] = {kLegacy, kLegacyOpen};
    // Each of the two earlier tables is adopted with the password "pw", reopened and dumped. Both
    // must give the same two rows and the same dump.
    for (int i = 0; i < 2; ++i) {
        const QString sealed = path(QStringLiteral("adopted%1.DB").arg(i));
        const ToolRun adopted = run({QStringLiteral("adopt"), QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--kdf"),
                                     QStringLiteral("min"), inputs[i], sealed});
        ASSERT_EQ(adopted.exitCode, 0) << adopted.err.toStdString();
        // A successful adopt writes nothing to stderr.
        EXPECT_TRUE(adopted.err.isEmpty());
        const auto data = ManufacturerData::open(sealed, QStringLiteral("pw"));
        ASSERT_EQ(data->rows().size(), 2u);
        EXPECT_EQ(data->rows()[1].type(), QStringLiteral("VX-120 R Ø"));
        EXPECT_DOUBLE_EQ(data->rows()[0].value(1).toDouble(), 1.01);
        dumps[i] = run({QStringLiteral("dump"), QStringLiteral("--password"), QStringLiteral("pw"), sealed}).out;
    }
    EXPECT_FALSE(dumps[0].isEmpty());
    EXPECT_EQ(dumps[0], dumps[1]);
}

TEST_F(MfrdbToolTest, AdoptRefusesWhatIsNotAManufacturerTable) {
    const struct {
        QString input;
        QString error;
    } cases[] = {
        {QStringLiteral(VARNEK_PARADOX_FIXTURES "/lcmdata/surge2.DB"), QStringLiteral("the manufacturer table has 4 columns; it needs at least 25")},
        {QStringLiteral(VARNEK_PARADOX_FIXTURES "/broken/truncated/LCData.DB"), QStringLiteral("LCData.DB is cut short")},
        {QStringLiteral(VARNEK_PARADOX_FIXTURES "/archives/legacy.zip"), QStringLiteral("legacy.zip is not a Paradox table")},
    };
    // Each refusal exits with 1 and a message naming the problem, and leaves no output file.
    for (const auto& c : cases) {
        const ToolRun r = run({QStringLiteral("adopt"), QStringLiteral("--password"), QStringLiteral("pw"), c.input, path(QStringLiteral("out.DB"))});
        EXPECT_EQ(r.exitCode, 1) << c.input.toStdString();
        EXPECT_TRUE(r.err.contains(c.error)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.DB"))));
    }
}

}  // namespace
