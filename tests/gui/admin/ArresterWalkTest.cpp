// The administration window's main path, walked with a user's mouse and keyboard: the first
// sensor of an empty table is registered, found again through the lists, changed and deleted.
// Runs offscreen and, under a window manager with real X input, as a walk.
#include "AdminHarness.h"

#include "admin/Addform.h"

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;

class ArresterWalkTest : public QObject {
    Q_OBJECT
private slots:
    // One walk on one Harness and window. Each block relies on what the block before left in the
    // table: the save creates 10200001, which the later find, change and delete act on, so the
    // blocks cannot be reordered or run alone.
    void registerFindChangeAndDelete() {
        Harness h;
        // The seeded sensor at station CD sets the new sensor apart. The lists offer something
        // other than it, and the checks after the delete can show that only 10200001 went.
        h.seed({sensor(10200009, "CD", "L1", "S")});
        auto w = h.window();
        user::screenshot(w.get(), QStringLiteral("admin-01-opened"));
        QVERIFY(showsBlank(w.get()));

        // A new sensor: names typed, the rest typed or chosen.
        {
            // While it lives, the Questions object records the message boxes raised. The check
            // after the save demands that it saw none.
            user::Questions questions;
            typeInto(w->ComboStation, QStringLiteral("AB"));
            // The typed station "AB" is not offered in the list; only the seeded "CD" is, until
            // the save stores it.
            QCOMPARE(user::entries(w->ComboStation), QStringList{"CD"});
            user::key(Qt::Key_Tab);
            QVERIFY(inInput(w->ComboPos));
            // The position list is empty because no stored sensor has station "AB" yet.
            QVERIFY(user::entries(w->ComboPos).isEmpty());
            user::type(QStringLiteral("T1"));
            user::key(Qt::Key_Tab);
            user::type(QStringLiteral("R"));
            user::key(Qt::Key_Tab);
            // The phase started a new record in 3-phase mode.
            QCOMPARE(w->ComboNofPhase->currentText(), QStringLiteral("3-phase"));
            // A new record cannot be deleted; the same button is enabled once the stored sensor is
            // chosen again below.
            QVERIFY(!w->btnDelete->isEnabled());
            QVERIFY(user::choose(w->ComboNofPhase, QStringLiteral("1-phase")));
            QCOMPARE(w->lblSystem->text(), QStringLiteral("System voltage phase-ground (kVrms)"));
            // Choosing 3-phase again after the label check matters, since the stored mode is
            // checked to be 3.
            QVERIFY(user::choose(w->ComboNofPhase, QStringLiteral("3-phase")));
            QCOMPARE(w->lblSystem->text(), QStringLiteral("System voltage phase-phase (kVrms)"));
            QVERIFY(user::choose(w->ComboFrequency, QStringLiteral("60")));
            typeInto(w->DBComboSystem, QStringLiteral("132"));
            clickInto(w->ComboType);
            QVERIFY(user::choose(w->ComboType, QStringLiteral("VX-24")));
            typeInto(w->DBComboRated, QStringLiteral("120"));
            typeInto(w->DBComboOperating, QStringLiteral("76"));
            typeInto(w->ComboSerial, QStringLiteral("10200001"));
            user::screenshot(w.get(), QStringLiteral("admin-02-typed"));
            user::click(w->btnSave);
            QVERIFY2(questions.asked().isEmpty(), qPrintable(questions.texts().join(" | ")));
        }
        const auto stored = h.stored(10200001);
        QVERIFY(stored);
        // The three typed names end up in one key: "AB", "T1" and "R" give "AB__T1__R__".
        QCOMPARE(stored->staPosPha, QStringLiteral("AB__T1__R__"));
        QCOMPARE(stored->type, QStringLiteral("VX-24"));
        QCOMPARE(stored->frequency, 60);
        QCOMPARE(stored->mode, 3);
        QCOMPARE(stored->opVoltage, std::optional<double>(76));
        // The stored time equals the harness's fixed kNow, so it can be compared exactly.
        QCOMPARE(stored->updated, kNow);
        QVERIFY(showsBlank(w.get()));
        // After the save the serial list holds both sensors, the new one first.
        QCOMPARE(user::entries(w->ComboSerial), (QStringList{"10200001", "10200009"}));

        // Found again through the lists.
        QVERIFY(chooseSensor(w.get(), "AB", "T1", "R"));
        user::screenshot(w.get(), QStringLiteral("admin-03-shown"));
        QCOMPARE(w->ComboSerial->currentText(), QStringLiteral("10200001"));
        QCOMPARE(w->ComboType->currentText(), QStringLiteral("VX-24"));
        QCOMPARE(w->ComboFrequency->currentText(), QStringLiteral("60"));
        QCOMPARE(w->DBComboSystem->currentText(), QStringLiteral("132"));
        QCOMPARE(w->DBComboOperating->currentText(), QStringLiteral("76"));
        QVERIFY(w->btnDelete->isEnabled());

        // Changed: the question dialog, then the reset warning.
        {
            user::Questions questions;
            bool addQuestion = false;
            // The handler sees each dialog opened and acts only on a TFormAdd, pressing its
            // btnChange. The message box after it is left to the "Yes" answer set next.
            questions.onDialog([&](QWidget* dialog) {
                auto* question = qobject_cast<TFormAdd*>(dialog);
                if (!question) return;
                addQuestion = true;
                user::click(question->btnChange);
            });
            questions.answer(QStringLiteral("Yes"));
            clickInto(w->ComboType);
            QVERIFY(user::choose(w->ComboType, QStringLiteral("VX-36")));
            user::click(w->btnSave);
            QVERIFY(addQuestion);
            // Only the reset warning is among the recorded texts; the TFormAdd question does not
            // count as one.
            QCOMPARE(questions.texts(), QStringList{texts::kResetWarning});
            QCOMPARE(questions.asked()[0].icon, QMessageBox::Warning);
            QVERIFY(questions.unexpected().isEmpty());
        }
        QCOMPARE(h.stored(10200001)->type, QStringLiteral("VX-36"));
        QVERIFY(showsBlank(w.get()));

        // Deleted.
        QVERIFY(chooseSensor(w.get(), "AB", "T1", "R"));
        {
            user::Questions questions;
            questions.answer(QStringLiteral("Yes"));
            user::click(w->btnDelete);
            // The delete question names the serial of the sensor shown.
            QCOMPARE(questions.texts(), QStringList{texts::deleteQuestion(QStringLiteral("10200001"))});
            QCOMPARE(questions.asked()[0].icon, QMessageBox::Question);
        }
        QVERIFY(!h.stored(10200001));
        // The seeded sensor survives, so the delete removed one row only.
        QVERIFY(h.stored(10200009));
        QVERIFY(showsBlank(w.get()));
        user::screenshot(w.get(), QStringLiteral("admin-04-deleted"));

        // Help from the menu bar and from the keyboard.
        QVERIFY(user::menu(w.get(), {"Help", "Show help"}));
        clickInto(w->ComboType);
        user::key(Qt::Key_F1);
        // The menu item and F1 both open topic 4, once each.
        QCOMPARE(h.helpOpened, (std::vector<int>{4, 4}));

        // Closed with its button: nothing pending, nothing asked.
        {
            user::Questions questions;
            // After the delete the form is blank, and the close button must hide the window
            // without any question.
            user::click(w->Button1);
            QVERIFY(questions.asked().isEmpty());
        }
        QVERIFY(!w->isVisible());
    }
};

// QTEST_MAIN builds the application and runs each private slot as a test.
QTEST_MAIN(ArresterWalkTest)
#include "ArresterWalkTest.moc"
