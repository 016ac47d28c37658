/*
 * Exercises the application's core helpers. DataPaths decides where databases, documents, settings
 * and work files live for a portable or installed program. ProgramSettings layers run-only
 * overrides, user values and a defaults file. The tests also cover AppVersion's version split, the
 * recording ScriptedPrompter, and the parsing and help formatting of parseProgramCommandLine and
 * CommandLine. Each test builds its own temporary directories, so layouts are judged from real
 * folders on disk.
 */
#include "base/AppVersion.h"
#include "app/CommandLine.h"
#include "base/DataPaths.h"
#include "app/ProgramCommandLine.h"
#include "base/UserPaths.h"
#include "base/ProgramSettings.h"
#include "base/Prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnek;

TEST(DataPaths, PortableLayoutKeepsEverythingBesideTheExecutable) {
    QTemporaryDir exe;
    // A manufacturerdb folder is created beside the executable; in this layout every path resolves
    // under that directory.
    QDir(exe.path()).mkdir(QStringLiteral("manufacturerdb"));
    const DataPaths p = DataPaths::forExecutable(exe.path());
    EXPECT_EQ(p.lcmdataDir, exe.filePath(QStringLiteral("lcmdata")));
    EXPECT_EQ(p.manufacturerFile(), exe.filePath(QStringLiteral("manufacturerdb/ozrdata.DB")));
    EXPECT_EQ(p.docDir, exe.filePath(QStringLiteral("doc")));
    EXPECT_EQ(p.defaultSettingsFile, exe.filePath(QStringLiteral("varnek.conf")));
    EXPECT_EQ(workDirectory(p), exe.path());
    EXPECT_EQ(toolDirectory(p), exe.path());
    EXPECT_EQ(demoDirectory(p), exe.filePath(QStringLiteral("demo")));
}

TEST(DataPaths, InstalledLayoutSplitsUserDataFromShare) {
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("usr/bin"));
    // An executable under usr/bin gives the installed layout. Shared files go to usr/share/varnek,
    // user data goes to a varnek folder outside the root, and helpers go to usr/lib/varnek.
    const DataPaths p = DataPaths::forExecutable(root.filePath(QStringLiteral("usr/bin")));
    EXPECT_EQ(p.manufacturerDir, root.filePath(QStringLiteral("usr/share/varnek/manufacturerdb")));
    EXPECT_EQ(p.docDir, root.filePath(QStringLiteral("usr/share/varnek/doc")));
    EXPECT_TRUE(p.lcmdataDir.endsWith(QStringLiteral("/varnek/lcmdata")));
    EXPECT_FALSE(p.lcmdataDir.startsWith(root.path()));
    EXPECT_EQ(toolDirectory(p), root.filePath(QStringLiteral("usr/lib/varnek")));
    EXPECT_TRUE(demoDirectory(p).endsWith(QStringLiteral("/varnek/demo")));
    EXPECT_FALSE(demoDirectory(p).startsWith(root.path()));
    // The helpers in lib/varnek find the same installation.
    const DataPaths helper = DataPaths::forExecutable(root.filePath(QStringLiteral("usr/lib/varnek")));
    EXPECT_EQ(helper.manufacturerDir, p.manufacturerDir);
    EXPECT_EQ(helper.defaultSettingsFile, p.defaultSettingsFile);
    EXPECT_EQ(toolDirectory(helper), toolDirectory(p));
}

TEST(DataPaths, InstalledWorkFilesGoToTheUsersCache) {
    QTemporaryDir root, cache;
    QDir(root.path()).mkpath(QStringLiteral("usr/bin"));
    // The old XDG_CACHE_HOME is saved, and both work directories are computed before it is
    // restored, since workDirectory reads it.
    const QByteArray previous = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    const DataPaths p = DataPaths::forExecutable(root.filePath(QStringLiteral("usr/bin")));
    const DataPaths withData = DataPaths::forDataDir(cache.filePath(QStringLiteral("data")),
                                                     root.filePath(QStringLiteral("usr/bin")));
    const QString work = workDirectory(p);
    const QString workWithData = workDirectory(withData);
    // Restored before any check, so the override never outlives this test.
    qputenv("XDG_CACHE_HOME", previous);
    EXPECT_EQ(work, cache.filePath(QStringLiteral("varnek")));
    // A data directory does not move the work directory.
    EXPECT_EQ(workWithData, work);
}

TEST(DataPaths, DataDirectoryOverridesTheDatabases) {
    QTemporaryDir exe, data;
    QDir(exe.path()).mkdir(QStringLiteral("lcmdata"));
    // forDataDir moves lcmdata and manufacturerdb into the data directory even though an lcmdata
    // folder sits beside the executable. Documents stay with the executable.
    const DataPaths p = DataPaths::forDataDir(data.path(), exe.path());
    EXPECT_EQ(p.lcmdataDir, data.filePath(QStringLiteral("lcmdata")));
    EXPECT_EQ(p.manufacturerDir, data.filePath(QStringLiteral("manufacturerdb")));
    EXPECT_EQ(p.docDir, exe.filePath(QStringLiteral("doc")));
}

TEST(ProgramSettings, UserValuesWinAndDefaultsFillTheRest) {
    QTemporaryDir dir;
    const QString defaults = dir.filePath(QStringLiteral("varnek.conf"));
    QFile f(defaults);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The defaults file supplies a password and a port in INI groups.
    f.write("[Manufacturer]\nPassword=fromdefaults\n[Transceiver]\nPort=/dev/ttyUSB9\n");
    f.close();
    auto user = std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
    ProgramSettings settings(std::move(user), defaults);
    // The user file has no password, so the value comes from the defaults.
    EXPECT_EQ(settings.value(ProgramSettings::kManufacturerPassword).toString(), QStringLiteral("fromdefaults"));
    // A written value goes to the user settings and then wins over the defaults' ttyUSB9.
    settings.setValue(ProgramSettings::kTransceiverPort, QStringLiteral("/dev/pts/4"));
    EXPECT_EQ(settings.value(ProgramSettings::kTransceiverPort).toString(), QStringLiteral("/dev/pts/4"));
    // A key found in no layer returns the caller's fallback, 7.
    EXPECT_EQ(settings.value(QStringLiteral("Nothing/Here"), 7).toInt(), 7);
}

TEST(ProgramSettings, OverridesWinForThisRunOnly) {
    QTemporaryDir dir;
    const QString userFile = dir.filePath(QStringLiteral("user.ini"));
    {
        auto user = std::make_unique<QSettings>(userFile, QSettings::IniFormat);
        ProgramSettings settings(std::move(user), QString());
        settings.setValue(ProgramSettings::kTransceiverPort, QStringLiteral("/dev/ttyUSB0"));
        // The override wins for reads while this object lives.
        settings.setOverride(ProgramSettings::kTransceiverPort, QStringLiteral("/dev/pts/9"));
        EXPECT_EQ(settings.value(ProgramSettings::kTransceiverPort).toString(), QStringLiteral("/dev/pts/9"));
    }
    // Read after the block has destroyed the settings object: the file holds only the stored
    // value, never the override.
    QSettings stored(userFile, QSettings::IniFormat);
    EXPECT_EQ(stored.value(ProgramSettings::kTransceiverPort).toString(), QStringLiteral("/dev/ttyUSB0"));
}

TEST(ProgramSettings, MissingDefaultsFileIsNoError) {
    QTemporaryDir dir;
    auto user = std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
    // An absent defaults file raises no error; the value is simply invalid.
    ProgramSettings settings(std::move(user), dir.filePath(QStringLiteral("absent.conf")));
    EXPECT_FALSE(settings.value(ProgramSettings::kManufacturerPassword).isValid());
}

TEST(AppVersion, SplitsVersionAndBuildAtTheLastDot) {
    const AppVersion v{QStringLiteral("2.2.5.110"), QStringLiteral("Co")};
    EXPECT_EQ(v.version(), QStringLiteral("2.2.5"));
    EXPECT_EQ(v.build(), QStringLiteral("110"));
    const AppVersion ours = AppVersion::ofThisProgram();
    // The program's own file version has four dot-separated parts.
    EXPECT_EQ(ours.fileVersion.count(QLatin1Char('.')), 3);
    EXPECT_FALSE(ours.company.isEmpty());
}

TEST(ScriptedPrompter, AnswersInOrderAndRecordsQuestions) {
    // Scripted answers are handed out in order. Both ask and warn are recorded, so two questions
    // are logged.
    ScriptedPrompter p({Prompter::Button::No});
    EXPECT_EQ(p.ask(Prompter::Kind::Confirmation, QStringLiteral("Sure?"),
                    {Prompter::Button::Yes, Prompter::Button::No}),
              Prompter::Button::No);
    p.warn(QStringLiteral("Careful"));
    ASSERT_EQ(p.asked().size(), 2u);
    EXPECT_EQ(p.asked()[1].kind, Prompter::Kind::Warning);
    EXPECT_EQ(p.asked()[1].text, QStringLiteral("Careful"));
}

namespace {

struct ParsedLine {
    ProgramOptions options;
    QString out;
    QString err;
};

// Parses with string-backed streams and flushes them before returning, so out and err hold the
// full text.
ParsedLine parse(const QStringList& args) {
    ParsedLine p;
    QTextStream out(&p.out), err(&p.err);
    p.options = parseProgramCommandLine(args, out, err);
    out.flush();
    err.flush();
    return p;
}

}  // namespace

TEST(ProgramCommandLine, HelpAndVersionEndAtOnce) {
    for (const QString& asked : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        // Help ends parsing even after other options: status 0, usage on standard output and
        // nothing on error.
        const ParsedLine p = parse({QStringLiteral("--port"), QStringLiteral("/dev/x"), asked});
        EXPECT_EQ(p.options.exitStatus, 0);
        EXPECT_TRUE(p.out.startsWith(QStringLiteral("Usage: varnek [--data-dir DIR] [--port DEVICE]\n"
                                                    "       varnek --demo\n")))
            << p.out.toStdString();
        EXPECT_TRUE(p.out.contains(QStringLiteral("\n  -h, --help ")));
        EXPECT_TRUE(p.err.isEmpty());
    }
    const ParsedLine v = parse({QStringLiteral("--version")});
    EXPECT_EQ(v.options.exitStatus, 0);
    EXPECT_TRUE(v.out.startsWith(QStringLiteral("varnek (VARNEK II) ")));
}

TEST(ProgramCommandLine, OptionsAndTheWindowSystemsOwn) {
    // Qt's window-system options (-platform with its value, -reverse, -style=fusion) are passed
    // over without error. Both --port=VALUE and --data-dir VALUE forms are accepted.
    const ParsedLine p = parse({QStringLiteral("--data-dir"), QStringLiteral("/d"), QStringLiteral("--port=/dev/p"),
                                QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse"),
                                QStringLiteral("-style=fusion")});
    EXPECT_FALSE(p.options.exitStatus.has_value()) << p.err.toStdString();
    EXPECT_EQ(p.options.dataDir, QStringLiteral("/d"));
    EXPECT_EQ(p.options.port, QStringLiteral("/dev/p"));
    EXPECT_FALSE(p.options.demo);
    EXPECT_TRUE(parse({QStringLiteral("--demo")}).options.demo);
}

TEST(ProgramCommandLine, WrongLinesAreRefusedWithOneLine) {
    // Each case fails with status 2: an unknown option, a stray argument, an option missing its
    // value, or --demo together with --data-dir. The failure is a single error line prefixed with
    // the program name.
    const QStringList wrong[] = {{QStringLiteral("--frobnicate")},
                                 {QStringLiteral("-x")},
                                 {QStringLiteral("file.txt")},
                                 {QStringLiteral("--data-dir")},
                                 {QStringLiteral("-platform")},
                                 {QStringLiteral("--demo"), QStringLiteral("--data-dir"), QStringLiteral("/d")}};
    for (const QStringList& args : wrong) {
        const ParsedLine p = parse(args);
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(p.options.exitStatus, 2);
        EXPECT_TRUE(p.out.isEmpty());
        EXPECT_TRUE(p.err.startsWith(QStringLiteral("varnek: "))) << p.err.toStdString();
        EXPECT_EQ(p.err.count(QLatin1Char('\n')), 1);
    }
}

TEST(CommandLine, LongTermsGetALineOfTheirOwnAndTextIsWrapped) {
    CommandLine c(QStringLiteral("tool"), QStringLiteral("Does things."));
    c.synopsis(QStringLiteral("COMMAND"));
    c.entry(QStringLiteral("Commands"), QStringLiteral("go"), QStringLiteral("go somewhere"));
    c.entry(QStringLiteral("Commands"), QStringLiteral("receive [--port DEVICE] [--save] [--note TEXT]"),
            QString(20, QLatin1Char('x')).append(QStringLiteral(" word")).repeated(4));
    const QStringList lines = c.helpText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QStringLiteral("Usage: tool COMMAND"));
    EXPECT_EQ(lines[1], QStringLiteral("Does things."));
    // The short term "go" shares its line with its text, whose start column is the reference for
    // the wrapped lines below.
    const int column = lines[4].indexOf(QStringLiteral("go somewhere"));
    EXPECT_EQ(lines[4].left(column).trimmed(), QStringLiteral("go"));
    // The long term gets a line of its own, and its wrapped text continues on the following lines
    // indented to that column, every line at most 79 characters.
    EXPECT_EQ(lines[5], QStringLiteral("  receive [--port DEVICE] [--save] [--note TEXT]"));
    EXPECT_EQ(lines[6].left(column), QString(column, QLatin1Char(' ')));
    EXPECT_EQ(lines[7].left(column), QString(column, QLatin1Char(' ')));
    for (const QString& l : lines) EXPECT_LE(l.size(), 79);
    // error() turns newlines into spaces, prefixes the tool name and ends with a single newline.
    EXPECT_EQ(c.error(QStringLiteral("first\nsecond")), QStringLiteral("tool: first second\n"));
}
