// Saving the surges of one receive row: the two passes from both ends, the SURGE2LAST bookmark
// and the transaction around it all.
#include "SavingFixture.h"

#include "db/DbError.h"
#include "evaluation/SurgeSaving.h"

namespace varnek::test {
namespace {

constexpr std::int64_t kSerial = 10500001;

QString day(int d) { return QStringLiteral("2024-05-%1 12:00:00").arg(d, 2, 10, QLatin1Char('0')); }
std::string key(int seqNr, int d) { return std::to_string(seqNr) + "@" + day(d).toStdString(); }

class SurgeSavingTest : public SavingFixture {
protected:
    // Surges with these sequence numbers, in order of arrival, each dated on the day of its number.
    void receive(std::vector<int> seqNrs, int receiveNo = 1, std::int64_t serial = kSerial) {
        int internal = 0;
        for (int n : seqNrs) addTempSurge(serial, receiveNo, internal++, n, day(n));
    }
};

TEST_F(SurgeSavingTest, FirstSaveStoresAllAndSetsTheBookmarkToTheFirstArrived) {
    receive({5, 6, 7});
    EXPECT_EQ(saveSurges(*db, kSerial, 1), 3);
    // Pass 1 walks from the last arrived.
    EXPECT_EQ(savedSurges(kSerial), (std::vector<std::string>{key(7, 7), key(6, 6), key(5, 5)}));
    EXPECT_EQ(bookmarks(kSerial), std::vector<std::string>{key(5, 5)});
    EXPECT_EQ(count(db::Table::Surge2Temp), 3);  // the temporary surges stay
}

TEST_F(SurgeSavingTest, AStoredSurgeInTheMiddleStopsBothPasses) {
    addSurge(kSerial, 6, day(6));
    receive({5, 6, 7});
    EXPECT_EQ(saveSurges(*db, kSerial, 1), 2);
    EXPECT_EQ(savedSurges(kSerial), (std::vector<std::string>{key(6, 6), key(7, 7), key(5, 5)}));
    EXPECT_EQ(bookmarks(kSerial), std::vector<std::string>{key(5, 5)});
}

TEST_F(SurgeSavingTest, NewSurgesBetweenStoredOnesAreNotReached) {
    addSurge(kSerial, 3, day(3));
    addSurge(kSerial, 5, day(5));
    receive({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(saveSurges(*db, kSerial, 1), 4);
    EXPECT_EQ(savedSurges(kSerial),
              (std::vector<std::string>{key(3, 3), key(5, 5), key(7, 7), key(6, 6), key(1, 1), key(2, 2)}));
}

TEST_F(SurgeSavingTest, ASurgeIsTheSameOnlyWithTheSameNumberAndDate) {
    addSurge(kSerial, 6, day(16));       // the number again, another date: a new surge
    addSurge(10500002, 6, day(6));       // another arrester's surge
    receive({6});
    EXPECT_EQ(saveSurges(*db, kSerial, 1), 1);
    EXPECT_EQ(savedSurges(kSerial), (std::vector<std::string>{key(6, 16), key(6, 6)}));
}

TEST_F(SurgeSavingTest, ALaterSaveMovesTheBookmark) {
    receive({5, 6, 7}, 1);
    saveSurges(*db, kSerial, 1);
    // The next campaign repeats the last surge and brings two new ones.
    receive({7, 8, 9}, 2);
    EXPECT_EQ(saveSurges(*db, kSerial, 2), 2);
    EXPECT_EQ(bookmarks(kSerial), std::vector<std::string>{key(7, 7)});
    EXPECT_EQ(savedSurges(kSerial).size(), 5U);

    // Nothing new at all still points the bookmark at the first arrived.
    receive({8, 9}, 3);
    EXPECT_EQ(saveSurges(*db, kSerial, 3), 0);
    EXPECT_EQ(bookmarks(kSerial), std::vector<std::string>{key(8, 8)});
}

TEST_F(SurgeSavingTest, OnlyTheRowsOwnSurgesCountAndNoneLeavesTheBookmark) {
    receive({5, 6}, 1);
    saveSurges(*db, kSerial, 1);
    receive({40, 41}, 2, 10500002);  // another sensor's row
    receive({42}, 3);                // the same sensor, another row

    EXPECT_EQ(saveSurges(*db, kSerial, 2), 0);
    EXPECT_EQ(saveSurges(*db, kSerial, 9), 0);
    EXPECT_EQ(savedSurges(kSerial), (std::vector<std::string>{key(6, 6), key(5, 5)}));
    EXPECT_EQ(bookmarks(kSerial), std::vector<std::string>{key(5, 5)});
}

TEST_F(SurgeSavingTest, ArrivalOrderIsTheInternalNumberNotTheSequenceNumber) {
    // Second block first in the table: SeqNrInternal 10 arrived after 0..2.
    addTempSurge(kSerial, 1, 10, 9990, day(20));
    addTempSurge(kSerial, 1, 0, 9987, day(17));
    addTempSurge(kSerial, 1, 1, 9988, day(18));
    addTempSurge(kSerial, 1, 2, 9989, day(19));
    addSurge(kSerial, 9988, day(18));
    EXPECT_EQ(saveSurges(*db, kSerial, 1), 3);
    EXPECT_EQ(savedSurges(kSerial),
              (std::vector<std::string>{key(9988, 18), key(9990, 20), key(9989, 19), key(9987, 17)}));
    EXPECT_EQ(bookmarks(kSerial), std::vector<std::string>{key(9987, 17)});
}

TEST_F(SurgeSavingTest, AFailingBookmarkKeepsTheSurgesUnsavedToo) {
    receive({5, 6, 7});
    failOn("BEFORE INSERT", "surge2last.SURGE2LAST");
    EXPECT_THROW(saveSurges(*db, kSerial, 1), db::DbError);
    EXPECT_TRUE(savedSurges(kSerial).empty());
    EXPECT_TRUE(bookmarks(kSerial).empty());
    stopFailing();
    EXPECT_EQ(saveSurges(*db, kSerial, 1), 3);
}

}  // namespace
}  // namespace varnek::test
