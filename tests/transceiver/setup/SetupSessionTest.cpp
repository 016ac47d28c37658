/*
 * Unit tests of SetupSession's selection boxes and entry list against the fixture database. A
 * ScriptedPrompter records every message the session raises instead of showing it. The boxes fill
 * in a fixed order (refreshStations, chooseStation, choosePosition, choosePhase), and each add
 * call reads the current selection, so the choose helper replays that order before every add. The
 * final test checks the captions and values that setupReportFields derives from a single arrester
 * record.
 */
#include "SetupFixture.h"

#include "base/Prompter.h"
#include "transceiver/SetupReportFields.h"
#include "transceiver/SetupSession.h"
#include "transceiver/SetupTexts.h"

#include <gtest/gtest.h>

using namespace varnek;
using namespace varnek::setup;
using varnek::test::SetupFixture;

namespace {

struct SessionTest : testing::Test {
    SetupFixture fx;
    ScriptedPrompter prompter;
    // Members are built in declaration order, so fx has opened the database and prompter exists
    // before session binds to both by reference.
    SetupSession session{*fx.database, prompter};

    // Only the message texts are returned; the tests check kind and buttons through
    // prompter.asked() directly.
    QStringList asked() const {
        QStringList t;
        for (const auto& a : prompter.asked()) t << a.text;
        return t;
    }

    // An empty position or phase leaves that box unchosen, which the empty-box cases below depend
    // on.
    void choose(const QString& station, const QString& pos = {}, const QString& phase = {}) {
        session.refreshStations();
        session.chooseStation(station);
        if (!pos.isEmpty()) session.choosePosition(pos);
        if (!phase.isEmpty()) session.choosePhase(phase);
    }
};

TEST_F(SessionTest, BoxesNarrowDownFromStationToPhase) {
    // The station list is empty until refreshStations is called.
    session.refreshStations();
    EXPECT_EQ(session.stationItems(), (QStringList{"AB", "O'Hara"}));
    // The station name with a quote reaches the database as a bound value.
    session.chooseStation(QStringLiteral("O'Hara"));
    EXPECT_EQ(session.positionItems(), QStringList{"L1"});
    // Switching stations replaces the position list and leaves the phase list empty until a
    // position is chosen.
    session.chooseStation(QStringLiteral("AB"));
    EXPECT_EQ(session.positionItems(), (QStringList{"T1", "T2"}));
    EXPECT_TRUE(session.phaseItems().isEmpty());
    session.choosePosition(QStringLiteral("T1"));
    EXPECT_EQ(session.phaseItems(), (QStringList{"R", "S", "T"}));
    EXPECT_TRUE(session.phase().isEmpty());
    // A new station forgets the position and the phases of the old one.
    session.chooseStation(QStringLiteral("O'Hara"));
    EXPECT_TRUE(session.position().isEmpty());
    EXPECT_TRUE(session.phaseItems().isEmpty());
}

TEST_F(SessionTest, AddSelectedBuildsTheEntryWithTheLastSurge) {
    choose(QStringLiteral("O'Hara"), QStringLiteral("L1"), QStringLiteral("S"));
    EXPECT_EQ(session.addSelected(), AddResult::Added);
    choose(QStringLiteral("AB"), QStringLiteral("T1"), QStringLiteral("S"));
    EXPECT_EQ(session.addSelected(), AddResult::Added);
    // shown() holds only the name part of each entry, while entries() holds the full text that is
    // sent.
    EXPECT_EQ(session.list().shown(), (QStringList{"O'H_L1__S__", "AB__T1__S__"}));
    // Traced from the fixture, O'Hara gives id 10500005, system voltage 24 as "024", 50, its last
    // surge on 2023-05-06 at 07:08:09, seq 77 as "0077", mode 1 and rated 21 as "0021". AB/T1/S
    // has no surge row, so its date, time and sequence fields are all zeros.
    EXPECT_EQ(session.list().entries(),
              (QStringList{"O'H_L1__S__:10500005:024:50:23-05-06,07:08:09:0077:1:0021",
                           "AB__T1__S__:10500002:132:50:00-00-00,00:00:00:0000:3:0120"}));
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(SessionTest, EmptyBoxesAreNamedOneAtATime) {
    struct Case {
        const char* station;
        const char* pos;
        AddResult result;
        QString text;
    };
    // Each case leaves just the first empty box unfilled, and the session names only that one in a
    // single Ok-only confirmation.
    for (const Case& c : {Case{"", "", AddResult::NoStation, kNoStation},
                          Case{"AB", "", AddResult::NoPosition, kNoPosition},
                          Case{"AB", "T1", AddResult::NoPhase, kNoPhase}}) {
        // The recorded questions are cleared so each case checks only its own message.
        prompter.clear();
        choose(QString::fromUtf8(c.station), QString::fromUtf8(c.pos));
        EXPECT_EQ(session.addSelected(), c.result);
        EXPECT_EQ(asked(), QStringList{c.text});
        EXPECT_EQ(prompter.asked()[0].kind, Prompter::Kind::Confirmation);
        EXPECT_EQ(prompter.asked()[0].buttons, std::vector<Prompter::Button>{Prompter::Button::Ok});
    }
    EXPECT_EQ(session.list().count(), 0);
}

TEST_F(SessionTest, ThirtyEntriesAtMostAndRemovingMakesRoom) {
    choose(QStringLiteral("AB"), QStringLiteral("T1"), QStringLiteral("R"));
    // The same arrester is added again and again without complaint, so the limit counts entries,
    // not distinct arresters.
    for (int i = 0; i < kMaxEntries; ++i) ASSERT_EQ(session.addSelected(), AddResult::Added);
    EXPECT_TRUE(prompter.asked().empty());
    // One add past the limit is refused with a confirmation, and the list stays at kMaxEntries.
    EXPECT_EQ(session.addSelected(), AddResult::ListFull);
    EXPECT_EQ(asked(), QStringList{kListFull});
    EXPECT_EQ(prompter.asked()[0].kind, Prompter::Kind::Confirmation);
    EXPECT_EQ(session.list().count(), kMaxEntries);
    // Removing a single row frees exactly one slot.
    session.removeRows({7});
    EXPECT_EQ(session.list().count(), kMaxEntries - 1);
    EXPECT_EQ(session.addSelected(), AddResult::Added);
    EXPECT_EQ(session.list().count(), kMaxEntries);
}

TEST_F(SessionTest, AddAllInLocationAndStationKeepBoxOrder) {
    choose(QStringLiteral("AB"), QStringLiteral("T1"));
    session.addAllInLocation();
    EXPECT_EQ(session.list().shown(), (QStringList{"AB__T1__R__", "AB__T1__S__", "AB__T1__T__"}));
    // After adding a whole location, the phase box is left on the last phase it went through.
    EXPECT_EQ(session.phase(), QStringLiteral("T"));

    session.removeRows({0, 1, 2});
    choose(QStringLiteral("AB"));
    session.addAllInStation();
    EXPECT_EQ(session.list().shown(), (QStringList{"AB__T1__R__", "AB__T1__S__", "AB__T1__T__", "AB__T2__R__"}));
    // Likewise, adding a whole station leaves the position box on its last position.
    EXPECT_EQ(session.position(), QStringLiteral("T2"));
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(SessionTest, AFullListAnswersEveryFurtherArresterOnItsOwn) {
    choose(QStringLiteral("AB"), QStringLiteral("T1"), QStringLiteral("R"));
    // One slot is left, so of the four AB arresters the first fits and each of the other three
    // gets its own ListFull message.
    for (int i = 0; i < kMaxEntries - 1; ++i) session.addSelected();
    choose(QStringLiteral("AB"));
    session.addAllInStation();
    EXPECT_EQ(session.list().count(), kMaxEntries);
    EXPECT_EQ(asked(), (QStringList{kListFull, kListFull, kListFull}));
}

TEST_F(SessionTest, RemovingTakesEverySelectedRowFromBothLists) {
    choose(QStringLiteral("AB"));
    session.addAllInStation();
    // Row indices may be unordered and repeated. Rows 1 and 3 (T1 S and T2 R) go, and the
    // duplicate 1 removes nothing more, leaving R and T.
    session.removeRows({3, 1, 1});
    EXPECT_EQ(session.list().shown(), (QStringList{"AB__T1__R__", "AB__T1__T__"}));
    EXPECT_EQ(session.list().entries().size(), 2);
    EXPECT_TRUE(session.list().entries()[1].startsWith(QStringLiteral("AB__T1__T__:10500003:")));
}

TEST_F(SessionTest, AnArresterThatDoesNotFitIsRefusedByName) {
    // A system voltage of -5 is refused, and the refusal gives the reason. The second arrester is
    // refused because of its surge sequence number 12000.
    fx.addSensor(10500009, "CD", "T1", "R", 3, -5);
    fx.addSensor(10500010, "CD", "T1", "S");
    fx.addLastSurge(10500010, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), 12000);
    choose(QStringLiteral("CD"), QStringLiteral("T1"));
    session.addAllInLocation();
    EXPECT_EQ(session.list().count(), 0);
    // Each refused arrester gets its own warning, and neither reaches the list.
    ASSERT_EQ(prompter.asked().size(), 2u);
    EXPECT_EQ(prompter.asked()[0].kind, Prompter::Kind::Warning);
    EXPECT_EQ(asked()[0], kEntryRefused.arg(QStringLiteral("CD__T1__R__"), QStringLiteral("10500009"),
                                            QStringLiteral("the system voltage is below 0")));
    EXPECT_TRUE(asked()[1].contains(QStringLiteral("10500010")));
    EXPECT_TRUE(asked()[1].contains(QStringLiteral("sequence number")));
}

TEST_F(SessionTest, ReportRowsFollowTheListDoublesIncluded) {
    choose(QStringLiteral("AB"), QStringLiteral("T2"), QStringLiteral("R"));
    session.addSelected();
    choose(QStringLiteral("O'Hara"), QStringLiteral("L1"), QStringLiteral("S"));
    session.addSelected();
    choose(QStringLiteral("AB"), QStringLiteral("T2"), QStringLiteral("R"));
    session.addSelected();
    // reportRows maps each entry text back to its arrester record, keeping the list order and the
    // duplicate.
    const auto rows = session.query().reportRows(session.list().entries());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, 10500004);
    EXPECT_EQ(rows[1].id, 10500005);
    EXPECT_EQ(rows[2].id, 10500004);
    EXPECT_EQ(rows[1].station, QStringLiteral("O'Hara"));
}

TEST(SetupReportFields, VoltageCaptionFollowsTheMode) {
    db::ArresterRecord row;
    row.id = 10500001;
    row.mode = 3;
    row.sysVoltage = 132;
    // The fields are taken while mode is 3, so the caption list checked below shows the
    // phase-phase wording.
    auto fields = setupReportFields(row);
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[5].caption, QStringLiteral("System voltage phase-phase(kVrms):"));
    EXPECT_EQ(fields[5].value, QStringLiteral("132"));
    row.mode = 1;
    // Mode 1 switches only the voltage caption, at index 5, to phase-ground.
    EXPECT_EQ(setupReportFields(row)[5].caption, QStringLiteral("System voltage phase-ground(kVrms):"));
    QStringList captions;
    for (const auto& f : fields) captions << f.caption;
    EXPECT_EQ(captions, (QStringList{"Sensor serial number:", "Arrester identification:", "Station:", "Position:",
                                     "Phase:", "System voltage phase-phase(kVrms):", "Arrester type:",
                                     "Arrester serial number:"}));
}

}  // namespace
