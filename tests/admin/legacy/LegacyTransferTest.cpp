// An earlier installation's Paradox tables adopted from its folder, imported and merged from its
// archive, as varnek-paradox-fixture wrote them.
#include "LegacyFixture.h"

#include "admin/AdoptOperation.h"
#include "admin/ArchiveTexts.h"
#include "admin/ImportOperation.h"
#include "admin/MergeOperation.h"

namespace varnek::legacy::testing {
namespace {

using admin::ArchiveResult;
using Outcome = ArchiveResult::Outcome;

constexpr db::Table kTaken[] = {db::Table::Arrester, db::Table::LCData, db::Table::TotalLeakage, db::Table::Surge2,
                                db::Table::Surge2Last};

QStringList askedTexts(const ScriptedPrompter& p) {
    QStringList out;
    for (const auto& a : p.asked()) out << a.text;
    return out;
}

TEST_F(LegacyTest, AdoptedReadingsEqualTheSameReadingsSavedByTheProgram) {
    ScriptedPrompter yes;
    admin::AdoptOperation adopt(localDir, [] { return kNow; });
    const ArchiveResult result = adopt.run(fixture(QStringLiteral("lcmdata")), yes);
    ASSERT_TRUE(result.done()) << result.message.toStdString();

    const auto adopted = local();
    const auto saved = reference();
    for (db::Table t : kTaken) EXPECT_EQ(rows(*adopted, t), rows(*saved, t)) << db::tableInfo(t).sqlName;
    // Blob by blob, through the reading the analysis windows do.
    for (const Resistive& r : resistive()) {
        const QByteArray blob = db::Readings(*adopted).measurements(r.arrester, QString::fromLatin1(r.myDate));
        EXPECT_EQ(blob.size(), 400);
        EXPECT_EQ(blob, waveform(r.wave)) << r.myDate;
    }
    // The sensor of the local database is replaced; its tables are kept as backups.
    EXPECT_FALSE(db::ArresterTable(*adopted).findById(10300003));
    EXPECT_EQ(result.files.size(), 6);  // the five tables and the record of their readings' maker data
    EXPECT_EQ(askedTexts(yes).value(0), QStringLiteral("Overwrite existing database?"));
    EXPECT_EQ(askedTexts(yes).value(1), result.message);
    EXPECT_EQ(adopt.report().sensors, 3);
    EXPECT_EQ(adopt.report().resistive, 6);
    EXPECT_EQ(adopt.report().total, 3);
    EXPECT_EQ(adopt.report().surges, 4);
    // The reading, total reading and surge of 12345678, which is not registered, are taken.
    EXPECT_EQ(adopt.report().unregistered, 3);
    EXPECT_TRUE(adopt.report().notTaken.isEmpty());
}

TEST_F(LegacyTest, AnImportedArchiveHoldsWhatAnAdoptedFolderHolds) {
    ScriptedPrompter yes;
    ASSERT_TRUE(admin::ImportOperation(localDir, [] { return kNow; }).run(fixture(QStringLiteral("archives/legacy.zip")), yes).done());
    const auto saved = reference();
    for (db::Table t : kTaken) EXPECT_EQ(rows(*local(), t), rows(*saved, t)) << db::tableInfo(t).sqlName;
    EXPECT_EQ(askedTexts(yes), (QStringList{QStringLiteral("Overwrite existing database?"),
                                            QStringLiteral("3 sensors, 6 resistive readings, 3 total leakage readings and 4 surges "
                                                           "imported from Zip file")}));
}

TEST_F(LegacyTest, AdoptLeavesOutOnlyTheRecordsThatCannotBeTakenAndSaysWhy) {
    ScriptedPrompter yes;
    admin::AdoptOperation adopt(localDir, [] { return kNow; });
    ASSERT_TRUE(adopt.run(fixture(QStringLiteral("odd-lcmdata")), yes).done());
    EXPECT_EQ(adopt.report().notTaken,
              (QStringList{QStringLiteral("LCData.DB record 7: Measurements 396 bytes: not 400 bytes of waveform"),
                           QStringLiteral("LCData.DB record 8: the same record of sensor 10400002 at 2021-06-15 13:45:27 is there already"),
                           QStringLiteral("LCData.DB record 9: Arrester NULL: the field cannot be empty"),
                           QStringLiteral("surge2.DB record 5: Ampere '7': not an amplitude class")}));
    // Everything else is there as from the sound folder.
    const auto saved = reference();
    for (db::Table t : kTaken) EXPECT_EQ(rows(*local(), t), rows(*saved, t)) << db::tableInfo(t).sqlName;
}

TEST_F(LegacyTest, MergingAnArchiveTwiceAddsNothingTheSecondTime) {
    const QStringList sensorsBefore = rows(*local(), db::Table::Arrester);
    ScriptedPrompter yes;
    admin::MergeOperation merge(localDir);
    ASSERT_TRUE(merge.run(fixture(QStringLiteral("archives/legacy.zip")), yes).done());
    EXPECT_EQ(merge.counts().surges, 4);
    EXPECT_EQ(merge.counts().resistive, 6);
    EXPECT_EQ(merge.counts().total, 3);
    const QStringList once = rows(*local(), db::Table::LCData);
    EXPECT_EQ(once.size(), 7);
    // The archive's readings are those the program would have saved.
    for (const QString& row : rows(*reference(), db::Table::LCData)) EXPECT_TRUE(once.contains(row)) << row.left(60).toStdString();

    ASSERT_TRUE(merge.run(fixture(QStringLiteral("archives/legacy.zip")), yes).done());
    EXPECT_EQ(merge.counts().surges, 0);
    EXPECT_EQ(merge.counts().resistive, 0);
    EXPECT_EQ(merge.counts().total, 0);
    EXPECT_EQ(rows(*local(), db::Table::LCData), once);
    // Sensors and last surges take no part in a merge.
    EXPECT_EQ(rows(*local(), db::Table::Arrester), sensorsBefore);
    EXPECT_TRUE(rows(*local(), db::Table::Surge2Last).isEmpty());
    const QString added = QStringLiteral("6 resistive readings, 3 total leakage readings and 4 surges added from Zip file by merge; "
                                         "0 were already present");
    const QString again = QStringLiteral("0 resistive readings, 0 total leakage readings and 0 surges added from Zip file by merge; "
                                         "13 were already present");
    EXPECT_EQ(askedTexts(yes), (QStringList{QStringLiteral("Merge with existing database?"), added,
                                            QStringLiteral("Merge with existing database?"), again}));
}

TEST_F(LegacyTest, ABrokenArchiveOrFolderIsRefusedWithTheReasonAndNothingLocalChanges) {
    local();  // every table file there before the hashes are taken
    const auto before = fileHashes(localDir);
    const struct {
        const char* source;
        const char* reason;
        bool atAGlance = false;  // an archive refused before the question
    } cases[] = {
        {"archives/legacy-truncated.zip", "lcdata.DB is not a readable Paradox table (lcdata.DB is cut short: "},
        {"archives/legacy-mb-missing.zip", "lcdata.MB is missing from the archive.", true},
        {"archives/legacy-mb-short.zip", "lcdata.DB record 1: lcdata.DB, field \"Measurements\": a blob of 400 bytes lies beyond the end of lcdata.MB."},
        {"archives/legacy-wrong-kind.zip", "surge2.DB has the field Ampere as alpha; it must be a whole number (short or long integer)."},
        {"archives/legacy-zip-slip.zip", "The archive holds the entry \"../surge2.DB\", which is not a bare file name.", true},
        {"broken/wrong-kind", "surge2.DB has the field Ampere as alpha; it must be a whole number (short or long integer)."},
        {"broken/truncated", "LCData.DB is not a readable Paradox table (LCData.DB is cut short: "},
        {"kinds", "LCData.DB is missing from "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QString source = fixture(QString::fromLatin1(c.source));
        const bool folder = !source.endsWith(QStringLiteral(".zip"));
        const auto check = [&](const QString& message, const ArchiveResult& result, const ScriptedPrompter& asked) {
            EXPECT_EQ(result.outcome, Outcome::Refused);
            EXPECT_TRUE(result.message.startsWith(message + QLatin1Char('\n') + QString::fromLatin1(c.reason))) << result.message.toStdString();
            // The question, then the refusal as an error message; or the refusal alone.
            ASSERT_EQ(asked.asked().size(), c.atAGlance ? 1u : 2u);
            EXPECT_EQ(asked.asked().back().kind, Prompter::Kind::Error);
            EXPECT_EQ(asked.asked().back().text, result.message);
        };
        ScriptedPrompter first, second;
        if (folder) {
            check(admin::texts::kAdoptErroneous, admin::AdoptOperation(localDir, [] { return kNow; }).run(source, first), first);
        } else {
            check(admin::texts::kImportErroneous, admin::ImportOperation(localDir, [] { return kNow; }).run(source, first), first);
            check(admin::texts::kMergeErroneous, admin::MergeOperation(localDir).run(source, second), second);
        }
        EXPECT_EQ(fileHashes(localDir), before);
    }
}

TEST_F(LegacyTest, AFolderWithoutItsBlobFileIsAdoptedWithoutItsResistiveReadings) {
    ScriptedPrompter yes;
    admin::AdoptOperation adopt(localDir, [] { return kNow; });
    ASSERT_TRUE(adopt.run(fixture(QStringLiteral("broken/mb-missing")), yes).done());
    EXPECT_EQ(adopt.report().resistive, 0);
    EXPECT_EQ(adopt.report().notTaken.size(), 6);
    EXPECT_EQ(adopt.report().notTaken.value(0),
              QStringLiteral("LCData.DB record 1: LCData.DB, field \"Measurements\": the blob file LCData.MB is missing"));
    EXPECT_EQ(adopt.report().total, 3);
}

}  // namespace
}  // namespace varnek::legacy::testing
