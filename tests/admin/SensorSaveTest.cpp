/*
 * Checks rules.save, which turns the window's inputs into a stored sensor according to the state
 * of the PendingSensor: required inputs, number parsing, the system-to-rated-voltage ratio, the
 * add-or-change question for a changed stored sensor, refusals by the table, and what stays
 * pending afterwards. Each case builds SensorInputs from completeInputs or inputsShowing and a
 * PendingSensor in the New, Showing, Editing or Blank state. It then drives the dialogs with a
 * ScriptedPrompter's queued answers. Assertions read the outcome, the questions asked in order,
 * the pending state and the stored rows. A voltage that is not a number is reported before a
 * missing input, and a zero rated voltage before any ratio question.
 */
#include "AdminFixture.h"

#include "db/SerialNumber.h"
#include "db/Statement.h"

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;
using Button = Prompter::Button;
using Kind = Prompter::Kind;
using State = PendingSensor::State;

namespace {

class SensorSaveTest : public AdminTest {
protected:
    // A shown sensor with an edit started, as after a keystroke in the window.
    PendingSensor editing(const db::ArresterRecord& stored) {
        PendingSensor p;
        p.show(stored);
        p.beginEdit();
        return p;
    }
};

TEST_F(SensorSaveTest, EachRequiredInputMissingStopsWithTheIncompleteMessage) {
    // Each pair holds a trace name and a pointer to a SensorInputs member, so one loop can blank
    // each of the seven required inputs through `in.*field`.
    const std::pair<const char*, QString SensorInputs::*> required[] = {
        {"station", &SensorInputs::station},       {"position", &SensorInputs::pos},
        {"phase", &SensorInputs::phase},           {"system voltage", &SensorInputs::sysVoltage},
        {"type", &SensorInputs::type},             {"rated voltage", &SensorInputs::ratVoltage},
        {"serial number", &SensorInputs::serial},
    };
    for (const auto& [name, field] : required) {
        SCOPED_TRACE(name);
        SensorInputs in = completeInputs();
        // Only this one input is empty; all the others stay complete.
        in.*field = QString();
        PendingSensor pending;
        pending.startNew();
        ScriptedPrompter prompter;
        EXPECT_EQ(rules.save(in, pending, prompter).outcome, SaveOutcome::Incomplete);
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].kind, Kind::Information);
        EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("Input information is incomplete!"));
        EXPECT_EQ(prompter.asked()[0].buttons, std::vector<Button>{Button::Ok});
        // The record stays New with what was typed, so the missing input can be filled in and Save
        // pressed again.
        EXPECT_EQ(pending.state(), State::New);
        EXPECT_EQ(db->count(db::Table::Arrester), 0);
    }
}

TEST_F(SensorSaveTest, ArresterSerialAndOperatingVoltageMayStayEmpty) {
    PendingSensor pending;
    pending.startNew();
    ScriptedPrompter prompter;
    // The stored row has neither an arrester serial nor an operating voltage, and no question was
    // asked.
    EXPECT_EQ(rules.save(completeInputs(), pending, prompter).outcome, SaveOutcome::Stored);
    EXPECT_TRUE(prompter.asked().empty());
    // completeInputs carries serial 10200001.
    const auto stored = table.findById(10200001);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->aId.isEmpty());
    EXPECT_FALSE(stored->opVoltage.has_value());
    // A stored new record clears the pending state to Blank.
    EXPECT_EQ(pending.state(), State::Blank);
}

TEST_F(SensorSaveTest, NewSensorIsStoredWithEveryFieldAndUpdatedFromTheClock) {
    SensorInputs in = completeInputs();
    in.station = QStringLiteral("NORTH");
    in.pos = QStringLiteral("L12");
    in.phase = QStringLiteral("S");
    in.arresterSerial = QStringLiteral("ZX 9");
    in.opVoltage = QStringLiteral("76.5");
    PendingSensor pending;
    pending.startNew();
    ScriptedPrompter prompter;
    ASSERT_EQ(rules.save(in, pending, prompter).outcome, SaveOutcome::Stored);
    const auto r = table.findById(10200001);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->station, QStringLiteral("NORTH"));
    EXPECT_EQ(r->pos, QStringLiteral("L12"));
    EXPECT_EQ(r->phase, QStringLiteral("S"));
    // The key joins the first three letters of the station, the position and the phase with
    // underscores and ends in two more: NORTH, L12, S gives NOR_L12_S__.
    EXPECT_EQ(r->staPosPha, QStringLiteral("NOR_L12_S__"));
    EXPECT_EQ(r->type, QStringLiteral("VX-24"));
    EXPECT_DOUBLE_EQ(r->sysVoltage, 132);
    EXPECT_DOUBLE_EQ(r->ratVoltage, 120);
    EXPECT_EQ(r->opVoltage, std::optional<double>(76.5));
    EXPECT_EQ(r->aId, QStringLiteral("ZX 9"));
    // The update stamp comes from the fixture's clock, not from any input.
    EXPECT_EQ(r->updated, kNowToSecond);
    // No input fills the modem number, so it is stored empty.
    EXPECT_TRUE(r->modemNo.isEmpty());
}

TEST_F(SensorSaveTest, ModeAndFrequencyFollowTheChoicesWithThreePhaseAnd50AsDefaults) {
    // Each case holds the two list texts, a system voltage that keeps the ratio in bounds, and the
    // mode and frequency expected.
    struct Case {
        QString phases, frequency, sys;
        int mode, hz;
    };
    // The lists' texts, as the window hands them on.
    const Case cases[] = {
        {texts::kOnePhase, texts::kHz60, QStringLiteral("60"), 1, 60},
        {texts::kThreePhase, texts::kHz50, QStringLiteral("132"), 3, 50},
        {texts::kThreePhase, texts::kHz60, QStringLiteral("132"), 3, 60},
        {QString(), QString(), QStringLiteral("132"), 3, 50},
    };
    // Each case stores under its own serial, so no store collides with an earlier one.
    std::int64_t id = 10200001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phases.toStdString() + "/" + c.frequency.toStdString());
        SensorInputs in = completeInputs();
        // The list texts are turned into values as the window would; empty choices fall back to
        // three-phase and 50 Hz, as the last case shows.
        in.phases = phasesOfChoice(c.phases);
        in.frequency = frequencyOfChoice(c.frequency);
        // One-phase cases use 60, since 60 / 120 = 0.5 is in bounds; three-phase 132 gives 132 /
        // √3 / 120 ≈ 0.635.
        in.sysVoltage = c.sys;
        in.serial = QString::number(id);
        PendingSensor pending;
        pending.startNew();
        ScriptedPrompter prompter;
        ASSERT_EQ(rules.save(in, pending, prompter).outcome, SaveOutcome::Stored);
        const auto r = table.findById(id++);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->mode, c.mode);
        EXPECT_EQ(r->frequency, c.hz);
    }
}

TEST_F(SensorSaveTest, VoltageRatioBoundsAreInclusive) {
    struct Case {
        double sys, rat;
        int mode;
        bool accepted;
    };
    // The ratio is sys / rat for mode 1 and sys / √3 / rat for mode 3, for example 83.14 / 1.732 /
    // 120 ≈ 0.40001, accepted, and 83.0 gives 0.3993, refused; both bounds are accepted when hit
    // exactly, and a zero system voltage or a negative rated voltage is refused.
    const Case cases[] = {
        {132, 120, 3, true},    // 0.635
        {132, 120, 1, false},   // 1.1
        {48, 120, 1, true},     // exactly 0.4
        {108, 120, 1, true},    // exactly 0.9
        {47.9, 120, 1, false},  // just below 0.4
        {108.1, 120, 1, false}, // just above 0.9
        {83.14, 120, 3, true},  // 0.40001
        {83.0, 120, 3, false},  // 0.3993
        {187.1, 120, 3, false}, // 0.9002
        {0, 120, 1, false},
        {60, -120, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sys << "/" << c.rat << " mode " << c.mode);
        // ratioAccepted is static, so this test uses no database.
        EXPECT_EQ(SensorRecordRules::ratioAccepted(c.sys, c.rat, c.mode), c.accepted);
    }
}

TEST_F(SensorSaveTest, RatioOutsideTheBoundsDropsANewRecord) {
    SensorInputs in = completeInputs();
    in.phases = 1;  // 132 / 120 = 1.1
    PendingSensor pending;
    pending.startNew();
    ScriptedPrompter prompter;
    // 132 / 120 = 1.1 lies above 0.9.
    EXPECT_EQ(rules.save(in, pending, prompter).outcome, SaveOutcome::RatioRefused);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].kind, Kind::Error);
    EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("0.4 < System Voltage/Rated Voltage < 0.9"));
    // A refused new record is dropped and the pending state goes Blank, unlike a zero rated
    // voltage, which keeps the record.
    EXPECT_EQ(pending.state(), State::Blank);
    EXPECT_EQ(db->count(db::Table::Arrester), 0);
}

TEST_F(SensorSaveTest, RatioOutsideTheBoundsReturnsAnEditToTheStoredValues) {
    const db::ArresterRecord stored = sensor(10200001);
    table.insert(stored);
    PendingSensor pending = editing(stored);
    SensorInputs in = inputsShowing(stored);
    in.sysVoltage = QStringLiteral("250");  // 250 / sqrt(3) / 120 = 1.2
    ScriptedPrompter prompter;
    EXPECT_EQ(rules.save(in, pending, prompter).outcome, SaveOutcome::RatioRefused);
    EXPECT_EQ(texts(prompter), std::vector<QString>{texts::kRatio});
    // The edit is reverted: the state goes back to Showing, the bound text back to the stored 132,
    // and the stored row keeps its old update stamp.
    EXPECT_EQ(pending.state(), State::Showing);
    EXPECT_EQ(pending.boundText(BoundField::SysVoltage), QStringLiteral("132"));
    EXPECT_EQ(table.findById(10200001)->updated, kEarlier);
}

TEST_F(SensorSaveTest, RatedVoltageZeroStopsWithAnErrorAndKeepsTheRecordPending) {
    // A zero rated voltage is reported as such even when the system voltage is also zero.
    for (const QString& sys : {QStringLiteral("132"), QStringLiteral("0")}) {
        SensorInputs in = completeInputs();
        in.sysVoltage = sys;
        in.ratVoltage = QStringLiteral("0");
        PendingSensor pending;
        pending.startNew();
        ScriptedPrompter prompter;
        EXPECT_EQ(rules.save(in, pending, prompter).outcome, SaveOutcome::RatedZero);
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].kind, Kind::Error);
        EXPECT_EQ(prompter.asked()[0].text, texts::kRatedZero);
        // The record stays New with the 0 still bound, so only that input needs correcting.
        EXPECT_EQ(pending.state(), State::New);
        EXPECT_EQ(pending.boundText(BoundField::RatVoltage), QStringLiteral("0"));
        EXPECT_EQ(db->count(db::Table::Arrester), 0);
    }
}

TEST_F(SensorSaveTest, AVoltageInputWithoutANumberIsRefusedBeforeAnyCheck) {
    SensorInputs in = completeInputs();
    in.station.clear();  // would be incomplete, but the input is left first
    in.ratVoltage = QStringLiteral("12O");
    PendingSensor pending;
    pending.startNew();
    ScriptedPrompter prompter;
    const SaveResult result = rules.save(in, pending, prompter);
    EXPECT_EQ(result.outcome, SaveOutcome::BadValue);
    // The result names the input whose text failed to parse.
    EXPECT_EQ(result.field, BoundField::RatVoltage);
    EXPECT_EQ(texts(prompter), std::vector<QString>{QStringLiteral("'12O' is not a valid number.")});
    EXPECT_EQ(db->count(db::Table::Arrester), 0);
}

// The add-or-change question and the reset warning for a changed, stored sensor.
TEST_F(SensorSaveTest, ChangedSensorPathsThroughTheQuestions) {
    // Each case names the answers queued for the dialogs, the serial typed, and the outcome,
    // questions, state and rows expected.
    struct Case {
        const char* name;
        std::deque<Button> answers;
        QString serial;
        SaveOutcome outcome;
        std::vector<QString> asked;
        State after;
        bool oldChanged;       // the stored sensor now holds the new type
        bool newRecord;        // a second sensor 10200002 exists
    };
    const Case cases[] = {
        {"cancel", {Button::Cancel}, "10200001", SaveOutcome::Cancelled, {texts::kAddQuestion}, State::Editing, false, false},
        {"change, yes", {Button::Change, Button::Yes}, "10200001", SaveOutcome::Stored,
         {texts::kAddQuestion, texts::kResetWarning}, State::Blank, true, false},
        {"change, no", {Button::Change, Button::No}, "10200001", SaveOutcome::Declined,
         {texts::kAddQuestion, texts::kResetWarning}, State::Editing, false, false},
        {"add, new serial", {Button::Add}, "10200002", SaveOutcome::Stored, {texts::kAddQuestion}, State::Blank, false,
         true},
        {"add, same serial", {Button::Add}, "10200001", SaveOutcome::StoreRefused,
         {texts::kAddQuestion, texts::kSerialUsed}, State::New, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each pass, because the Add case leaves a second row.
        db->exec(QStringLiteral("DELETE FROM ARRESTER"));
        const db::ArresterRecord stored = sensor(10200001);
        table.insert(stored);
        PendingSensor pending = editing(stored);
        SensorInputs in = inputsShowing(stored);
        // A new type and system voltage make the inputs differ from the stored sensor, so save
        // asks whether to add or change.
        in.type = QStringLiteral("VX-36");
        in.sysVoltage = QStringLiteral("110");
        in.serial = c.serial;
        ScriptedPrompter prompter(c.answers);

        EXPECT_EQ(rules.save(in, pending, prompter).outcome, c.outcome);
        EXPECT_EQ(texts(prompter), c.asked);
        // The first question always offers Add, Change and Cancel.
        EXPECT_EQ(prompter.asked()[0].buttons, (std::vector<Button>{Button::Add, Button::Change, Button::Cancel}));
        // The reset warning comes only on the Change path; Cancel and Add never reach it.
        if (c.asked.size() > 1 && c.asked[1] == texts::kResetWarning) {
            EXPECT_EQ(prompter.asked()[1].kind, Kind::Warning);
            EXPECT_EQ(prompter.asked()[1].buttons, (std::vector<Button>{Button::Yes, Button::No}));
            // Yes resets the sensor's history: Enter and Esc say No.
            EXPECT_EQ(prompter.asked()[1].options.defaultButton, Button::No);
            EXPECT_EQ(prompter.asked()[1].options.escapeButton, std::optional<Button>(Button::No));
        }
        EXPECT_EQ(pending.state(), c.after);

        const auto old = table.findById(10200001);
        ASSERT_TRUE(old);
        // Only Change answered by Yes overwrites the stored row and stamps it from the clock;
        // Cancel and No leave it as it was, with Cancel and No keeping the edit open.
        EXPECT_EQ(old->type, c.oldChanged ? QStringLiteral("VX-36") : QStringLiteral("VX-24"));
        EXPECT_DOUBLE_EQ(old->sysVoltage, c.oldChanged ? 110 : 132);
        EXPECT_EQ(old->updated, c.oldChanged ? kNowToSecond : kEarlier);
        const auto added = table.findById(10200002);
        // Only Add with an unused serial creates a second sensor.
        ASSERT_EQ(added.has_value(), c.newRecord);
        if (added) {
            // The arrester values as edited came along; the rest from the inputs.
            EXPECT_DOUBLE_EQ(added->sysVoltage, 110);
            EXPECT_DOUBLE_EQ(added->ratVoltage, 120);
            // The arrester serial A-77 comes from the fixture's sensor() through inputsShowing.
            EXPECT_EQ(added->aId, QStringLiteral("A-77"));
            EXPECT_EQ(added->type, QStringLiteral("VX-36"));
            EXPECT_EQ(added->updated, kNowToSecond);
        }
    }
}

TEST_F(SensorSaveTest, AddWithTheSameSerialKeepsTheNewRecordPendingForASecondTry) {
    const db::ArresterRecord stored = sensor(10200001);
    table.insert(stored);
    PendingSensor pending = editing(stored);
    SensorInputs in = inputsShowing(stored);
    in.sysVoltage = QStringLiteral("110");
    ScriptedPrompter first({Button::Add});
    ASSERT_EQ(rules.save(in, pending, first).outcome, SaveOutcome::StoreRefused);
    // The duplicate serial is reported as a warning after the add-or-change question.
    EXPECT_EQ(first.asked().back().kind, Kind::Warning);
    // After Add the pending record no longer has a stored copy, since it is now a new record.
    EXPECT_FALSE(pending.stored().has_value());
    EXPECT_EQ(pending.record().id, 10200001);  // written, then refused

    in.serial = QStringLiteral("10200003");
    ScriptedPrompter second;
    // With a free serial the second Save stores the new record, carrying the edited 110, while
    // 10200001 keeps 132.
    EXPECT_EQ(rules.save(in, pending, second).outcome, SaveOutcome::Stored);
    EXPECT_TRUE(second.asked().empty());  // a new record asks nothing
    EXPECT_DOUBLE_EQ(table.findById(10200003)->sysVoltage, 110);
    EXPECT_DOUBLE_EQ(table.findById(10200001)->sysVoltage, 132);
}

TEST_F(SensorSaveTest, ShownSensorWithoutChangesStoresNothing) {
    const db::ArresterRecord stored = sensor(10200001);
    table.insert(stored);
    PendingSensor pending;
    // Shown but with no edit begun.
    pending.show(stored);
    ScriptedPrompter prompter;
    // Inputs equal to the stored values store nothing and ask nothing.
    EXPECT_EQ(rules.save(inputsShowing(stored), pending, prompter).outcome, SaveOutcome::Unchanged);
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_EQ(pending.state(), State::Showing);
    EXPECT_EQ(table.findById(10200001)->updated, kEarlier);
}

TEST_F(SensorSaveTest, RefusedStoresReportTheSerialOrTheEnginesMessage) {
    table.insert(sensor(10200001, QStringLiteral("XY")));
    struct Case {
        QString serial;
        Kind kind;
        QString message;
    };
    // A taken serial or one that breaks the table's rule is a warning; text that does not parse as
    // a whole number is an error. The eight characters 01234567 are still refused.
    const Case cases[] = {
        {QStringLiteral("10200001"), Kind::Warning, QStringLiteral("Serial number already exist")},
        // The table's rule: eight decimal digits.
        {QStringLiteral("5"), Kind::Warning, db::serialNumberRuleText()},
        {QStringLiteral("123"), Kind::Warning, db::serialNumberRuleText()},
        {QStringLiteral("01234567"), Kind::Warning, db::serialNumberRuleText()},
        {QStringLiteral("10a"), Kind::Error, QStringLiteral("'10a' is not a valid whole number.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial.toStdString());
        SensorInputs in = completeInputs();
        in.serial = c.serial;
        PendingSensor pending;
        pending.startNew();
        ScriptedPrompter prompter;
        EXPECT_EQ(rules.save(in, pending, prompter).outcome, SaveOutcome::StoreRefused);
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].kind, c.kind);
        EXPECT_EQ(prompter.asked()[0].text, c.message);
        EXPECT_EQ(prompter.asked()[0].buttons, std::vector<Button>{Button::Ok});
        // Still pending, with what was written, for a correction and another Save.
        EXPECT_EQ(pending.state(), State::New);
        // The pending record keeps the typed station AB, while the stored sensor keeps XY and no
        // row is added.
        EXPECT_EQ(pending.record().station, QStringLiteral("AB"));
        EXPECT_EQ(db->count(db::Table::Arrester), 1);
        EXPECT_EQ(table.findById(10200001)->station, QStringLiteral("XY"));
    }
}

// Text typed while no sensor is shown becomes a new record at most: the sensor already stored
// under the typed serial number is left as it was.
TEST_F(SensorSaveTest, InputWithoutAChosenSensorNeverChangesAStoredOne) {
    table.insert(sensor(10200001, QStringLiteral("XY")));
    // A blank pending record makes save treat the inputs as a new record, so the typed serial
    // 10200001 collides with the stored sensor instead of changing it.
    PendingSensor pending;  // blank
    ScriptedPrompter prompter;
    EXPECT_EQ(rules.save(completeInputs(), pending, prompter).outcome, SaveOutcome::StoreRefused);
    EXPECT_EQ(texts(prompter), std::vector<QString>{texts::kSerialUsed});
    const auto kept = table.findById(10200001);
    EXPECT_EQ(kept->station, QStringLiteral("XY"));
    // The stored sensor's station and update stamp are untouched.
    EXPECT_EQ(kept->updated, kEarlier);
}

TEST_F(SensorSaveTest, NamesWithQuotesBlanksAndOtherLettersAreStoredAsTyped) {
    SensorInputs in = completeInputs();
    // SQL-like text is stored and found back as typed.
    in.station = QStringLiteral("O'Brien \"x\"; DROP TABLE ARRESTER; --");
    in.pos = QStringLiteral("T 1'");
    in.phase = QStringLiteral("Ø");
    in.type = QStringLiteral("VX' OR '1'='1");
    PendingSensor pending;
    pending.startNew();
    ScriptedPrompter prompter;
    ASSERT_EQ(rules.save(in, pending, prompter).outcome, SaveOutcome::Stored);
    const auto r = table.findByStationPosPhase(in.station, in.pos, in.phase);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, in.type);
    // The position's last character, the quote, falls outside the first three: T 1' gives T 1.
    EXPECT_EQ(r->staPosPha, QStringLiteral("O'B_T 1_Ø__"));
    // One row only: nothing in the typed text was run as a statement.
    EXPECT_EQ(db->count(db::Table::Arrester), 1);
}

}  // namespace
