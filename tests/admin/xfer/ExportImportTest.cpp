/*
 * Checks ExportOperation and ImportOperation against the TransferTest fixture's source and target
 * databases, plus ImportBackups on its own. The export tests cover the archive's entry order and
 * companion contents, progress that only rises and ends at 1.0, an archive placed inside the
 * database folder, and failures that name the table and leave no archive behind. The import tests
 * cover the overwrite question and its defaults, the count message, dated backups taken from a
 * clock read once per file, removal of leftover work folders, and cancellation or a blocked backup
 * leaving the target's files unchanged.
 */
#include "TransferFixture.h"

#include "admin/ArchiveTexts.h"
#include "admin/ExportOperation.h"
#include "admin/ImportBackups.h"
#include "admin/ImportOperation.h"

#include <QFileInfo>

#include <algorithm>

namespace varnek::admin::testing {
namespace {

using Button = Prompter::Button;
using Kind = Prompter::Kind;
using Outcome = ArchiveResult::Outcome;
using db::Table;

// The five tables an archive carries; after an import they must match the source row for row.
constexpr Table kArchived[] = {Table::Arrester, Table::LCData, Table::TotalLeakage, Table::Surge2, Table::Surge2Last};

TEST_F(TransferTest, ExportWritesTheEightEntriesInOrderAndSaysSo) {
    ScriptedPrompter prompter;
    std::vector<double> progress;
    const ArchiveResult result =
        ExportOperation(sourceDir).run(archive, prompter, [&](double f) { progress.push_back(f); });
    ASSERT_TRUE(result.done()) << result.message.toStdString();
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("8 files added to Zip file for export"));
    EXPECT_EQ(prompter.asked()[0].kind, Kind::Information);
    EXPECT_EQ(prompter.asked()[0].buttons, std::vector<Button>{Button::Ok});
    // The fixed order gives the indexes read below: 5 is lcdata.MB, 6 is arrester.PX and 7 is
    // arrester.VAL.
    EXPECT_EQ(ArchiveReader(archive).entryNames(),
              (QStringList{"lcdata.DB", "surge2.DB", "surge2last.DB", "arrester.DB", "TotalLeakage.DB", "lcdata.MB",
                           "arrester.PX", "arrester.VAL"}));
    ASSERT_FALSE(progress.empty());
    // Fractions never go back, and the last one is exactly 1.0.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);

    // The companions name their format and describe the tables.
    ArchiveReader reader(archive);
    // Reads entry 6 with a cap of 1 MiB.
    const QByteArray px = reader.read(6, 1 << 20);
    EXPECT_TRUE(px.startsWith("VARNEK-PX 1\ntable ARRESTER\nkey ID\n")) << px.constData();
    EXPECT_TRUE(px.contains("index ARRESTER_SPP STATION,POS,PHASE\n")) << px.constData();
    EXPECT_TRUE(reader.read(7, 1 << 20).contains("check ID BETWEEN 0 AND 99999999\n"));
    // Three waveforms of 400 bytes each give the 1200 bytes described.
    EXPECT_TRUE(reader.read(5, 1 << 20).contains("blobs 3\nbytes 1200\n"));
}

// The bar is weighted by the tables' sizes; a large table copied in one statement still moves it
// on the way, instead of one jump when its copy is done.
TEST_F(TransferTest, ExportMovesTheBarWhileALargeTableIsCopied) {
    {
        auto db = source();
        db::Transaction t(*db);
        // One prepared statement is reused; reset must come before each rebind and run.
        db::Statement insert = db->prepare(
            QStringLiteral("INSERT INTO LCDATA VALUES (10200001, ?1, 21, 130, 50, 55, 300, 'n', ?2)"));
        const QByteArray blob = waveform(4);
        for (int i = 0; i < 40000; ++i) {
            insert.reset();
            // The rows are 600 seconds apart from 2001-01-01, so every date is distinct.
            insert.bind(1, QDateTime(QDate(2001, 1, 1), QTime(0, 0)).addSecs(600LL * i)).bind(2, blob);
            insert.run();
        }
        t.commit();
    }
    ScriptedPrompter prompter;
    std::vector<double> progress;
    ASSERT_TRUE(ExportOperation(sourceDir).run(archive, prompter, [&](double f) { progress.push_back(f); }).done());
    // The copies take the first 40 % of the bar.
    double last = 0, largestStep = 0;
    // Only the steps inside the copy phase are measured. If the 40 000-row LCDATA copy reported
    // only when done, its weight would show as one step close to 0.4, well above the 0.15 allowed.
    for (double f : progress) {
        if (f > 0.4) break;
        largestStep = std::max(largestStep, f - last);
        last = f;
    }
    EXPECT_LT(largestStep, 0.15);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The 40 000 added rows plus the fixture's three: export must not change the source.
    EXPECT_EQ(source()->count(Table::LCData), 40003);
}

TEST_F(TransferTest, ExportIntoTheDatabaseDirectoryLeavesItsTablesAlone) {
    const QString inside = QDir(sourceDir).filePath(QStringLiteral("backup.zip"));
    const auto before = fileHashes(sourceDir);
    ScriptedPrompter prompter;
    ASSERT_TRUE(ExportOperation(sourceDir).run(inside, prompter).done());
    auto after = fileHashes(sourceDir);
    // erase returns 1 only if the archive was written; with it removed, every other file must be
    // unchanged.
    ASSERT_EQ(after.erase(QStringLiteral("backup.zip")), 1u);
    EXPECT_EQ(after, before);
}

TEST_F(TransferTest, ExportFailuresNameTheTableAndWriteNoArchive) {
    const QString lcdata = QDir(sourceDir).filePath(QStringLiteral("LCData.DB"));
    const QString surges = QDir(sourceDir).filePath(QStringLiteral("surge2.DB"));
    const QString noDir = work.filePath(QStringLiteral("no/such/dir/x.zip"));
    struct Case {
        const char* name;
        std::function<void()> damage;
        QString archive;
        QString message;
        Kind kind;
    };
    // The damage accumulates from case to case: surge2.DB is still overwritten while the
    // missing-table case runs, and it is not reached because LCData.DB fails first.
    const Case cases[] = {
        {"archive over a table", [] {}, lcdata, texts::exportOverTable(lcdata), Kind::Error},
        {"zip cannot be written", [] {}, noDir, QStringLiteral("Error in Add; Fatal DLL Exception in Main"),
         Kind::Plain},
        {"not a table file",
         [&] {
             // 4096 bytes of 'x', which the engine cannot read as a database.
             QFile f(surges);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(4096, 'x'));
         },
         archive, QStringLiteral("Export:\nUnable to get cursor\n") + surges +
                      QStringLiteral("\nis not a readable table file (file is not a database)"),
         Kind::Confirmation},
        {"missing table", [&] { QFile::remove(lcdata); }, archive,
         QStringLiteral("Export:\nUnable to open table") + lcdata, Kind::Confirmation},
    };
    // Each case damages a little more; the earlier damage lies behind the table that fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        // Hashes are taken after the damage, so only the export's own effect is compared.
        const auto before = fileHashes(sourceDir);
        ScriptedPrompter prompter;
        const ArchiveResult result = ExportOperation(sourceDir).run(c.archive, prompter);
        EXPECT_FALSE(result.done());
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].text, c.message);
        EXPECT_EQ(prompter.asked()[0].kind, c.kind);
        // Neither the fixture's archive nor the unreachable path may exist after any case.
        EXPECT_FALSE(QFileInfo::exists(archive));
        EXPECT_FALSE(QFileInfo::exists(noDir));
        EXPECT_EQ(fileHashes(sourceDir), before);
    }
}

TEST_F(TransferTest, ImportGivesTheTargetTheSourceDatabaseAndKeepsDatedBackups) {
    ScriptedPrompter exporting;
    ASSERT_TRUE(ExportOperation(sourceDir).run(archive, exporting).done());
    const auto targetBefore = fileHashes(targetDir);

    // The clock moves on a second per reading: each backup takes the time afresh.
    QDateTime now = kImportTime;
    int released = 0;
    ScriptedPrompter prompter({Button::Ok});
    // Each call returns the current time and then advances it one second, so six backups get
    // 142501 to 142506.
    const ArchiveResult result = ImportOperation(targetDir, [&] {
        const QDateTime t = now;
        now = now.addSecs(1);
        return t;
    }).run(archive, prompter, {}, [&] { ++released; });
    ASSERT_TRUE(result.done()) << result.message.toStdString();
    EXPECT_EQ(released, 1);
    // The question, whose OK replaces the whole database, so Enter and Esc answer Cancel; then
    // what was taken, as export says what it wrote.
    ASSERT_EQ(prompter.asked().size(), 2u);
    EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("Overwrite existing database?"));
    EXPECT_EQ(prompter.asked()[0].kind, Kind::Confirmation);
    EXPECT_EQ(prompter.asked()[0].buttons, (std::vector<Button>{Button::Ok, Button::Cancel}));
    EXPECT_EQ(prompter.asked()[0].options.defaultButton, Button::Cancel);
    // Closing the dialog without a button also counts as Cancel.
    EXPECT_EQ(Prompter::closedAnswer(prompter.asked()[0]), Button::Cancel);
    EXPECT_EQ(prompter.asked()[0].options.helpTopic, 42);
    EXPECT_EQ(prompter.asked()[1].text,
              QStringLiteral("2 sensors, 3 resistive readings, 2 total leakage readings and 3 surges imported from Zip file"));
    EXPECT_EQ(prompter.asked()[1].kind, Kind::Information);
    EXPECT_EQ(prompter.asked()[1].buttons, std::vector<Button>{Button::Ok});
    EXPECT_EQ(result.message, prompter.asked()[1].text);

    const QStringList backups = {"LCData.DB_240131_142501.BAK", "surge2.DB_240131_142502.BAK",
                                 "surge2last.DB_240131_142503.BAK", "arrester.DB_240131_142504.BAK",
                                 "TotalLeakage.DB_240131_142505.BAK"};
    QStringList made;
    for (const QString& p : result.files) made << QFileInfo(p).fileName();
    // Which maker data evaluated the replaced readings goes aside with them, last.
    EXPECT_EQ(made, backups + QStringList{QStringLiteral("LCDataSource.DB_240131_142506.BAK")});
    const auto after = fileHashes(targetDir);
    for (const QString& b : backups) {
        // Cuts the name at "_24", where the stamp starts, so "surge2.DB_240131_142502.BAK" gives
        // "surge2.DB"; each backup must be the target's old file, byte for byte.
        const QString original = b.left(b.indexOf(QStringLiteral("_24")));
        ASSERT_TRUE(after.count(b)) << b.toStdString();
        EXPECT_EQ(after.at(b), targetBefore.at(original)) << b.toStdString();
    }
    // Nothing else was left behind: the tables, the untouched temporary tables, the backups.
    EXPECT_EQ(after.size(), targetBefore.size() + backups.size());

    auto src = source();
    auto dst = target();
    for (Table t : kArchived) EXPECT_EQ(rows(*dst, t), rows(*src, t)) << db::tableInfo(t).sqlName;
    // Waveform blobs must come through byte for byte, not only the row counts.
    auto blob = dst->prepare(QStringLiteral("SELECT Measurements FROM LCDATA WHERE Arrester = 10600002"));
    ASSERT_TRUE(blob.step());
    EXPECT_EQ(blob.blob(0), waveform(3));
}

TEST_F(TransferTest, ImportRemovesTheWorkFoldersOfKilledImportsAndMerges) {
    ScriptedPrompter exporting;
    ASSERT_TRUE(ExportOperation(sourceDir).run(archive, exporting).done());
    // Plants leftover work folders, which must be removed, and other folders holding a nested
    // LCData.DB, which must stay.
    const PlantedFolders planted(targetDir);
    ScriptedPrompter prompter({Button::Ok});
    ASSERT_TRUE(ImportOperation(targetDir, fixedClock()).run(archive, prompter).done());
    for (const QString& name : planted.leftovers) EXPECT_FALSE(QFileInfo::exists(QDir(targetDir).filePath(name))) << name.toStdString();
    for (const QString& name : planted.others) EXPECT_TRUE(QFileInfo::exists(QDir(targetDir).filePath(name + "/sub/LCData.DB"))) << name.toStdString();
}

TEST_F(TransferTest, ImportCancelledOrBlockedLeavesTheDatabaseAsItWas) {
    ScriptedPrompter exporting;
    ASSERT_TRUE(ExportOperation(sourceDir).run(archive, exporting).done());
    const auto before = fileHashes(targetDir);

    ScriptedPrompter cancelling({Button::Cancel});
    int released = 0;
    // Cancel at the question must not release the open database.
    const ArchiveResult cancelled = ImportOperation(targetDir, fixedClock()).run(archive, cancelling, {}, [&] { ++released; });
    EXPECT_EQ(cancelled.outcome, Outcome::Cancelled);
    EXPECT_EQ(released, 0);
    EXPECT_EQ(fileHashes(targetDir), before);

    // A backup name in use stops the import after the first backup was made; it is put back.
    QFile blocker(QDir(targetDir).filePath(QStringLiteral("surge2.DB_240131_142501.BAK")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto blocked = fileHashes(targetDir);
    ScriptedPrompter prompter({Button::Ok});
    const ArchiveResult result = ImportOperation(targetDir, fixedClock()).run(archive, prompter);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.message, texts::kImportFileError + QStringLiteral("\nsurge2.DB cannot be moved to its backup name. ") +
                                  QDir(targetDir).filePath(QStringLiteral("surge2.DB_240131_142501.BAK")) +
                                  QStringLiteral(" exists already (an import in the same second); try again."));
    EXPECT_EQ(prompter.asked().back().kind, Kind::Error);
    // Compared against the hashes taken with the blocker present, so the blocker file itself is
    // expected to stay.
    EXPECT_EQ(fileHashes(targetDir), blocked);
}

TEST(ImportBackups, NameCarriesDateAndTimeToTheSecond) {
    EXPECT_EQ(ImportBackups::backupName(QStringLiteral("arrester.DB"), kImportTime),
              QStringLiteral("arrester.DB_240131_142501.BAK"));
    // Every field is two digits and zero-padded: 2009-12-03 07:05:09 gives 091203_070509.
    EXPECT_EQ(ImportBackups::backupName(QStringLiteral("surge2.DB"), QDateTime(QDate(2009, 12, 3), QTime(7, 5, 9))),
              QStringLiteral("surge2.DB_091203_070509.BAK"));
}

TEST(ImportBackups, JournalTravelsWithItsFileAndComesBack) {
    QTemporaryDir dir;
    // Each file holds its own name, so it can be told apart from the others.
    for (const char* name : {"arrester.DB", "arrester.DB-journal"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    ImportBackups backups(dir.path(), fixedClock());
    ASSERT_TRUE(backups.moveAside(QStringLiteral("arrester.DB")));
    // The journal moves to the backup name with "-journal" added.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("arrester.DB_240131_142501.BAK-journal"))));
    // made() lists only the main file, not its journal.
    EXPECT_EQ(backups.made(), QStringList{dir.filePath(QStringLiteral("arrester.DB_240131_142501.BAK"))});
    // An empty result means every file went back.
    EXPECT_TRUE(backups.restore().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("arrester.DB-journal"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("arrester.DB"))));
}

}  // namespace
}  // namespace varnek::admin::testing
