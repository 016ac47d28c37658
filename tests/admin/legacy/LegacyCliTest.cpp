// varnek-cli adopt, import and merge of an earlier installation, run as a user runs them.
#include "LegacyFixture.h"

#include <QCoreApplication>
#include <QProcess>

namespace varnek::legacy::testing {
namespace {

// QProcess wants an application; the tool reads the settings of the user, which the test keeps
// to itself.
class CliEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        qputenv("XDG_DATA_HOME", config_.path().toUtf8());
        static int argc = 1;
        static char name[] = "test_admin_legacy_cli";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    QTemporaryDir config_;
    std::unique_ptr<QCoreApplication> app_;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CliEnvironment);

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

class LegacyCliTest : public LegacyTest {
protected:
    // `now`, when valid, is the moment the tool takes for the PC's clock.
    CliRun cli(const QStringList& args, const QDateTime& now = {}) const {
        QProcess p;
        if (now.isValid()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("VARNEK_NOW"), now.toString(Qt::ISODate));
            p.setProcessEnvironment(environment);
        }
        p.start(QStringLiteral(VARNEK_BUILD_DIR "/varnek-cli"),
                QStringList{QStringLiteral("--data-dir"), QFileInfo(localDir).absolutePath()} + args);
        if (!p.waitForFinished(60000)) return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
};

TEST_F(LegacyCliTest, AdoptImportAndMergeAnEarlierInstallation) {
    const QDateTime adoptedAt(QDate(2026, 3, 2), QTime(9, 15, 0));
    const CliRun adopted = cli({QStringLiteral("adopt"), fixture(QStringLiteral("odd-lcmdata"))}, adoptedAt);
    EXPECT_EQ(adopted.code, 0) << adopted.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(localDir + QStringLiteral("/LCData.DB_260302_091500.BAK")));
    const QStringList lines = adopted.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), QStringLiteral("Taken over: 3 sensors, 6 resistive readings, 3 total leakage readings, 4 surges."));
    EXPECT_EQ(lines.value(1), QStringLiteral("3 readings or surges are of sensors that are not registered; they are shown once such a sensor is registered."));
    EXPECT_EQ(lines.value(2), QStringLiteral("Not taken over: 4 records."));
    EXPECT_EQ(lines.value(3), QStringLiteral("LCData.DB record 7: Measurements 396 bytes: not 400 bytes of waveform"));
    // The five replaced tables and the record of which maker data evaluated the readings.
    EXPECT_EQ(lines.filter(QStringLiteral("kept ")).size(), 6);
    EXPECT_EQ(rows(*local(), db::Table::LCData), rows(*reference(), db::Table::LCData));

    // A second, sound, copy of the same readings adds nothing; an import replaces the tables again.
    const CliRun merged = cli({QStringLiteral("merge"), fixture(QStringLiteral("archives/legacy.zip"))});
    EXPECT_EQ(merged.code, 0) << merged.err.toStdString();
    EXPECT_EQ(merged.out, QStringLiteral("added 0 surge(s), 0 resistive reading(s), 0 total leakage reading(s)\n"));
    // Backups are named to the second: the import's, a second later, may not meet the adopt's.
    const CliRun imported =
        cli({QStringLiteral("import"), fixture(QStringLiteral("archives/legacy.zip"))}, adoptedAt.addSecs(1));
    EXPECT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out.count(QStringLiteral("kept ")), 6);
}

TEST_F(LegacyCliTest, RefusalsGoToStandardErrorWithTheReason) {
    local();
    const auto before = fileHashes(localDir);
    const CliRun imported = cli({QStringLiteral("import"), fixture(QStringLiteral("archives/legacy-wrong-kind.zip"))});
    EXPECT_EQ(imported.code, 1);
    EXPECT_EQ(imported.err, QStringLiteral("varnek-cli: import: Import: Imported database erraneous, unable to import surge2.DB has "
                                           "the field Ampere as alpha; it must be a whole number (short or long integer).\n"));
    const CliRun adopted = cli({QStringLiteral("adopt"), fixture(QStringLiteral("broken/truncated"))});
    EXPECT_EQ(adopted.code, 1);
    EXPECT_TRUE(adopted.err.startsWith(QStringLiteral("varnek-cli: adopt: Adopt: Earlier installation erroneous, unable to adopt "
                                                      "LCData.DB is not a readable Paradox table")))
        << adopted.err.toStdString();
    const CliRun usage = cli({QStringLiteral("adopt")});
    EXPECT_EQ(usage.code, 2);
    EXPECT_EQ(usage.err, QStringLiteral("varnek-cli: adopt: give one DIR (see varnek-cli --help)\n"));
    EXPECT_EQ(fileHashes(localDir), before);
}

}  // namespace
}  // namespace varnek::legacy::testing
