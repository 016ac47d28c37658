#include "TransferFixture.h"

#include "admin/ExportOperation.h"
#include "admin/MergeOperation.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace varnek::admin::testing {
namespace {

using Button = Prompter::Button;
using Outcome = ArchiveResult::Outcome;
using db::Table;

class MergeTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        // The target already holds one of the source's readings of each kind and one surge, the
        // reading with other values.
        auto dst = target();
        addReading(*dst, 10200001, at(2, 10), 99.0, waveform(42));
        addTotal(*dst, 10200001, at(2, 10), 9.5);
        addSurge(*dst, 10200001, at(4, 1), 100, 7);
        // Same sensor and date as a source surge, another sequence number: a surge of its own.
        addSurge(*dst, 10200001, at(4, 2), 1000, 99);
        ScriptedPrompter prompter;
        ASSERT_TRUE(ExportOperation(sourceDir).run(archive, prompter).done());
    }

    ArchiveResult merge(ScriptedPrompter& prompter, MergeOperation* op = nullptr) const {
        MergeOperation local(targetDir);
        return (op ? *op : local).run(archive, prompter);
    }

    QByteArray hashOf(const QString& name) const { return fileHashes(targetDir).at(name); }
};

TEST_F(MergeTest, AddsWhatIsNewAndKeepsWhatIsThere) {
    const QByteArray arresterBefore = hashOf(QStringLiteral("arrester.DB"));
    const QByteArray lastBefore = hashOf(QStringLiteral("surge2last.DB"));
    const auto namesBefore = fileHashes(targetDir);
    std::map<Table, QStringList> localBefore;
    {
        auto dst = target();
        for (Table t : {Table::LCData, Table::TotalLeakage, Table::Surge2}) localBefore[t] = rows(*dst, t);
    }

    MergeOperation op(targetDir);
    ScriptedPrompter prompter({Button::Ok});
    std::vector<double> progress;
    const ArchiveResult result = op.run(archive, prompter, [&](double f) { progress.push_back(f); });
    ASSERT_TRUE(result.done()) << result.message.toStdString();
    // The question, then what was added and what was there already (three of the archive's eight
    // readings and surges).
    ASSERT_EQ(prompter.asked().size(), 2u);
    EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("Merge with existing database?"));
    EXPECT_EQ(prompter.asked()[0].buttons, (std::vector<Button>{Button::Ok, Button::Cancel}));
    EXPECT_EQ(prompter.asked()[1].text, QStringLiteral("2 resistive readings, 1 total leakage reading and 2 surges added from "
                                                       "Zip file by merge; 3 were already present"));
    EXPECT_EQ(prompter.asked()[1].kind, Prompter::Kind::Information);
    EXPECT_EQ(op.present(), 3);
    EXPECT_EQ(op.counts().surges, 2);
    EXPECT_EQ(op.counts().resistive, 2);
    EXPECT_EQ(op.counts().total, 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);

    // Every local row stays as it was (the reading of 10200001 on day 2 with its own values);
    // the archive's rows whose key is new come in, also those of 10600002, not registered here.
    auto dst = target();
    auto src = source();
    const auto expected = [&](Table t, const QStringList& skipped) {
        QStringList all = localBefore.at(t);
        for (const QString& row : rows(*src, t))
            if (!skipped.contains(row.section(QLatin1Char('|'), 0, t == Table::Surge2 ? 3 : 1))) all << row;
        all.sort();
        return all;
    };
    EXPECT_EQ(rows(*dst, Table::LCData), expected(Table::LCData, {"10200001|2025-03-02 10:00:00"}));
    EXPECT_EQ(rows(*dst, Table::TotalLeakage), expected(Table::TotalLeakage, {"10200001|2025-03-02 10:00:00"}));
    EXPECT_EQ(rows(*dst, Table::Surge2), expected(Table::Surge2, {"10200001|2025-03-04 01:00:00|100|7"}));
    EXPECT_TRUE(rows(*dst, Table::LCData).contains(QStringLiteral("10600002|2025-03-02 11:00:00|21|130|80|88|300|n|") +
                                                   QString::fromLatin1(waveform(3).toHex())));
    EXPECT_EQ(rows(*dst, Table::Surge2).size(), 5);
    dst.reset();
    src.reset();

    // Sensors and last surges as they were; no IMPORT_ or unpacked file left.
    EXPECT_EQ(hashOf(QStringLiteral("arrester.DB")), arresterBefore);
    EXPECT_EQ(hashOf(QStringLiteral("surge2last.DB")), lastBefore);
    QStringList names, namesNow;
    for (const auto& [n, h] : namesBefore) names << n;
    for (const auto& [n, h] : fileHashes(targetDir)) namesNow << n;
    EXPECT_EQ(namesNow, names);
}

TEST_F(MergeTest, SecondMergeOfTheSameArchiveAddsNothing) {
    ScriptedPrompter first({Button::Ok});
    ASSERT_TRUE(merge(first).done());
    const auto once = fileHashes(targetDir);
    MergeOperation op(targetDir);
    ScriptedPrompter second({Button::Ok});
    ASSERT_TRUE(op.run(archive, second).done());
    EXPECT_EQ(op.counts().surges + op.counts().resistive + op.counts().total, 0);
    EXPECT_EQ(askedTexts(second).value(1), QStringLiteral("0 resistive readings, 0 total leakage readings and 0 surges added "
                                                          "from Zip file by merge; 8 were already present"));
    EXPECT_EQ(fileHashes(targetDir), once);
}

TEST_F(MergeTest, FailingCommitLeavesEveryTableAsItWas) {
    // A reader of the local total table that does not let go: the three inserts are made, the
    // commit cannot take the files, and all three are undone.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(QDir(targetDir).filePath(QStringLiteral("TotalLeakage.DB")).toUtf8().constData(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM TOTALLEAKAGE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto before = fileHashes(targetDir);
    ScriptedPrompter prompter({Button::Ok});
    const ArchiveResult result = merge(prompter);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.message, QStringLiteral("database is locked"));
    EXPECT_EQ(prompter.asked().back().kind, Prompter::Kind::Error);
    EXPECT_EQ(fileHashes(targetDir), before);
}

TEST_F(MergeTest, LocalTableWithARuleOfItsOwnIsNotMergedInto) {
    // A trigger that someone put into the local total table: the file is no longer one of ours.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QDir(targetDir).filePath(QStringLiteral("TotalLeakage.DB")).toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE INSERT ON TOTALLEAKAGE BEGIN SELECT RAISE(ABORT, 'refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const auto before = fileHashes(targetDir);
    ScriptedPrompter prompter({Button::Ok});
    const ArchiveResult result = merge(prompter);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.message, QDir(targetDir).filePath(QStringLiteral("TotalLeakage.DB")) +
                                  QStringLiteral(" is not a table file of this program: it holds trigger refuse besides table TOTALLEAKAGE."));
    EXPECT_EQ(fileHashes(targetDir), before);
}

TEST_F(MergeTest, CancelledTouchesNothingAndLeftoversAreReplaced) {
    const auto before = fileHashes(targetDir);
    ScriptedPrompter cancelling({Button::Cancel});
    EXPECT_EQ(merge(cancelling).outcome, Outcome::Cancelled);
    EXPECT_EQ(fileHashes(targetDir), before);

    // An IMPORT_ file left by an interrupted merge is no table of the archive: it goes.
    QFile stale(QDir(targetDir).filePath(QStringLiteral("IMPORT_lcdata.DB")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    MergeOperation op(targetDir);
    ScriptedPrompter prompter({Button::Ok});
    ASSERT_TRUE(op.run(archive, prompter).done());
    EXPECT_EQ(op.counts().resistive, 2);
    EXPECT_FALSE(QFileInfo::exists(stale.fileName()));
}

TEST_F(MergeTest, RemovesTheWorkFoldersOfKilledImportsAndMerges) {
    const PlantedFolders planted(targetDir);
    ScriptedPrompter prompter({Button::Ok});
    ASSERT_TRUE(merge(prompter).done());
    for (const QString& name : planted.leftovers) EXPECT_FALSE(QFileInfo::exists(QDir(targetDir).filePath(name))) << name.toStdString();
    for (const QString& name : planted.others) EXPECT_TRUE(QFileInfo::exists(QDir(targetDir).filePath(name + "/sub/LCData.DB"))) << name.toStdString();
    // Its own work folder went too.
    for (const QString& name : QDir(targetDir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_TRUE(planted.others.contains(name)) << name.toStdString();
}

TEST_F(MergeTest, IntoAnEmptyDirectoryGivesTheArchivesMeasurements) {
    const QString fresh = work.filePath(QStringLiteral("fresh/lcmdata"));
    ScriptedPrompter prompter({Button::Ok});
    ASSERT_TRUE(MergeOperation(fresh).run(archive, prompter).done());
    auto src = source();
    auto dst = db::Database::open(fresh);
    for (Table t : {Table::LCData, Table::TotalLeakage, Table::Surge2}) EXPECT_EQ(rows(*dst, t), rows(*src, t));
    EXPECT_EQ(dst->count(Table::Arrester), 0);
}

}  // namespace
}  // namespace varnek::admin::testing
