#include "AnalysisFixture.h"

#include "analysis/ArresterChooser.h"

using namespace varnek;
using namespace varnek::analysis;
using namespace varnek::analysis::testing;

namespace {

using Change = ArresterChooser::Change;

// Two stations; AB has locations L2 and T1, T1 with two phases; a name with a quote.
class Chooser : public AnalysisTest {
protected:
    void SetUp() override {
        addArrester(arrester(10200001, "AB", "T1", "R"));
        addArrester(arrester(10200002, "AB", "T1", "S"));
        addArrester(arrester(10200003, "AB", "L2", "R"));
        addArrester(arrester(10200004, "O'Hare", "T1", "R"));
    }
    ArresterChooser chooser{*db};
};

}  // namespace

TEST_F(Chooser, EachListNarrowsTheNext) {
    EXPECT_EQ(chooser.enterStation(), Change::Stations);
    EXPECT_EQ(chooser.stations(), (QStringList{"AB", "O'Hare"}));
    EXPECT_EQ(chooser.chooseStation("AB"), Change::Locations | Change::Phases);
    EXPECT_EQ(chooser.locations(), (QStringList{"L2", "T1"}));  // each location once
    EXPECT_TRUE(chooser.phases().isEmpty());
    EXPECT_FALSE(chooser.queryOpen());
    EXPECT_EQ(chooser.chooseLocation("T1"), Change::Phases);
    EXPECT_EQ(chooser.phases(), (QStringList{"R", "S"}));  // one phase per arrester
    EXPECT_TRUE(chooser.queryOpen());
    const auto choice = chooser.choosePhase("S");
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->station, QStringLiteral("AB"));
    EXPECT_EQ(choice->location, QStringLiteral("T1"));
    EXPECT_EQ(choice->phase, QStringLiteral("S"));
    EXPECT_EQ(chooser.phase(), QStringLiteral("S"));

    // Names reach the database as they are, quote included.
    chooser.chooseStation("O'Hare");
    EXPECT_EQ(chooser.locations(), QStringList{"T1"});
    chooser.chooseLocation("T1");
    EXPECT_EQ(chooser.phases(), QStringList{"R"});
}

// A new station choice closes the arrester query and empties the phase list, but picks no
// arrester: the window keeps showing the previous one until a phase is chosen.
TEST_F(Chooser, AnotherStationClosesTheQueryUntilALocationIsChosen) {
    chooser.enterStation();
    chooser.chooseStation("AB");
    chooser.chooseLocation("T1");
    ASSERT_TRUE(chooser.choosePhase("R"));
    chooser.chooseStation("O'Hare");
    EXPECT_FALSE(chooser.queryOpen());
    EXPECT_TRUE(chooser.phase().isEmpty());  // "An arrester must be chosen" from here
    EXPECT_FALSE(chooser.choosePhase("S").has_value());
    chooser.chooseLocation("T1");
    EXPECT_TRUE(chooser.choosePhase("R").has_value());
}

// Entering the station list again clears its choice and closes the query; the other two lists
// keep their entries, but a phase chosen from them picks nothing, and a location chosen lists
// no phases while no station is chosen.
TEST_F(Chooser, EnteringTheStationListAgainPicksNothingUntilAStationIsChosen) {
    chooser.enterStation();
    chooser.chooseStation("AB");
    chooser.chooseLocation("T1");
    addArrester(arrester(10200009, "CD", "T1", "R"));
    EXPECT_EQ(chooser.enterStation(), Change::Stations);
    EXPECT_EQ(chooser.stations(), (QStringList{"AB", "CD", "O'Hare"}));
    EXPECT_TRUE(chooser.station().isEmpty());
    EXPECT_EQ(chooser.phases(), (QStringList{"R", "S"}));
    EXPECT_FALSE(chooser.choosePhase("R").has_value());
    EXPECT_EQ(chooser.phase(), QStringLiteral("R"));  // shown, but nothing read
    chooser.chooseLocation("L2");
    EXPECT_TRUE(chooser.phases().isEmpty());
    EXPECT_FALSE(chooser.queryOpen());
}

TEST_F(Chooser, ClearingForAMissingArresterEmptiesLocationAndPhase) {
    chooser.enterStation();
    chooser.chooseStation("AB");
    chooser.chooseLocation("T1");
    chooser.choosePhase("R");
    EXPECT_EQ(chooser.clearLocationAndPhase(), Change::Locations | Change::Phases);
    EXPECT_TRUE(chooser.locations().isEmpty());
    EXPECT_TRUE(chooser.phases().isEmpty());
    EXPECT_TRUE(chooser.phase().isEmpty());
    EXPECT_EQ(chooser.stations(), (QStringList{"AB", "O'Hare"}));
}
