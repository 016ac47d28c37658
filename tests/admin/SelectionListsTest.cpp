/*
 * Checks SelectionLists, which answers the administration window's choice lists from the sensors
 * the fixture stores: distinct stations, distinct positions of a station, the values found at one
 * station and position, the first sensor matching station, position and phase, and every serial
 * number. SetUp inserts six sensors out of serial order, so the tests can tell table order from
 * insertion order. It also inserts a station whose name holds both quote marks and a phase letter
 * outside ASCII, to show that names are matched exactly as text.
 */
#include "AdminFixture.h"

#include "admin/SelectionLists.h"

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;

namespace {

class SelectionListsTest : public AdminTest {
protected:
    // Built on the fixture's database; each test reads it after SetUp has inserted the six
    // sensors.
    SelectionLists lists{*db};

    // Starts from the fixture's sensor() for the station, position and phase, then overrides the
    // two voltages, the arrester serial and the operating voltage; an empty `op` stores no
    // operating voltage.
    void add(std::int64_t id, const QString& station, const QString& pos, const QString& phase, double sys, double rat,
             const QString& aId, std::optional<double> op) {
        db::ArresterRecord r = sensor(id, station, pos, phase);
        r.sysVoltage = sys;
        r.ratVoltage = rat;
        r.aId = aId;
        r.opVoltage = op;
        table.insert(r);
    }

    void SetUp() override {
        add(10200005, "AB", "T1", "R", 132, 120, "A1", 76);
        add(10200001, "AB", "T1", "S", 132, 96, "A2", std::nullopt);
        add(10200003, "AB", "T2", "R", 20, 24, "A3", 19.5);
        add(10200004, "CD", "L1", "R", 400, 360, "", 280);
        // 10200007 repeats AB/T1/R with another system voltage, so AB/T1 holds R twice and locate
        // has two candidates, of which 10200005 comes first in serial order.
        add(10200007, "AB", "T1", "R", 145.5, 120, "A1", 76);
        add(10200009, "O'Brien \"1\"", "T 1", "Ø", 132, 120, "", std::nullopt);
    }
};

TEST_F(SelectionListsTest, StationsAndPositionsAreDistinct) {
    EXPECT_EQ(lists.stations(), (QStringList{"AB", "CD", "O'Brien \"1\""}));
    EXPECT_EQ(lists.positions("AB"), (QStringList{"T1", "T2"}));
    EXPECT_EQ(lists.positions(""), QStringList());
    EXPECT_EQ(lists.positions("O'Brien \"1\""), QStringList{"T 1"});
    // A quote in the name is a letter of the name, not the end of it.
    EXPECT_EQ(lists.positions("x' OR '1'='1"), QStringList());
}

TEST_F(SelectionListsTest, PositionValuesKeepPhaseRepeatsAndDistinctValueTexts) {
    const PositionValues v = lists.atPosition("AB", "T1");
    // Table order is serial-number order.
    EXPECT_EQ(v.phases, (QStringList{"S", "R", "R"}));
    // Value lists are distinct texts: 132 is held by two AB/T1 sensors but listed once, and the
    // one sensor without an operating voltage adds nothing to opVoltages.
    EXPECT_EQ(v.sysVoltages, (QStringList{"132", "145.5"}));
    EXPECT_EQ(v.ratVoltages, (QStringList{"96", "120"}));
    EXPECT_EQ(v.arresterSerials, (QStringList{"A2", "A1"}));
    EXPECT_EQ(v.opVoltages, QStringList{"76"});
    EXPECT_EQ(lists.atPosition("O'Brien \"1\"", "T 1").phases, QStringList{"Ø"});
    // An empty position matches no stored sensor, so every list is empty.
    EXPECT_TRUE(lists.atPosition("AB", "").phases.isEmpty());
}

TEST_F(SelectionListsTest, LocateFindsTheFirstExactMatchInTableOrder) {
    EXPECT_EQ(lists.locate("AB", "T1", "R")->id, 10200005);
    EXPECT_EQ(lists.locate("O'Brien \"1\"", "T 1", "Ø")->id, 10200009);
    // Matching is exact: a lower-case station or a trailing blank on the phase finds nothing.
    EXPECT_FALSE(lists.locate("ab", "T1", "R"));
    EXPECT_FALSE(lists.locate("AB", "T1", "R "));
}

// Every stored serial is listed once, ascending, whatever the insertion order in SetUp.
TEST_F(SelectionListsTest, SerialsInTableOrder) {
    EXPECT_EQ(lists.serials(),
              (QStringList{"10200001", "10200003", "10200004", "10200005", "10200007", "10200009"}));
}

}  // namespace
