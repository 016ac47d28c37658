/*
 * Tests PendingSensor, the record behind the sensor window, through its four states Blank,
 * Showing, Editing and New. The tests also cover the bound text fields that set values on the
 * record. inState builds each starting state. The tests then drive beginEdit, cancel, setBoundText
 * and editToNew, and check the resulting state, the stored record and the shown texts.
 */
#include "AdminFixture.h"

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;
using State = PendingSensor::State;

namespace {

// Showing comes from show() on a sample sensor, Editing adds beginEdit() to that, and New is
// startNew() from a default (Blank) object.
PendingSensor inState(State state) {
    PendingSensor p;
    if (state == State::Showing || state == State::Editing) p.show(sensor(10200001));
    if (state == State::Editing) p.beginEdit();
    if (state == State::New) p.startNew();
    return p;
}

TEST(PendingSensorTest, AnEditOfNothingShownCanOnlyStartANewRecord) {
    const std::pair<State, State> cases[] = {
        {State::Blank, State::New},
        {State::Showing, State::Editing},
        {State::Editing, State::Editing},
        {State::New, State::New},
    };
    // A stored record exists only after the change lands in Editing. Blank becomes New, never
    // Editing, and New stays New.
    for (const auto& [before, after] : cases) {
        PendingSensor p = inState(before);
        p.beginEdit();
        EXPECT_EQ(p.state(), after);
        EXPECT_EQ(p.stored().has_value(), after == State::Editing);
    }
}

TEST(PendingSensorTest, CancelReturnsAnEditToTheStoredValuesAndDropsANewRecord) {
    PendingSensor edited = inState(State::Editing);
    // An empty result means the text was accepted.
    ASSERT_FALSE(edited.setBoundText(BoundField::SysVoltage, QStringLiteral("110")));
    ASSERT_FALSE(edited.setBoundText(BoundField::ArresterSerial, QStringLiteral("B-1")));
    edited.cancel();
    EXPECT_EQ(edited.state(), State::Showing);
    // Cancelling an edit brings back the stored values, 132 and "A-77" from sensor(). Cancelling a
    // new record returns to Blank with empty texts.
    EXPECT_EQ(edited.boundText(BoundField::SysVoltage), QStringLiteral("132"));
    EXPECT_EQ(edited.boundText(BoundField::ArresterSerial), QStringLiteral("A-77"));

    PendingSensor fresh = inState(State::New);
    ASSERT_FALSE(fresh.setBoundText(BoundField::RatVoltage, QStringLiteral("96")));
    fresh.cancel();
    EXPECT_EQ(fresh.state(), State::Blank);
    EXPECT_EQ(fresh.boundText(BoundField::RatVoltage), QString());
}

TEST(PendingSensorTest, BoundTextsStartAnEditOnlyWhenTheValueChanges) {
    struct Case {
        State before;
        BoundField field;
        QString text;
        State after;
        QString shown;
    };
    // Texts are compared by value: "132.0" equals the stored 132, stays Showing, and shows "132".
    // An empty operating voltage equals the unset one. An empty rated voltage or arrester serial
    // is a change, and from Blank any non-empty text starts New.
    const Case cases[] = {
        {State::Showing, BoundField::SysVoltage, "132", State::Showing, "132"},
        {State::Showing, BoundField::SysVoltage, "132.0", State::Showing, "132"},
        {State::Showing, BoundField::SysVoltage, "145.5", State::Editing, "145.5"},
        {State::Showing, BoundField::OpVoltage, "", State::Showing, ""},
        {State::Showing, BoundField::OpVoltage, "76", State::Editing, "76"},
        {State::Showing, BoundField::ArresterSerial, "A-77", State::Showing, "A-77"},
        {State::Showing, BoundField::ArresterSerial, "", State::Editing, ""},
        {State::Showing, BoundField::RatVoltage, "", State::Editing, ""},
        {State::Blank, BoundField::SysVoltage, "", State::Blank, ""},
        {State::Blank, BoundField::SysVoltage, "20", State::New, "20"},
        {State::Blank, BoundField::ArresterSerial, "X", State::New, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        PendingSensor p = inState(c.before);
        EXPECT_FALSE(p.setBoundText(c.field, c.text));
        EXPECT_EQ(p.state(), c.after);
        EXPECT_EQ(p.boundText(c.field), c.shown);
    }
}

TEST(PendingSensorTest, AVoltageTextThatIsNoNumberLeavesTheRecordAsItWas) {
    PendingSensor p = inState(State::Showing);
    // A rejected text returns its message and changes neither the state nor the value, so the
    // rated voltage still shows "120".
    const auto error = p.setBoundText(BoundField::RatVoltage, QStringLiteral("12kV"));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, QStringLiteral("'12kV' is not a valid number."));
    EXPECT_EQ(p.state(), State::Showing);
    EXPECT_EQ(p.boundText(BoundField::RatVoltage), QStringLiteral("120"));
}

TEST(PendingSensorTest, EditToNewCarriesTheFourArresterValuesOnly) {
    PendingSensor p = inState(State::Editing);
    ASSERT_FALSE(p.setBoundText(BoundField::SysVoltage, QStringLiteral("110")));
    ASSERT_FALSE(p.setBoundText(BoundField::OpVoltage, QStringLiteral("70")));
    // The four arrester values survive, edited (110, 70) or not (120, "A-77"). The stored link,
    // the id, the station and the update time are cleared.
    p.editToNew();
    EXPECT_EQ(p.state(), State::New);
    EXPECT_FALSE(p.stored().has_value());
    EXPECT_EQ(p.boundText(BoundField::SysVoltage), QStringLiteral("110"));
    EXPECT_EQ(p.boundText(BoundField::RatVoltage), QStringLiteral("120"));
    EXPECT_EQ(p.boundText(BoundField::OpVoltage), QStringLiteral("70"));
    EXPECT_EQ(p.boundText(BoundField::ArresterSerial), QStringLiteral("A-77"));
    EXPECT_EQ(p.record().id, 0);
    EXPECT_TRUE(p.record().station.isEmpty());
    EXPECT_FALSE(p.record().updated.isValid());
}

}  // namespace
