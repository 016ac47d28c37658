/*
 * Checks the leakage history loaders, the arrester selection lists and LeakageSession against rows
 * written into the fixture's database. loadResistiveHistory and loadTotalHistory return one
 * sensor's readings strictly after a given time, oldest first. loadMeasurements fetches one
 * reading's waveform blob by sensor and date only when asked. ArresterLists narrows station, then
 * position, then phase. LeakageSession.choose picks an arrester by those three names before
 * rowCount, maxRecommended, lookupError and reportInput are read, and the manufacturer lookup
 * handed to the session decides the recommended limit.
 */
#include "AnalysisFixture.h"

#include "analysis/ArresterLists.h"
#include "analysis/LeakageHistory.h"
#include "analysis/LeakageSession.h"
#include "db/DbError.h"

namespace varnek::analysis::testing {
namespace {

using History = AnalysisTest;

TEST_F(History, ShowsOnlyReadingsAfterUpdatedOldestFirst) {
    addArrester(arrester(10200001));
    addArrester(arrester(10200002, QStringLiteral("AB"), QStringLiteral("T1"), QStringLiteral("S")));
    addResistive(10200001, at(3), 3, 3, 50);
    addResistive(10200001, kUpdated, 99, 99, 50);          // exactly UPDATED: hidden
    addResistive(10200001, kUpdated.addSecs(-1), 98, 98, 50);  // before: hidden
    addResistive(10200001, kUpdated.addSecs(1), 1, 1, 50);
    addResistive(10200001, at(2), 2, 2, 50);
    addResistive(10200002, at(4), 77, 77, 50);  // another sensor

    // The filter is strictly after. The reading at UPDATED, the one a second before it and sensor
    // 10200002's row are all dropped, which leaves three rows sorted as UPDATED+1s, at(2), at(3).
    const auto rows = loadResistiveHistory(*db, 10200001, kUpdated);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].myDate, QStringLiteral("2024-05-01 12:00:01"));
    EXPECT_EQ(rows[1].resCurrent, 2);
    EXPECT_EQ(rows[2].resCurrent, 3);

    // Totals follow the same rule. The one at UPDATED is dropped, and at(2) sorts before at(5)
    // even though it was added later.
    addTotal(10200001, kUpdated, 9.0);
    addTotal(10200001, at(5), 5.5, QStringLiteral("late"));
    addTotal(10200001, at(2), 2.5);
    const auto totals = loadTotalHistory(*db, 10200001, kUpdated);
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].totCurrent, 2.5);
    EXPECT_EQ(totals[1].note, QStringLiteral("late"));
}

TEST_F(History, UpdatedAfterEveryReadingLeavesBothHistoriesEmpty) {
    addResistive(10200001, at(2), 1, 1, 50);
    addTotal(10200001, at(2), 1);
    // at(20) lies after every reading, so both loaders give an empty vector rather than an error.
    EXPECT_TRUE(loadResistiveHistory(*db, 10200001, at(20)).empty());
    EXPECT_TRUE(loadTotalHistory(*db, 10200001, at(20)).empty());
}

TEST_F(History, BlobIsReadOnlyForTheReadingAskedFor) {
    const QByteArray blob(400, '\x5a');
    addResistive(10200001, at(2), 1, 1, 50, {}, blob);
    // The listing rows carry no blob; loadMeasurements reads it separately for the one date asked
    // for.
    const auto rows = loadResistiveHistory(*db, 10200001, kUpdated);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(loadMeasurements(*db, 10200001, rows[0].myDate), blob);
    // A date with no reading yields an empty array, not a throw.
    EXPECT_TRUE(loadMeasurements(*db, 10200001, QStringLiteral("2024-05-09 00:00:00")).isEmpty());
    // toRecord parses the text date back into the same QDateTime that at(2) produced.
    EXPECT_EQ(toRecord(rows[0]).myDate, at(2));
}

TEST_F(History, ListingFieldsFollowTheTablesWithoutTheBlob) {
    EXPECT_EQ(resistiveListingFields(),
              (QStringList{"Arrester", "MyDate", "Temp", "Voltage", "ResCurrent", "StdCond", "Recommended", "Note"}));
    EXPECT_EQ(totalListingFields(), (QStringList{"Arrester", "MyDate", "Temp", "TotCurrent", "Note"}));
}

TEST_F(History, NamesWithQuotesFindExactlyTheirRecords) {
    // Names with single and double quotes must be matched as plain text, so exactly this arrester
    // is found and the other one is not.
    const QString station = QStringLiteral("O'Hare \"North\"");
    const QString pos = QStringLiteral("T'1");
    const QString phase = QStringLiteral("R' OR '1'='1");
    addArrester(arrester(10200001, station, pos, phase));
    addArrester(arrester(10200002, QStringLiteral("Other"), QStringLiteral("T1"), QStringLiteral("R")));
    addResistive(10200001, at(2), 4, 4, 50);

    ArresterLists lists(*db);
    EXPECT_EQ(lists.stations(), (QStringList{station, QStringLiteral("Other")}));
    EXPECT_EQ(lists.positions(station), QStringList{pos});
    EXPECT_EQ(lists.phases(station, pos), QStringList{phase});
    // T1 exists only under another station, so this station has no phases for it.
    EXPECT_TRUE(lists.phases(station, QStringLiteral("T1")).isEmpty());

    LeakageSession session(*db, {});
    ASSERT_TRUE(session.choose(station, pos, phase));
    EXPECT_EQ(session.sensorId(), QStringLiteral("10200001"));
    EXPECT_EQ(session.rowCount(LeakageMode::Resistive), 1);
    // No arrester has phase R at this station and position, so choose returns false and keeps the
    // earlier choice.
    EXPECT_FALSE(session.choose(station, pos, QStringLiteral("R")));
    EXPECT_EQ(session.sensorId(), QStringLiteral("10200001"));  // a failed choice changes nothing
}

TEST_F(History, ListsNameEachStationAndLocationOnceAndEveryPhase) {
    // Added out of order and with repeated stations and positions. The lists come back sorted with
    // each name once.
    addArrester(arrester(10200003, QStringLiteral("B"), QStringLiteral("L1"), QStringLiteral("T")));
    addArrester(arrester(10200001, QStringLiteral("B"), QStringLiteral("L1"), QStringLiteral("R")));
    addArrester(arrester(10200002, QStringLiteral("B"), QStringLiteral("L2"), QStringLiteral("S")));
    addArrester(arrester(10200004, QStringLiteral("A"), QStringLiteral("L1"), QStringLiteral("R")));
    ArresterLists lists(*db);
    EXPECT_EQ(lists.stations(), (QStringList{"A", "B"}));
    EXPECT_EQ(lists.positions(QStringLiteral("B")), (QStringList{"L1", "L2"}));
    EXPECT_EQ(lists.phases(QStringLiteral("B"), QStringLiteral("L1")), (QStringList{"R", "T"}));
}

// One manufacturer lookup behaviour, paired with the limit and error state the session should then
// show.
struct LimitCase {
    const char* name;
    std::function<std::optional<double>(const QString&)> lookup;
    float expected;
    bool error;
};

TEST_F(History, LimitLineComesFromTheManufacturerDataOrIsOne) {
    addArrester(arrester(10200001));
    // A found non-zero value is used as the limit. No value, zero, or a thrown DbError all give a
    // limit of 1, and only the throw leaves a non-empty lookupError.
    const LimitCase cases[] = {
        {"found", [](const QString& t) { return t == "VX-24" ? std::optional<double>(312.5) : std::nullopt; }, 312.5F, false},
        {"unknown type", [](const QString&) { return std::optional<double>(); }, 1.0F, false},
        {"zero", [](const QString&) { return std::optional<double>(0.0); }, 1.0F, false},
        {"unreadable", [](const QString&) -> std::optional<double> { throw db::DbError(QStringLiteral("bad file")); },
         1.0F, true},
    };
    for (const auto& c : cases) {
        // A fresh session for each case, because the lookup is fixed when the session is
        // constructed.
        LeakageSession session(*db, c.lookup);
        ASSERT_TRUE(session.choose(QStringLiteral("AB"), QStringLiteral("T1"), QStringLiteral("R"))) << c.name;
        EXPECT_EQ(session.maxRecommended(), c.expected) << c.name;
        EXPECT_EQ(session.lookupError().isEmpty(), !c.error) << c.name;
    }
}

TEST_F(History, ReportInputCarriesTheCurrentReadingsWaveforms) {
    addArrester(arrester(10200001));
    addResistive(10200001, at(2), 1, 1, 50, {}, QByteArray(400, '\x01'));
    addResistive(10200001, at(3), 2, 2, 50, {}, QByteArray(400, '\x02'));
    addTotal(10200001, at(2), 7);
    LeakageSession session(*db, {});
    ASSERT_TRUE(session.choose(QStringLiteral("AB"), QStringLiteral("T1"), QStringLiteral("R")));
    // With these arguments only the current row's waveforms are loaded. Row 0 stays without
    // measurements, row 1 carries its blob, and the total rows come along as well.
    const auto input = session.reportInput(LeakageMode::Resistive, 1, true);
    ASSERT_TRUE(input.arrester);
    EXPECT_TRUE(input.resistive);
    EXPECT_EQ(input.currentRow, 1);
    ASSERT_EQ(input.resistiveRows.size(), 2u);
    EXPECT_TRUE(input.resistiveRows[0].measurements.isEmpty());
    EXPECT_EQ(input.resistiveRows[1].measurements, QByteArray(400, '\x02'));
    ASSERT_EQ(input.totalRows.size(), 1u);
    EXPECT_EQ(input.totalRows[0].myDate, at(2));
}

}  // namespace
}  // namespace varnek::analysis::testing
