/*
 * Calls the export, import and merge command functions of the command-line tool directly, each
 * with a CommandEnv whose output and error streams write into strings, against the source and
 * target databases built by TransferTest. One test runs export, import and merge in turn and
 * checks the printed lines and the resulting rows. The other checks that refused runs give exit
 * code 1 with a single error line and leave the target's files unchanged, and that a wrong number
 * of arguments gives exit code 2.
 */
#include "TransferFixture.h"

#include "Cli.h"

namespace varnek::cli {
int exportCommand(CommandEnv& env);
int importCommand(CommandEnv& env);
int mergeCommand(CommandEnv& env);
}  // namespace varnek::cli

namespace varnek::admin::testing {
namespace {

// What one command call returned and printed: its exit code and the text written to its output and
// error streams.
struct CliRun {
    int code;
    QString out;
    QString err;
};

class TransferCliTest : public TransferTest {
protected:
    // `varnek-cli --data-dir <dataDir> <command> args...`, the data directory holding lcmdata.
    CliRun run(int (*command)(cli::CommandEnv&), const QString& lcmdataDir, const QStringList& args) const {
        QString out, err;
        QTextStream o(&out), e(&err);
        // The data directory is the parent of the lcmdata folder, so .../target/lcmdata gives
        // .../target, and that one directory is passed twice to forDataDir.
        const QString dataDir = QFileInfo(lcmdataDir).absolutePath();
        cli::CommandEnv env{DataPaths::forDataDir(dataDir, dataDir), args, o, e};
        const int code = command(env);
        // QTextStream buffers its writes, so without these flushes out and err could still be
        // empty or cut short when they are copied into the result.
        o.flush();
        e.flush();
        return {code, out, err};
    }
};

// Export packs the source into the archive and import leaves the target's LCData rows equal to the
// source's, so the merge that follows finds every row already there and reports zero of each kind.
TEST_F(TransferCliTest, ExportImportMergeRunTheWindowsCode) {
    const CliRun exported = run(cli::exportCommand, sourceDir, {archive});
    EXPECT_EQ(exported.code, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.out, QStringLiteral("8 files added to Zip file for export\n"));

    const CliRun imported = run(cli::importCommand, targetDir, {archive});
    EXPECT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out.count(QStringLiteral("kept ")), 6);  // five tables, the record of their maker data
    EXPECT_TRUE(imported.out.contains(QStringLiteral("/arrester.DB_"))) << imported.out.toStdString();
    EXPECT_EQ(rows(*target(), db::Table::LCData), rows(*source(), db::Table::LCData));

    const CliRun merged = run(cli::mergeCommand, targetDir, {archive});
    EXPECT_EQ(merged.code, 0) << merged.err.toStdString();
    EXPECT_EQ(merged.out, QStringLiteral("added 0 surge(s), 0 resistive reading(s), 0 total leakage reading(s)\n"));
}

// The archive path is overwritten with bytes that are no zip, so import and merge must both refuse
// it and leave the target byte for byte as it was; exporting onto one of the source's own table
// files is refused as well.
TEST_F(TransferCliTest, RefusalsGoToStandardErrorWithExitCodeOne) {
    QFile notZip(archive);
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly));
    notZip.write("not a zip");
    notZip.close();
    const auto before = fileHashes(targetDir);

    const CliRun imported = run(cli::importCommand, targetDir, {archive});
    EXPECT_EQ(imported.code, 1);
    // The window's message, as one line naming the tool and the command.
    EXPECT_TRUE(imported.err.startsWith(
        QStringLiteral("varnek-cli: import: Import: Imported database erraneous, unable to import ")));
    EXPECT_EQ(imported.err.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(imported.out.isEmpty());

    const CliRun merged = run(cli::mergeCommand, targetDir, {archive});
    EXPECT_EQ(merged.code, 1);
    EXPECT_TRUE(merged.err.startsWith(QStringLiteral("varnek-cli: merge: Merge: Imported database erraneous, unable to merge ")));
    EXPECT_EQ(merged.err.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(fileHashes(targetDir), before);

    const CliRun exported = run(cli::exportCommand, sourceDir, {QDir(sourceDir).filePath(QStringLiteral("arrester.DB"))});
    EXPECT_EQ(exported.code, 1);
    EXPECT_TRUE(exported.err.startsWith(QStringLiteral("varnek-cli: export: Export: "))) << exported.err.toStdString();
    EXPECT_EQ(exported.err.count(QLatin1Char('\n')), 1);

    // For each command, zero arguments or two arguments give exit code 2, which keeps usage errors
    // apart from the code 1 of a refused run.
    for (auto* command : {cli::exportCommand, cli::importCommand, cli::mergeCommand}) {
        EXPECT_EQ(run(command, targetDir, {}).code, 2);
        EXPECT_EQ(run(command, targetDir, {archive, archive}).code, 2);
    }
}

}  // namespace
}  // namespace varnek::admin::testing
