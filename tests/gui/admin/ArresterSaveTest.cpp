/*
 * Drives the sensor registration window by typing, choosing, saving, deleting and closing, then
 * checks the stored Arrester rows, the window's pending state and the questions asked. Each slot
 * builds its own Harness, may seed sensors, and opens the window. The harness's scripted prompter
 * records every question, and the test compares those texts with the texts constants.
 * typeNewSensor fills in a complete new sensor. showSensor brings a stored sensor up through
 * station, position and phase. isBlank checks the empty state the window should return to after a
 * successful save or delete.
 */
#include "AdminHarness.h"

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;
using State = PendingSensor::State;
using Button = Prompter::Button;

namespace {

// Registers AB/T1/R as the user does with an empty table: typed names, then the values.
void typeNewSensor(TFormArrester* w, const QString& serial) {
    // The fields follow the window's chain: station, position and phase first, then the sensor's
    // values, and the serial number last.
    typeInto(w->ComboStation, "AB");
    typeInto(w->ComboPos, "T1");
    typeInto(w->ComboPhase, "R");
    typeInto(w->DBComboSystem, "132");
    typeInto(w->ComboType, "VX-24");
    typeInto(w->DBComboRated, "120");
    typeInto(w->DBComboOperating, "76");
    typeInto(w->ComboSerial, serial);
    settle();
}

void showSensor(TFormArrester* w, const char* station, const char* pos, const char* phase) {
    choose(w->ComboStation, station);
    choose(w->ComboPos, pos);
    choose(w->ComboPhase, phase);
}

bool isBlank(const TFormArrester* w) {
    // Blank is more than the pending state: every chooser is empty, the phase count has no
    // selection (index -1), and Delete is disabled.
    return w->pending().state() == State::Blank && w->ComboSerial->currentText().isEmpty() &&
           w->ComboStation->currentText().isEmpty() && w->ComboPos->currentText().isEmpty() &&
           w->ComboPhase->currentText().isEmpty() && w->ComboType->currentText().isEmpty() &&
           w->DBComboSystem->currentText().isEmpty() && w->ComboNofPhase->currentIndex() == -1 &&
           !w->btnDelete->isEnabled();
}

}  // namespace

class ArresterSaveTest : public QObject {
    Q_OBJECT
private slots:
    void firstSensorOfAnEmptyTable() {
        Harness h;
        auto w = h.window();
        QVERIFY(items(w->ComboStation).isEmpty());
        typeNewSensor(w.get(), "10200001");
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        settle();
        // A complete new sensor is saved without any question.
        QVERIFY(h.prompter.asked().empty());

        auto db = h.database();
        const auto r = db::ArresterTable(*db).findById(10200001);
        QVERIFY(r);
        // Station, position and phase are stored joined into one text, each followed by two
        // underscores.
        QCOMPARE(r->staPosPha, QStringLiteral("AB__T1__R__"));
        // Mode 3 and frequency 50 were never typed, so they are values the window fills in by
        // itself.
        QCOMPARE(r->mode, 3);
        QCOMPARE(r->frequency, 50);
        QCOMPARE(r->opVoltage, std::optional<double>(76));
        // The update stamp is the harness clock kNow, not the wall clock.
        QCOMPARE(r->updated, kNow);
        QVERIFY(isBlank(w.get()));
        // After the save, the lists are refilled and contain the new entry.
        QCOMPARE(items(w->ComboStation), QStringList{"AB"});
        QCOMPARE(items(w->ComboSerial), QStringList{"10200001"});
    }

    void incompleteInputStoresNothing() {
        Harness h;
        auto w = h.window();
        typeInto(w->ComboStation, "AB");
        typeInto(w->ComboPos, "T1");
        typeInto(w->ComboPhase, "R");
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        settle();
        // Only the incomplete-input message is shown, and the record stays New so the user can
        // finish it.
        QCOMPARE(h.asked(), QStringList{texts::kIncomplete});
        QCOMPARE(w->pending().state(), State::New);
        QCOMPARE(h.database()->count(db::Table::Arrester), 0);
    }

    void changeOfAShownSensorThroughTheQuestionDialog() {
        Harness h;
        h.seed({sensor(10200001, "AB", "T1", "R", 132, 120, "A1")});
        auto w = h.window();
        showSensor(w.get(), "AB", "T1", "R");
        // The type text is cleared first so the typed VX-36 replaces VX-24 instead of being
        // appended to it.
        w->ComboType->lineEdit()->clear();
        typeInto(w->ComboType, "VX-36");
        QCOMPARE(w->pending().state(), State::Editing);

        // The scripted Yes answers the reset warning that follows the choice of Change.
        h.prompter = ScriptedPrompter({Button::Yes});
        bool seen = false;
        // The Add/Change question is answered with Change, and seen records that it appeared at
        // all.
        onAddQuestion([](TFormAdd* q) { q->btnChange->click(); }, &seen);
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        settle();
        QVERIFY(seen);
        QCOMPARE(h.asked(), QStringList{texts::kResetWarning});
        auto db = h.database();
        const auto r = db::ArresterTable(*db).findById(10200001);
        QCOMPARE(r->type, QStringLiteral("VX-36"));
        QCOMPARE(r->updated, kNow);
        QVERIFY(isBlank(w.get()));
    }

    void addWithAnUsedSerialKeepsTheNewRecordAndFocusesTheSerial() {
        Harness h;
        h.seed({sensor(10200001, "AB", "T1", "R", 132, 120, "A1")});
        auto w = h.window();
        showSensor(w.get(), "AB", "T1", "R");
        w->DBComboSystem->lineEdit()->clear();
        typeInto(w->DBComboSystem, "110");
        bool seen = false;
        // Add keeps the shown serial number, so the new record clashes with the stored one and is
        // refused.
        onAddQuestion([](TFormAdd* q) { q->btnAdd->click(); }, &seen);
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        settle();
        QVERIFY(seen);
        QCOMPARE(h.asked(), QStringList{texts::kSerialUsed});
        QCOMPARE(w->pending().state(), State::New);
        QVERIFY(!w->btnDelete->isEnabled());
        // The record stays New with focus on the serial number, so the user only has to type
        // another one.
        QVERIFY(holdsFocus(w.get(), w->ComboSerial));
        auto db = h.database();
        // The refused add left the stored sensor's system voltage at 132.
        QCOMPARE(db::ArresterTable(*db).findById(10200001)->sysVoltage, 132.0);

        // Another serial number, and the added sensor is stored beside the first.
        w->ComboSerial->lineEdit()->clear();
        typeInto(w->ComboSerial, "10200002");
        // The recorded questions are cleared so the next check sees only this second save.
        h.prompter.clear();
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        settle();
        QVERIFY(h.prompter.asked().empty());
        QCOMPARE(db::ArresterTable(*db).findById(10200002)->sysVoltage, 110.0);
        QCOMPARE(items(w->ComboSerial), (QStringList{"10200001", "10200002"}));
    }

    void ratioRefusedReturnsTheShownSensor() {
        Harness h;
        h.seed({sensor(10200001, "AB", "T1", "R")});
        auto w = h.window();
        showSensor(w.get(), "AB", "T1", "R");
        w->ComboNofPhase->setFocus();
        QTest::keyClick(w->ComboNofPhase, Qt::Key_Down);  // 1-phase: 132 / 120 = 1.1
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        settle();
        // The ratio is refused, and the window falls back to the shown sensor with Delete enabled.
        QCOMPARE(h.asked(), QStringList{texts::kRatio});
        QCOMPARE(w->pending().state(), State::Showing);
        QVERIFY(w->btnDelete->isEnabled());
        QCOMPARE(w->ComboNofPhase->currentText(), QStringLiteral("1-phase"));  // plain inputs keep their texts
    }

    // A serial number typed first stops the chain; the typed sensor can only be new, and the one
    // stored under that number stays as it is.
    void textTypedWithoutAChosenSensorNeverChangesAStoredOne() {
        Harness h;
        h.seed({sensor(10200001, "XY", "L1", "S")});
        auto w = h.window();
        // Typing the serial number before any station is chosen means no stored sensor is picked
        // up.
        typeInto(w->ComboSerial, "10200001");
        typeInto(w->ComboStation, "AB");
        typeInto(w->ComboPos, "T1");
        typeInto(w->ComboPhase, "R");
        typeInto(w->DBComboSystem, "132");
        typeInto(w->ComboType, "VX-24");
        typeInto(w->DBComboRated, "120");
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        settle();
        QCOMPARE(h.asked(), QStringList{texts::kSerialUsed});
        auto db = h.database();
        const auto kept = db::ArresterTable(*db).findById(10200001);
        QCOMPARE(kept->station, QStringLiteral("XY"));
        // The station and the earlier stamp kEarlier show that the stored row was not rewritten.
        QCOMPARE(kept->updated, kEarlier);
    }

    void deleteReturnsToBlankAndKeepsTheSerialList() {
        Harness h;
        h.seed({sensor(10200001, "AB", "T1", "R"), sensor(10200002, "AB", "T1", "S")});
        auto w = h.window();
        showSensor(w.get(), "AB", "T1", "R");
        h.prompter = ScriptedPrompter({Button::Yes});
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
        settle();
        QCOMPARE(h.asked(), QStringList{texts::deleteQuestion("10200001")});
        auto db = h.database();
        QVERIFY(!db::ArresterTable(*db).findById(10200001));
        QVERIFY(db::ArresterTable(*db).findById(10200002));
        QVERIFY(isBlank(w.get()));
        // The deleted serial number is still in the list, since the list is not refilled after a
        // delete.
        QCOMPARE(items(w->ComboSerial), (QStringList{"10200001", "10200002"}));
    }

    void closingWithAPendingRecordAsks() {
        struct Case {
            Button answer;
            bool complete;
            qint64 stored;
            QStringList asked;
        };
        // No discards the record, Yes saves it, and Yes on an incomplete record shows the
        // incomplete message before the window closes.
        const Case cases[] = {
            {Button::No, true, 0, {texts::kPostOnClose}},
            {Button::Yes, true, 1, {texts::kPostOnClose}},
            // Save reports the problem and the window closes anyway.
            {Button::Yes, false, 0, {texts::kPostOnClose, texts::kIncomplete}},
        };
        for (const Case& c : cases) {
            Harness h;
            auto w = h.window();
            if (c.complete) {
                typeNewSensor(w.get(), "10200001");
            } else {
                typeInto(w->ComboStation, "AB");
                typeInto(w->ComboPos, "T1");
                typeInto(w->ComboPhase, "R");
            }
            h.prompter = ScriptedPrompter({c.answer});
            // Button1 closes the window, as the visibility check below confirms.
            QTest::mouseClick(w->Button1, Qt::LeftButton);
            settle();
            QCOMPARE(h.asked(), c.asked);
            // The close question is a confirmation offering exactly Yes and No.
            QCOMPARE(h.prompter.asked()[0].kind, Prompter::Kind::Confirmation);
            QCOMPARE(h.prompter.asked()[0].buttons, (std::vector<Button>{Button::Yes, Button::No}));
            QVERIFY(!w->isVisible());
            QCOMPARE(h.database()->count(db::Table::Arrester), c.stored);
        }
    }

    void closingWithNothingPendingAsksNothing() {
        Harness h;
        h.seed({sensor(10200001, "AB", "T1", "R")});
        auto w = h.window();
        // A stored sensor shown without changes is nothing pending, so closing asks nothing.
        showSensor(w.get(), "AB", "T1", "R");
        w->close();
        QVERIFY(!w->isVisible());
        QVERIFY(h.prompter.asked().empty());
    }
};

QTEST_MAIN(ArresterSaveTest)
#include "ArresterSaveTest.moc"
