/*
 * Tests the download of a sensor's surge blocks through DialogueHarness, where a scripted
 * transceiver answers G, K and F for one sensor, sends blocks, then U. Each test checks the PC's
 * answer to each block, the grid's Surge column and the rows stored in SURGE2TEMP.
 */
#include "DialogueHarness.h"

#include "db/Statement.h"

#include <gmock/gmock.h>

namespace varnek::test {
namespace {

struct StoredSurge {
    int seqNr;
    int seqNrInternal;
    int ampere;
    QString myDate;
    bool operator==(const StoredSurge&) const = default;
};

// Lets gtest print a StoredSurge in failure messages.
void PrintTo(const StoredSurge& s, std::ostream* os) {
    *os << "{" << s.seqNr << ", " << s.seqNrInternal << ", " << s.ampere << ", " << s.myDate.toStdString() << "}";
}

// Rows are ordered by SeqNrInternal, so comparisons follow each record's position in its block,
// not its sequence number.
std::vector<StoredSurge> storedSurges(const db::Database& db, std::int64_t arrester, int receiveNo) {
    db::Statement q = db.prepare(QStringLiteral(
        "SELECT SeqNr, SeqNrInternal, Ampere, MyDate FROM SURGE2TEMP WHERE Arrester = ?1 AND ReceiveNo = ?2 "
        "ORDER BY SeqNrInternal"));
    q.bind(1, arrester).bind(2, receiveNo);
    std::vector<StoredSurge> rows;
    while (q.step())
        rows.push_back({static_cast<int>(q.integer(0)), static_cast<int>(q.integer(1)), static_cast<int>(q.integer(2)),
                        q.text(3)});
    return rows;
}

SurgeSpec at(std::array<int, 7> time, int ampereClass, int seq, bool damaged = false) {
    SurgeSpec s;
    s.time = time;
    s.ampereClass = ampereClass;
    s.seq = seq;
    s.damaged = damaged;
    return s;
}

// One sensor's K, F and then the given blocks, the first as '?', the others as '+'.
struct Download {
    DialogueHarness h;

    // Each inner vector is one block's records; an empty vector is a block with no records, which
    // the tests use to end a download.
    ReceiveOutcome run(const std::vector<std::vector<Bytes>>& blocks) {
        h.transceiver.then(gReply());
        h.transceiver.then(kReply("10500007", 1));
        h.transceiver.then(fReply("10500007", 1));
        bool first = true;
        for (const auto& b : blocks) {
            h.transceiver.then(reply(first ? '?' : '+', blockData(b)));
            first = false;
        }
        h.transceiver.then(uReply());
        return h.run();
    }
    // The answers to the blocks: what the PC wrote after its '?'.
    std::string blockAnswers() const { return h.letters().substr(4); }
    QString column() const { return h.grid.cell(0, ReceiveGridRow::Surge); }
    std::vector<StoredSurge> stored() const { return storedSurges(*h.database.db, 10500007, 1); }
};

// A first block with no records is answered N, and the column shows NONE.
TEST(SurgeDownload, SensorWithoutSurges) {
    Download d;
    ASSERT_EQ(d.run({{}}), ReceiveOutcome::Finished);
    EXPECT_EQ(d.blockAnswers(), "N");
    EXPECT_EQ(d.column(), QStringLiteral("NONE"));
    EXPECT_TRUE(d.stored().empty());
    // The next sensor gets a row of its own.
    EXPECT_EQ(d.h.grid.rowCount(), 2);
}

// fullBlock(40, 5) counts sequence numbers down from 40 with class 5, which is 10000 A;
// SeqNrInternal is each record's index 0 to 7 in the block.
TEST(SurgeDownload, ExactlyOneFullBlock) {
    Download d;
    ASSERT_EQ(d.run({fullBlock(40, 5), {}}), ReceiveOutcome::Finished);
    EXPECT_EQ(d.blockAnswers(), "+N");
    EXPECT_EQ(d.column(), QStringLiteral("OK"));
    const auto rows = d.stored();
    ASSERT_EQ(rows.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].seqNr, 40 - i);
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].seqNrInternal, i);
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].ampere, 10000);
    }
    EXPECT_EQ(rows[0].myDate, QStringLiteral("2024-04-20 23:15:00"));
}

TEST(SurgeDownload, WireExampleIsStoredWithItsDateClassAndNumber) {
    Download d;
    ASSERT_EQ(d.run({{surgeRecord(at({20, 5, 11, 12, 14, 30, 0}, 3, 1234))}, {}}), ReceiveOutcome::Finished);
    EXPECT_THAT(d.stored(), ::testing::ElementsAre(StoredSurge{1234, 0, 1000, QStringLiteral("2005-11-12 14:30:00")}));
}

// SeqNrInternal advances by ten per block, so the second block starts at 10. Row 10 is that
// block's third record: internal 10+2=12 and sequence 92-2=90.
TEST(SurgeDownload, SecondBlockCountsInTens) {
    Download d;
    ASSERT_EQ(d.run({fullBlock(100), fullBlock(92), {}}), ReceiveOutcome::Finished);
    EXPECT_EQ(d.blockAnswers(), "++N");
    const auto rows = d.stored();
    ASSERT_EQ(rows.size(), 16u);
    // The third record of the second block.
    EXPECT_EQ(rows[10].seqNrInternal, 12);
    EXPECT_EQ(rows[10].seqNr, 90);
}

// The damaged fourth record is answered N at once. Records 0 to 2 stay stored and the column still
// reads OK.
TEST(SurgeDownload, DamagedRecordEndsTheSensorsDataButKeepsWhatCameBefore) {
    std::vector<Bytes> block = fullBlock(60);
    block[3] = surgeRecord(at({20, 24, 4, 20, 20, 15, 0}, 2, 57, true));
    Download d;
    ASSERT_EQ(d.run({block}), ReceiveOutcome::Finished);
    EXPECT_EQ(d.blockAnswers(), "N");
    EXPECT_EQ(d.column(), QStringLiteral("OK"));
    EXPECT_EQ(d.stored().size(), 3u);
}

TEST(SurgeDownload, DamagedFirstRecordStillShowsOk) {
    std::vector<Bytes> block = fullBlock(60);
    block[0] = surgeRecord(at({20, 24, 4, 20, 20, 15, 0}, 2, 60, true));
    Download d;
    ASSERT_EQ(d.run({block}), ReceiveOutcome::Finished);
    EXPECT_EQ(d.blockAnswers(), "N");
    EXPECT_EQ(d.column(), QStringLiteral("OK"));
    EXPECT_TRUE(d.stored().empty());
}

// Of the eight records only 11 and 17 are stored. Record 17 keeps internal number 6, its place in
// the block, although records before it were dropped. Class 4 gives 5000 A, a time equal to the PC
// clock is taken and one second later is not, and no question is asked.
TEST(SurgeDownload, RecordsThatCannotBeStoredAreLeftOutSilently) {
    Download d;  // the PC's clock says 2024-06-01 12:00
    const std::vector<Bytes> block = {
        surgeRecord(at({20, 24, 5, 1, 8, 0, 0}, 1, 11)),
        surgeRecord(at({20, 24, 13, 1, 8, 0, 0}, 1, 12)),   // month 13
        surgeRecord(at({20, 24, 6, 2, 12, 0, 0}, 1, 13)),   // a day ahead of the PC
        surgeRecord(at({20, 24, 6, 1, 12, 0, 1}, 1, 14)),   // a second ahead
        surgeRecord(at({20, 24, 5, 1, 9, 0, 0}, 0, 15)),    // class 0
        surgeRecord(at({20, 24, 5, 1, 10, 0, 0}, 6, 16)),   // class 6
        surgeRecord(at({20, 24, 6, 1, 12, 0, 0}, 4, 17)),   // exactly now
        surgeRecord(at({0, 0, 0, 0, 0, 0, 0}, 0, 0)),       // filler
    };
    ASSERT_EQ(d.run({block, {}}), ReceiveOutcome::Finished);
    EXPECT_EQ(d.blockAnswers(), "+N");
    EXPECT_THAT(d.stored(), ::testing::ElementsAre(StoredSurge{11, 0, 10, QStringLiteral("2024-05-01 08:00:00")},
                                                   StoredSurge{17, 6, 5000, QStringLiteral("2024-06-01 12:00:00")}));
    EXPECT_TRUE(d.h.prompter.asked().empty());
}

// Eight rows with the last internal number 7 show that the repeat of the block is not stored under
// 10 to 17.
TEST(SurgeDownload, SameBlockTwiceIsStoredOnce) {
    Download d;
    ASSERT_EQ(d.run({fullBlock(30), fullBlock(30), {}}), ReceiveOutcome::Finished);
    EXPECT_EQ(d.blockAnswers(), "++N");
    const auto rows = d.stored();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows.back().seqNrInternal, 7);
}

// Dates stay valid for every n: month 1 to 12, day 1 to 28, hour and minute in range, year 2023.
// After 64 '+' answers, 64×8=512 rows are stored. The last has internal 63×10+7=637 and sequence
// 63×8+7=511.
TEST(SurgeDownload, AtMostSixtyFourBlocksAreTaken) {
    std::vector<std::vector<Bytes>> blocks;
    for (int b = 0; b <= 65; ++b) {
        std::vector<Bytes> block;
        for (int i = 0; i < 8; ++i) {
            const int n = b * 8 + i;
            block.push_back(surgeRecord(at({20, 23, 1 + n / 100 % 12, 1 + n % 28, n % 24, n % 60, 0}, 1, n)));
        }
        blocks.push_back(block);
    }
    Download d;
    // The 65th block frame (the 64th '+') is answered with N and not decoded; the transceiver
    // then goes on with U, so the 66th block is never asked for.
    blocks.resize(65);
    ASSERT_EQ(d.run(blocks), ReceiveOutcome::Finished);
    EXPECT_EQ(d.blockAnswers(), std::string(64, '+') + "N");
    const auto rows = d.stored();
    ASSERT_EQ(rows.size(), 512u);
    EXPECT_EQ(rows.back().seqNrInternal, 637);
    EXPECT_EQ(rows.back().seqNr, 511);
    EXPECT_EQ(d.column(), QStringLiteral("OK"));
}

// The second sensor's surges are read under receive number 2, and the table holds 8+8=16 rows in
// all.
TEST(SurgeDownload, SurgesGoToTheirSensorsRow) {
    DialogueHarness h;
    h.transceiver.then(gReply());
    for (const char* serial : {"10500001", "10500002"}) {
        h.transceiver.then(kReply(serial, 1));
        h.transceiver.then(fReply(serial, 1));
        h.transceiver.then(reply('?', blockData(fullBlock(20))));
        h.transceiver.then(reply('+', blockData({})));
    }
    h.transceiver.then(uReply());
    ASSERT_EQ(h.run(), ReceiveOutcome::Finished);
    // The same surge numbers of two sensors are two sets of surges.
    EXPECT_EQ(storedSurges(*h.database.db, 10500001, 1).size(), 8u);
    EXPECT_EQ(storedSurges(*h.database.db, 10500002, 2).size(), 8u);
    EXPECT_EQ(h.database.count(db::Table::Surge2Temp), 16);
}

}  // namespace
}  // namespace varnek::test
