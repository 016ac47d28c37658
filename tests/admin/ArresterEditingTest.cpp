#include "AdminFixture.h"

#include "admin/ArresterEditing.h"
#include "admin/ArresterTypes.h"
#include "base/ProgramSettings.h"
#include "db/ManufacturerWriter.h"

#include <map>

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;
using Input = ArresterInput;
using State = PendingSensor::State;
using Button = Prompter::Button;
using Kind = Prompter::Kind;

namespace {

class ArresterEditingTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ProgramSettings settings{std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat),
                             QString()};
    std::unique_ptr<ArresterTypes> types;
    std::map<Input, QString> shown;  // what the inputs show
    ScriptedPrompter prompter;

    void SetUp() override {
        db::ManufacturerWriter writer;
        const int numbers = writer.layout().columnCount() - 1;
        for (const char* type : {"VX-12", "VX-24"}) writer.addRow(QString::fromLatin1(type), std::vector<double>(numbers, 1.0));
        const QString file = dir.filePath(QStringLiteral("ozrdata.DB"));
        writer.save(file, QStringLiteral("pw-edit"), db::ManufacturerKdfLimits::minimum());
        settings.setValue(ProgramSettings::kManufacturerPassword, QStringLiteral("pw-edit"));
        types = std::make_unique<ArresterTypes>(file, &settings);
    }

    ArresterEditing::Texts texts() {
        return [this](Input i) { return shown.count(i) ? shown[i] : QString(); };
    }
    // The user types `text` into `input`, which has the focus.
    void typeInto(ArresterEditing& e, Input input, const QString& text) {
        e.focusIn(input);
        shown[input] = text;
        e.keyPressed(input, Qt::Key_A);
        e.changed(input);
    }
    std::vector<QString> asked() const {
        std::vector<QString> out;
        for (const auto& a : prompter.asked()) out.push_back(a.text);
        return out;
    }
};

// Opening and closing an input's own list, with the mouse or the keys, leaves nothing and enters
// nothing: the station chosen there stays, no leaving check runs, nothing pending is dropped.
TEST_F(ArresterEditingTest, AListsOwnPopupIsNotLeavingTheInput) {
    ArresterEditing e(*types);
    EXPECT_TRUE(e.focusIn(Input::Station));
    typeInto(e, Input::Type, QStringLiteral("XYZ"));
    e.phaseChosen(std::nullopt);
    ASSERT_EQ(e.state(), State::New);
    for (Input input : {Input::Station, Input::Type}) {
        SCOPED_TRACE(int(input));
        e.focusIn(input);
        e.listShown(input);
        EXPECT_TRUE(e.listOpen(input));
        // The popup takes the keyboard: the focus goes out of the window, and comes back.
        EXPECT_FALSE(e.focusOut(input, false));
        // A focus change inside the window while the list is open is the popup's own doing.
        EXPECT_FALSE(e.focusOut(input, true));
        e.listHidden(input);
        EXPECT_FALSE(e.focusIn(input));
        EXPECT_EQ(e.current(), input);
    }
    EXPECT_EQ(e.state(), State::New);
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(ArresterEditingTest, LeavingForAnotherControlMakesTheCheckDueAndARefusalSendsTheUserBack) {
    ArresterEditing e(*types);
    typeInto(e, Input::Station, QStringLiteral("AB-1"));
    EXPECT_TRUE(e.focusOut(Input::Station, true));
    EXPECT_TRUE(e.focusIn(Input::Pos));
    EXPECT_EQ(e.runDueChecks(texts(), prompter), Input::Station);
    EXPECT_EQ(asked(), std::vector<QString>{texts::kCharacters});
    EXPECT_EQ(prompter.asked()[0].kind, Kind::Warning);
    EXPECT_EQ(prompter.asked()[0].buttons, std::vector<Button>{Button::Ok});
    // On the way back the focus passes the position field unchecked, and arriving is no new
    // entering of the station field (which would reset the window).
    EXPECT_FALSE(e.focusOut(Input::Pos, true));
    EXPECT_FALSE(e.focusIn(Input::Station));
    EXPECT_TRUE(e.checksDue());

    shown[Input::Station] = QStringLiteral("AB1");
    EXPECT_TRUE(e.focusOut(Input::Station, true));
    EXPECT_EQ(e.runDueChecks(texts(), prompter), std::nullopt);
    EXPECT_FALSE(e.checksDue());
    // Back in the station field later, from another field: a new entering.
    e.focusIn(Input::Pos);
    e.focusOut(Input::Pos, true);
    EXPECT_TRUE(e.focusIn(Input::Station));
}

TEST_F(ArresterEditingTest, WhatEachLeavingCheckRefuses) {
    struct Case {
        Input input;
        QString text;
        bool refused;
        QString message;
        Kind kind;
    };
    const Case cases[] = {
        {Input::Station, "AB-1", true, texts::kCharacters, Kind::Warning},
        {Input::Pos, "T 1", true, texts::kCharacters, Kind::Warning},
        {Input::Phase, "Å", true, texts::kCharacters, Kind::Warning},
        {Input::Station, "AB1", false, {}, Kind::Warning},
        {Input::Phase, "", false, {}, Kind::Warning},
        {Input::Type, "XYZ", true, texts::kTypeUnknown, Kind::Confirmation},
        {Input::Type, "VX-24", false, {}, Kind::Warning},
        {Input::Type, "", false, {}, Kind::Warning},
        {Input::Rated, "12O", true, "'12O' is not a valid number.", Kind::Error},
        {Input::System, "132", false, {}, Kind::Warning},
        {Input::ArresterSerial, "A-1 x", false, {}, Kind::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ArresterEditing e(*types);
        prompter.clear();
        EXPECT_EQ(e.runCheck(c.input, c.text, prompter), !c.refused);
        if (c.refused) {
            EXPECT_EQ(asked(), std::vector<QString>{c.message});
            EXPECT_EQ(prompter.asked()[0].kind, c.kind);
            EXPECT_EQ(prompter.asked()[0].buttons, std::vector<Button>{Button::Ok});
        } else {
            EXPECT_TRUE(prompter.asked().empty());
        }
    }
    for (Input input : {Input::Serial, Input::NofPhase, Input::Frequency})
        EXPECT_FALSE(ArresterEditing::hasLeavingCheck(input));
}

// The window can be closed while the cursor is still in a field: what was typed and never left
// is checked then, the field the user is in first.
TEST_F(ArresterEditingTest, InputsChangedAndNeverLeftAreCheckedTheOneTheUserIsInFirst) {
    ArresterEditing e(*types);
    typeInto(e, Input::Station, QStringLiteral("O'Hare"));
    typeInto(e, Input::Type, QStringLiteral("ZX-999"));  // the focus went on without a leave
    EXPECT_EQ(e.runDueChecks(texts(), prompter), Input::Type);
    EXPECT_EQ(asked(), std::vector<QString>{texts::kTypeUnknown});

    shown[Input::Type] = QStringLiteral("VX-12");
    prompter.clear();
    EXPECT_EQ(e.runDueChecks(texts(), prompter), Input::Station);
    EXPECT_EQ(asked(), std::vector<QString>{texts::kCharacters});

    shown[Input::Station] = QStringLiteral("OHare");
    prompter.clear();
    EXPECT_EQ(e.runDueChecks(texts(), prompter), std::nullopt);
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(ArresterEditingTest, BoundInputsWriteIntoTheRecordWhenChecked) {
    ArresterEditing e(*types);
    e.phaseChosen(sensor(10200001));
    typeInto(e, Input::System, QStringLiteral("145.5"));
    EXPECT_EQ(e.state(), State::Editing);
    EXPECT_EQ(e.runDueChecks(texts(), prompter), std::nullopt);
    EXPECT_EQ(e.pending().record().sysVoltage, 145.5);
}

TEST_F(ArresterEditingTest, WhichKeysAndChangesStartEditing) {
    struct Case {
        Input input;
        int key;  // 0: a change instead of a key
        bool edits;
    };
    const Case cases[] = {
        {Input::Station, Qt::Key_A, true},      {Input::Serial, Qt::Key_Backspace, true},
        {Input::Operating, Qt::Key_5, true},    {Input::Station, Qt::Key_Tab, false},
        {Input::Station, Qt::Key_Backtab, false}, {Input::Station, Qt::Key_F1, false},
        {Input::Station, Qt::Key_F4, false},    {Input::Station, Qt::Key_Escape, false},
        {Input::Station, Qt::Key_Return, false}, {Input::Phase, Qt::Key_Shift, false},
        // The type field starts editing by its change, not by its keys.
        {Input::Type, Qt::Key_A, false},        {Input::Type, 0, true},
        {Input::NofPhase, 0, true},             {Input::Frequency, 0, true},
        {Input::Rated, 0, true},
        // Station, position and phase changes are steps of the selection chain.
        {Input::Station, 0, false},             {Input::Phase, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.input) << " key " << c.key);
        ArresterEditing e(*types);
        e.phaseChosen(sensor(10200001));
        if (c.key) e.keyPressed(c.input, c.key);
        else e.changed(c.input);
        EXPECT_EQ(e.state(), c.edits ? State::Editing : State::Showing);
    }
    // With nothing shown, an edit can only start a new record.
    ArresterEditing blank(*types);
    blank.keyPressed(Input::Serial, Qt::Key_1);
    EXPECT_EQ(blank.state(), State::New);
    EXPECT_FALSE(blank.pending().stored());
}

TEST_F(ArresterEditingTest, ChoosingAPhaseOrEnteringTheStationDropsAnEdit) {
    ArresterEditing e(*types);
    e.phaseChosen(sensor(10200001));
    EXPECT_EQ(e.state(), State::Showing);
    e.changed(Input::Type);
    ASSERT_EQ(e.state(), State::Editing);
    e.phaseChosen(sensor(10200002, "AB", "T1", "S"));
    EXPECT_EQ(e.state(), State::Showing);
    EXPECT_EQ(e.pending().stored()->id, 10200002);
    e.changed(Input::System);
    e.blankReset();
    EXPECT_EQ(e.state(), State::Blank);

    // A new record stays new when the station field is entered, without the values the inputs
    // no longer show.
    e.phaseChosen(std::nullopt);
    ASSERT_FALSE(e.pending().setBoundText(BoundField::SysVoltage, QStringLiteral("132")));
    e.blankReset();
    EXPECT_EQ(e.state(), State::New);
    EXPECT_EQ(e.pending().boundText(BoundField::SysVoltage), QString());
    e.clear();
    EXPECT_EQ(e.state(), State::Blank);
}

TEST_F(ArresterEditingTest, ModeAndFrequencyChoices) {
    EXPECT_EQ(ArresterEditing::modeIndex(3), 0);
    EXPECT_EQ(ArresterEditing::modeIndex(1), 1);
    EXPECT_EQ(ArresterEditing::frequencyIndex(50), 0);
    EXPECT_EQ(ArresterEditing::frequencyIndex(60), 1);
    // No choice stores 3-phase and 50 Hz.
    const std::tuple<int, int, int> back[] = {{-1, 3, 50}, {0, 3, 50}, {1, 1, 60}};
    for (const auto& [index, mode, frequency] : back) {
        EXPECT_EQ(ArresterEditing::modeOfIndex(index), mode);
        EXPECT_EQ(ArresterEditing::frequencyOfIndex(index), frequency);
    }
    EXPECT_EQ(ArresterEditing::systemCaption(0), QStringLiteral("System voltage phase-phase (kVrms)"));
    EXPECT_EQ(ArresterEditing::systemCaption(1), QStringLiteral("System voltage phase-ground (kVrms)"));
}

TEST_F(ArresterEditingTest, ATypeThatCannotBeCheckedIsReportedAndPasses) {
    const ArresterTypes missing(dir.filePath(QStringLiteral("none.DB")), &settings);
    ArresterEditing e(missing);
    EXPECT_TRUE(e.runCheck(Input::Type, QStringLiteral("VX-24"), prompter));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].kind, Kind::Error);
}

}  // namespace
