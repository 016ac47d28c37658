// Compacting the database: the same rows afterwards, no copy left behind, and stopping or being
// refused leaves every file as it was.
#include "TransferFixture.h"

#include "Cli.h"
#include "admin/CompactOperation.h"
#include "db/DatabaseLock.h"
#include "db/HistoryLayout.h"

#include <QRegularExpression>
#include <QTextStream>

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;

namespace {

struct Grown {
    QTemporaryDir dir;
    QString lcmdata = dir.filePath(QStringLiteral("lcmdata"));

    // Readings added sensor by sensor in turns, as campaigns add them, and some removed again, so
    // the files have pages to give back.
    Grown() {
        const auto db = db::Database::open(lcmdata);
        for (int s = 0; s < 20; ++s) addSensor(*db, 10500000 + s, QStringLiteral("Millbrook"));
        for (int c = 0; c < 40; ++c) {
            db::Transaction t(*db);
            for (int s = 0; s < 20; ++s) {
                addReading(*db, 10500000 + s, at(1, 0).addDays(c * 30).addSecs(s * 60), 10 + c, waveform(c + s));
                addTotal(*db, 10500000 + s, at(1, 0).addDays(c * 30).addSecs(s * 60), 0.5 + c);
                addSurge(*db, 10500000 + s, at(1, 0).addDays(c * 30 - 3), 100, c);
            }
            t.commit();
        }
        db->prepare(QStringLiteral("DELETE FROM LCDATA WHERE Arrester >= 10500015")).run();
    }

    QStringList content() const {
        const auto db = db::Database::open(lcmdata);
        QStringList all;
        for (db::Table t : {db::Table::Arrester, db::Table::LCData, db::Table::TotalLeakage, db::Table::Surge2, db::Table::Surge2Last})
            all << rows(*db, t);
        return all;
    }
};

}  // namespace

TEST(Compact, KeepsEveryRowFreesPagesAndLeavesNoCopyBehind) {
    Grown g;
    const QStringList before = g.content();
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = cli::runCli({QStringLiteral("--data-dir"), g.dir.path(), QStringLiteral("compact")}, g.dir.path(), o, e);
    o.flush();
    e.flush();
    ASSERT_EQ(code, 0) << err.toStdString();
    const QRegularExpression said(QStringLiteral("^compacted: ([0-9.]+) MB of tables before, ([0-9.]+) MB after\n$"));
    const auto m = said.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    EXPECT_LT(m.captured(2).toDouble(), m.captured(1).toDouble());
    EXPECT_EQ(g.content(), before);
    // Only the database's own files remain: no backups, no work folders.
    const QStringList files = QDir(g.lcmdata).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& f : files) EXPECT_TRUE(f.endsWith(QStringLiteral(".DB"))) << f.toStdString();
}

TEST(Compact, StoppedOrRefusedLeavesEveryFileAsItWas) {
    Grown g;
    const auto before = fileHashes(g.lcmdata);

    // Stopped: nothing swapped.
    std::atomic<bool> stop{true};
    ScriptedPrompter yes({}, Prompter::Button::Ok);
    CompactOperation stopped(g.lcmdata, fixedClock());
    EXPECT_EQ(stopped.run(yes, {}, {}, &stop).outcome, ArchiveResult::Outcome::Cancelled);
    EXPECT_EQ(fileHashes(g.lcmdata), before);

    // Declined at the question.
    ScriptedPrompter no({Prompter::Button::Cancel});
    EXPECT_EQ(CompactOperation(g.lcmdata, fixedClock()).run(no).outcome, ArchiveResult::Outcome::Cancelled);
    ASSERT_EQ(no.asked().size(), 1u);
    EXPECT_EQ(no.asked().front().text, CompactOperation::question());
    EXPECT_EQ(fileHashes(g.lcmdata), before);

    // Another writer at work: refused at once, naming it.
    {
        const auto db = db::Database::open(g.lcmdata);
        const auto writer = db->lockForWriting(QStringLiteral("the receive session"));
        const auto held = fileHashes(g.lcmdata);
        ScriptedPrompter told({}, Prompter::Button::Ok);
        const ArchiveResult r = CompactOperation(g.lcmdata, fixedClock()).run(told);
        EXPECT_EQ(r.outcome, ArchiveResult::Outcome::Refused);
        EXPECT_TRUE(r.message.contains(QStringLiteral("the receive session"))) << r.message.toStdString();
        EXPECT_EQ(fileHashes(g.lcmdata), held);
    }
}

// A history grown campaign by campaign is found scattered, and in order once compacted; one
// written in key order (its pages alternating with the table's) is in order; a small one is too
// small to judge.
TEST(Compact, AScatteredHistoryIsFoundAndCompactingPutsItInOrder) {
    Grown small;
    EXPECT_EQ(db::HistoryLayout::inOrderShare(*db::Database::open(small.lcmdata), db::Table::TotalLeakage), std::nullopt);
    EXPECT_FALSE(db::HistoryLayout::scattered(*db::Database::open(small.lcmdata)));

    QTemporaryDir inKeyOrder;
    {
        const auto db = db::Database::open(inKeyOrder.filePath(QStringLiteral("lcmdata")));
        db::Transaction t(*db);
        for (int r = 0; r < 60000; ++r) addTotal(*db, 10500001, at(1, 0).addSecs(qint64(r) * 3600), 0.3);
        t.commit();
        const auto share = db::HistoryLayout::inOrderShare(*db, db::Table::TotalLeakage);
        ASSERT_TRUE(share.has_value());
        EXPECT_GT(*share, 0.9);
        EXPECT_FALSE(db::HistoryLayout::scattered(*db));
    }

    QTemporaryDir dir;
    const QString lcmdata = dir.filePath(QStringLiteral("lcmdata"));
    {
        const auto db = db::Database::open(lcmdata);
        for (int c = 0; c < 120; ++c) {  // 60 000 total readings, about 3 MB of index
            db::Transaction t(*db);
            for (int s = 0; s < 500; ++s) addTotal(*db, 10500000 + s, at(1, 0).addDays(c * 30).addSecs(s * 60), 0.5 + c);
            t.commit();
        }
    }
    const auto grown = db::HistoryLayout::inOrderShare(*db::Database::open(lcmdata), db::Table::TotalLeakage);
    ASSERT_TRUE(grown.has_value());
    EXPECT_LT(*grown, 0.2);
    EXPECT_TRUE(db::HistoryLayout::scattered(*db::Database::open(lcmdata)));

    ScriptedPrompter yes({}, Prompter::Button::Ok);
    ASSERT_EQ(CompactOperation(lcmdata, fixedClock()).run(yes).outcome, ArchiveResult::Outcome::Done);
    const auto compacted = db::HistoryLayout::inOrderShare(*db::Database::open(lcmdata), db::Table::TotalLeakage);
    ASSERT_TRUE(compacted.has_value());
    EXPECT_GT(*compacted, 0.9);
    EXPECT_FALSE(db::HistoryLayout::scattered(*db::Database::open(lcmdata)));
}
