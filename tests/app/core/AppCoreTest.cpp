#include "app/AppVersion.h"
#include "app/DataPaths.h"
#include "app/ProgramSettings.h"
#include "app/Prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnek;

TEST(DataPaths, PortableLayoutKeepsEverythingBesideTheExecutable) {
    QTemporaryDir exe;
    QDir(exe.path()).mkdir(QStringLiteral("manufacturerdb"));
    const DataPaths p = DataPaths::forExecutable(exe.path());
    EXPECT_EQ(p.lcmdataDir, exe.filePath(QStringLiteral("lcmdata")));
    EXPECT_EQ(p.manufacturerFile(), exe.filePath(QStringLiteral("manufacturerdb/ozrdata.DB")));
    EXPECT_EQ(p.docDir, exe.filePath(QStringLiteral("doc")));
    EXPECT_EQ(p.defaultSettingsFile, exe.filePath(QStringLiteral("varnek.conf")));
}

TEST(DataPaths, InstalledLayoutSplitsUserDataFromShare) {
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("usr/bin"));
    const DataPaths p = DataPaths::forExecutable(root.filePath(QStringLiteral("usr/bin")));
    EXPECT_EQ(p.manufacturerDir, root.filePath(QStringLiteral("usr/share/varnek/manufacturerdb")));
    EXPECT_EQ(p.docDir, root.filePath(QStringLiteral("usr/share/varnek/doc")));
    EXPECT_TRUE(p.lcmdataDir.endsWith(QStringLiteral("/varnek/lcmdata")));
    EXPECT_FALSE(p.lcmdataDir.startsWith(root.path()));
}

TEST(DataPaths, DataDirectoryOverridesTheDatabases) {
    QTemporaryDir exe, data;
    QDir(exe.path()).mkdir(QStringLiteral("lcmdata"));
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
    f.write("[Manufacturer]\nPassword=fromdefaults\n[Transceiver]\nPort=/dev/ttyUSB9\n");
    f.close();
    auto user = std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
    ProgramSettings settings(std::move(user), defaults);
    EXPECT_EQ(settings.value(ProgramSettings::kManufacturerPassword).toString(), QStringLiteral("fromdefaults"));
    settings.setValue(ProgramSettings::kTransceiverPort, QStringLiteral("/dev/pts/4"));
    EXPECT_EQ(settings.value(ProgramSettings::kTransceiverPort).toString(), QStringLiteral("/dev/pts/4"));
    EXPECT_EQ(settings.value(QStringLiteral("Nothing/Here"), 7).toInt(), 7);
}

TEST(ProgramSettings, OverridesWinForThisRunOnly) {
    QTemporaryDir dir;
    const QString userFile = dir.filePath(QStringLiteral("user.ini"));
    {
        auto user = std::make_unique<QSettings>(userFile, QSettings::IniFormat);
        ProgramSettings settings(std::move(user), QString());
        settings.setValue(ProgramSettings::kTransceiverPort, QStringLiteral("/dev/ttyUSB0"));
        settings.setOverride(ProgramSettings::kTransceiverPort, QStringLiteral("/dev/pts/9"));
        EXPECT_EQ(settings.value(ProgramSettings::kTransceiverPort).toString(), QStringLiteral("/dev/pts/9"));
    }
    QSettings stored(userFile, QSettings::IniFormat);
    EXPECT_EQ(stored.value(ProgramSettings::kTransceiverPort).toString(), QStringLiteral("/dev/ttyUSB0"));
}

TEST(ProgramSettings, MissingDefaultsFileIsNoError) {
    QTemporaryDir dir;
    auto user = std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
    ProgramSettings settings(std::move(user), dir.filePath(QStringLiteral("absent.conf")));
    EXPECT_FALSE(settings.value(ProgramSettings::kManufacturerPassword).isValid());
}

TEST(AppVersion, SplitsVersionAndBuildAtTheLastDot) {
    const AppVersion v{QStringLiteral("2.2.5.110"), QStringLiteral("Co")};
    EXPECT_EQ(v.version(), QStringLiteral("2.2.5"));
    EXPECT_EQ(v.build(), QStringLiteral("110"));
    const AppVersion ours = AppVersion::ofThisProgram();
    EXPECT_EQ(ours.fileVersion.count(QLatin1Char('.')), 3);
    EXPECT_FALSE(ours.company.isEmpty());
}

TEST(ScriptedPrompter, AnswersInOrderAndRecordsQuestions) {
    ScriptedPrompter p({Prompter::Button::No});
    EXPECT_EQ(p.ask(Prompter::Kind::Confirmation, QStringLiteral("Sure?"),
                    {Prompter::Button::Yes, Prompter::Button::No}),
              Prompter::Button::No);
    p.warn(QStringLiteral("Careful"));
    ASSERT_EQ(p.asked().size(), 2u);
    EXPECT_EQ(p.asked()[1].kind, Prompter::Kind::Warning);
    EXPECT_EQ(p.asked()[1].text, QStringLiteral("Careful"));
}
