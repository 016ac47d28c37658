// varnek-cli receive: the same dialogue without windows, against the simulator.

#include "SimHarness.h"

#include "Cli.h"

#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace varnek::cli {
// The command is declared here so the test can call it directly with its own environment and
// streams.
int receiveCommand(CommandEnv& env);
}

namespace varnek::test {
namespace {

using ::testing::HasSubstr;

// The command reads the program settings; keep the user's own store out of it.
class IsolatedSettings : public ApplicationEnvironment {
public:
    void SetUp() override {
        // The variable must be set before the base SetUp runs, so that whatever it creates already
        // reads its settings from the temporary directory.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        ApplicationEnvironment::SetUp();
    }

private:
    // The temporary directory and its settings are removed when the environment is destroyed.
    QTemporaryDir config_;
};

// gtest owns the environment from here on. Registering it at static initialisation puts it in
// place before any test runs.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new IsolatedSettings);

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
    // Empty parts are skipped, so a trailing newline on the output yields no empty last line.
    QStringList lines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

class ReceiveCli : public ::testing::Test {
protected:
    void SetUp() override {
        // The command finds the manufacturer file under manufacturerdb in the data directory, so
        // it is copied in before the command runs.
        ASSERT_TRUE(QDir(dataDir.path()).mkpath(QStringLiteral("manufacturerdb")));
        ASSERT_TRUE(QFile::copy(kManufacturerFile, dataDir.filePath(QStringLiteral("manufacturerdb/ozrdata.DB"))));
        // The test opens its own handle on the same lcmdata file. It uses it to register the
        // scenario sensors before the command runs and to count rows after.
        database = db::Database::open(dataDir.filePath(QStringLiteral("lcmdata")));
        registerScenarioSensors(*database);
    }

    CliRun run(const QStringList& args) {
        CliRun r;
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        // Paths come from the temporary data directory, so nothing outside it is read or written
        // apart from the build directory's files.
        cli::CommandEnv env{DataPaths::forDataDir(dataDir.path(), QStringLiteral(VARNEK_BUILD_DIR)), args, out, err};
        r.exitCode = cli::receiveCommand(env);
        // The QTextStreams buffer their output, so they are flushed before the strings are
        // returned.
        out.flush();
        err.flush();
        return r;
    }

    QTemporaryDir dataDir;
    std::unique_ptr<db::Database> database;
};

QString scenario(const char* name) { return kScenarioDir + QLatin1Char('/') + QLatin1String(name); }

TEST_F(ReceiveCli, PrintsOneLinePerSensorAndSavesWithTheNote) {
    SimProcess sim({QStringLiteral("--scenario"), scenario("three-sensors.json")});
    // An empty device path means the simulator never offered a port, and every check below would
    // be meaningless.
    ASSERT_FALSE(sim.devicePath().isEmpty());

    const CliRun r = run({QStringLiteral("--port"), sim.devicePath(), QStringLiteral("--save"), QStringLiteral("--note"),
                          QStringLiteral("by the command line")});
    EXPECT_EQ(r.exitCode, cli::kOk) << r.err.toStdString();
    EXPECT_EQ(r.lines(), QStringList({QStringLiteral("AB__T1__R__\tOK\tOK\tNONE\t10500001\t1"),
                                      QStringLiteral("AB__T1__S__\tOK\tOK\tOK\t10500002\t2"),
                                      QStringLiteral("Osl_L12_T__\tCURRENT HIGH\tTEMPERATURE LOW\tOK\t10500003\t3")}));
    // With --save, the save confirmation is answered Yes by the command itself and reported on the
    // error stream.
    EXPECT_EQ(r.err, QStringLiteral("varnek-cli: receive: confirmation: Do you want to save the measured arrester? [Yes]\n"));
    // Only two of the three rows are kept. The third row's status words are not OK, and a reading
    // is only evaluated on status 0.
    EXPECT_EQ(database->count(db::Table::LCData), 2);
    EXPECT_EQ(database->count(db::Table::TotalLeakage), 2);
    EXPECT_EQ(database->count(db::Table::Surge2), 11);
    db::Statement q = database->prepare(QStringLiteral("SELECT DISTINCT Note FROM TOTALLEAKAGE"));
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(0), QStringLiteral("by the command line"));
    // What was not saved went with the session.
    EXPECT_EQ(database->count(db::Table::Surge2Temp), 0);
}

TEST_F(ReceiveCli, WithoutSaveNothingIsKept) {
    SimProcess sim({QStringLiteral("--scenario"), scenario("three-sensors.json")});
    // Without --save, no confirmation is printed and neither the lasting nor the temporary tables
    // keep anything.
    const CliRun r = run({QStringLiteral("--port"), sim.devicePath()});
    EXPECT_EQ(r.exitCode, cli::kOk);
    EXPECT_EQ(r.lines().size(), 3);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(database->count(db::Table::LCData), 0);
    EXPECT_EQ(database->count(db::Table::LCDataTemp), 0);
}

TEST_F(ReceiveCli, AbsentTransceiverFails) {
    // The port does not exist, so the command fails before the dialogue prints any row.
    const CliRun r = run({QStringLiteral("--port"), QStringLiteral("/dev/varnek-no-such-adapter"), QStringLiteral("--save")});
    EXPECT_EQ(r.exitCode, cli::kFailed);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err, QStringLiteral("varnek-cli: receive: warning: No VARNEK-II transceiver present\n"));
}

TEST_F(ReceiveCli, SilentTransceiverFailsAndSavesNothing) {
    // The scenario stops answering partway through. The second row is left with only its resistive
    // word, and the third row never comes.
    SimProcess sim({QStringLiteral("--scenario"), scenario("three-sensors.json"), QStringLiteral("--silence-after"),
                    QStringLiteral("5")});
    const CliRun r = run({QStringLiteral("--port"), sim.devicePath(), QStringLiteral("--save")});
    EXPECT_EQ(r.exitCode, cli::kFailed);
    EXPECT_EQ(r.lines(), QStringList({QStringLiteral("AB__T1__R__\tOK\tOK\tNONE\t10500001\t1"),
                                      QStringLiteral("AB__T1__S__\tOK\t\t\t10500002\t2")}));
    EXPECT_THAT(r.err.toStdString(), HasSubstr("varnek-cli: receive: warning: No VARNEK-II transceiver present"));
    // Even with --save, a silent transceiver keeps nothing.
    EXPECT_EQ(database->count(db::Table::LCData), 0);
}

TEST_F(ReceiveCli, QuestionsAreAnsweredFromTheOptions) {
    const struct {
        bool pcTime;
        const char* firstResistive;
        const char* timestampAnswer;
        int totalsSaved;  // so far, in the one database of the test
    } cases[] = {{false, "ERROR", "[No]", 1}, {true, "OK", "[Yes]", 2}};
    for (const auto& c : cases) {
        SimProcess sim({QStringLiteral("--scenario"), scenario("questions.json")});
        QStringList args{QStringLiteral("--port"), sim.devicePath(), QStringLiteral("--save")};
        if (c.pcTime) args << QStringLiteral("--pc-time-on-bad-timestamp");
        // Taken a second before the run. In the pc-time case, the stored MyDate must not be
        // earlier than this.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const CliRun r = run(args);
        // Tags failures with the case's pcTime flag.
        SCOPED_TRACE(c.pcTime);
        EXPECT_EQ(r.exitCode, cli::kOk);
        const QStringList lines = r.lines();
        ASSERT_EQ(lines.size(), 3);
        // Columns 1 and 2 are the resistive and total words. Without --pc-time-on-bad-timestamp
        // the timestamp question is answered No and the first row shows ERROR. With the option it
        // is answered Yes and shows OK.
        EXPECT_EQ(lines[0].section(QLatin1Char('\t'), 1, 2), QStringLiteral("%1\t%1").arg(QLatin1String(c.firstResistive)));
        // A voltage out of range is confirmed, which gives the reading up.
        EXPECT_EQ(lines[1].section(QLatin1Char('\t'), 1, 1), QStringLiteral("ERROR"));
        // A serial number that is no number spoils its own row only, and the others are saved.
        EXPECT_EQ(lines[2], QStringLiteral("NOT RECOGNIZED\tERROR\tERROR\tERROR\t105X0009\t3"));
        EXPECT_EQ(database->count(db::Table::TotalLeakage), c.totalsSaved);
        EXPECT_THAT(r.err.toStdString(),
                    HasSubstr("varnek-cli: receive: error: Resistive leakage measurement: Erraneous timestamp. Do you want to use computer "
                              "time instead? " + std::string(c.timestampAnswer)));
        EXPECT_THAT(r.err.toStdString(), HasSubstr("varnek-cli: receive: error: System voltage out of range.\n"));
        if (c.pcTime) {
            // Only in the pc-time case is the reading saved with the computer's clock, so its date
            // cannot be older than the run.
            db::Statement q = database->prepare(QStringLiteral("SELECT MyDate FROM LCDATA WHERE Arrester = 10500001"));
            ASSERT_TRUE(q.step());
            EXPECT_GE(q.dateTime(0), before);
        }
    }
}

TEST_F(ReceiveCli, NoteLongerThanTwentyCharactersIsRefused) {
    // Twenty-one characters is one over the limit. The command refuses with a usage code before
    // touching any port.
    const CliRun r = run({QStringLiteral("--note"), QStringLiteral("123456789012345678901")});
    EXPECT_EQ(r.exitCode, cli::kUsage);
}

}  // namespace
}  // namespace varnek::test
