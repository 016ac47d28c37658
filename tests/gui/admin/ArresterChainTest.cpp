// The selection chain of the administration window, from a user's hands: lists that narrow each
// other, the chain standing still while a sensor is shown, checks on leaving a field.
#include "AdminHarness.h"

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;

namespace {

std::vector<db::ArresterRecord> installation() {
    auto a = sensor(10200001, "AB", "T1", "R", 132, 120);
    a.aId = QStringLiteral("A1");
    a.opVoltage = 76;
    auto b = sensor(10200002, "AB", "T1", "S", 132, 96);
    b.aId = QStringLiteral("A2");
    auto c = sensor(10200003, "AB", "T2", "R", 20, 24);
    c.opVoltage = 19.5;
    auto d = sensor(10200005, "AB", "T1", "R", 145, 120);
    d.aId = QStringLiteral("A1");
    return {a, b, c, sensor(10200004, "CD", "L1", "R", 400, 360), d};
}

}  // namespace

class ArresterChainTest : public QObject {
    Q_OBJECT
private slots:
    void listsNarrowEachOtherAndThePhaseShowsTheFirstSensor() {
        Harness h;
        h.seed(installation());
        auto w = h.window();
        user::Questions questions;
        clickInto(w->ComboStation);
        QCOMPARE(user::entries(w->ComboStation), (QStringList{"AB", "CD"}));
        QVERIFY(user::choose(w->ComboStation, "AB"));
        QCOMPARE(user::entries(w->ComboPos), (QStringList{"T1", "T2"}));
        QVERIFY(user::choose(w->ComboPos, "T1"));
        // Two records at AB/T1/R: the phase shows twice.
        QCOMPARE(user::entries(w->ComboPhase), (QStringList{"R", "S", "R"}));
        QCOMPARE(user::entries(w->DBComboSystem), (QStringList{"132", "145"}));
        QCOMPARE(user::entries(w->DBComboAID), (QStringList{"A1", "A2"}));
        QCOMPARE(user::entries(w->DBComboOperating), QStringList{"76"});
        // The rated voltages gather over the positions chosen, the others do not.
        QVERIFY(user::choose(w->ComboPos, "T2"));
        QCOMPARE(user::entries(w->DBComboSystem), QStringList{"20"});
        QCOMPARE(user::entries(w->DBComboRated), (QStringList{"120", "96", "24"}));
        QVERIFY(user::choose(w->ComboPos, "T1"));

        QVERIFY(user::choose(w->ComboPhase, "R"));
        QCOMPARE(w->ComboSerial->currentText(), QStringLiteral("10200001"));
        QCOMPARE(w->DBComboSystem->currentText(), QStringLiteral("132"));
        QCOMPARE(w->DBComboAID->currentText(), QStringLiteral("A1"));
        QVERIFY(w->btnDelete->isEnabled());

        // While a sensor is shown, the chain stands still.
        clickInto(w->ComboStation);
        QVERIFY(user::choose(w->ComboStation, "CD"));
        QCOMPARE(user::entries(w->ComboPos), (QStringList{"T1", "T2"}));
        QCOMPARE(w->ComboSerial->currentText(), QStringLiteral("10200001"));
        // Emptying the serial number lets it work again.
        typeInto(w->ComboSerial, QString());
        clickInto(w->ComboStation);
        QVERIFY(user::entries(w->ComboPos).isEmpty());
        QVERIFY(user::choose(w->ComboStation, "AB"));
        QCOMPARE(user::entries(w->ComboPos), (QStringList{"T1", "T2"}));
        QVERIFY(questions.asked().isEmpty());
    }

    // A change pending when the user picks another phase is dropped, never stored unchecked.
    void choosingAnotherPhaseDropsAPendingChange() {
        Harness h;
        h.seed(installation());
        auto w = h.window();
        user::Questions questions;
        QVERIFY(chooseSensor(w.get(), "AB", "T1", "R"));
        typeInto(w->DBComboSystem, QStringLiteral("999"));
        typeInto(w->ComboSerial, QString());
        QVERIFY(user::choose(w->ComboPhase, "S"));
        QCOMPARE(w->ComboSerial->currentText(), QStringLiteral("10200002"));
        QCOMPARE(w->DBComboSystem->currentText(), QStringLiteral("132"));
        QCOMPARE(h.stored(10200001)->sysVoltage, 132.0);
        QCOMPARE(h.stored(10200001)->updated, kEarlier);
        QVERIFY(questions.asked().isEmpty());
    }

    // Leaving a field with Tab runs its check; a refusal brings the user back into the field.
    void leavingAFieldRunsItsCheck() {
        struct Case {
            QComboBox* TFormArrester::*field;
            const char* text;
            QString message;
            QMessageBox::Icon icon;
        };
        const Case cases[] = {
            {&TFormArrester::ComboStation, "AB-1", texts::kCharacters, QMessageBox::Warning},
            {&TFormArrester::ComboPhase, "R S", texts::kCharacters, QMessageBox::Warning},
            {&TFormArrester::ComboType, "VX-99", texts::kTypeUnknown, QMessageBox::Question},
            {&TFormArrester::DBComboRated, "12O", QStringLiteral("'12O' is not a valid number."), QMessageBox::Critical},
        };
        for (const Case& c : cases) {
            Harness h;
            auto w = h.window();
            QComboBox* field = w.get()->*c.field;
            typeInto(field, QString::fromUtf8(c.text));
            user::Questions questions;
            questions.answer(QStringLiteral("OK"));
            user::key(Qt::Key_Tab);
            QVERIFY(QTest::qWaitFor([&] { return !questions.asked().isEmpty(); }, 2000));
            user::settle();
            QCOMPARE(questions.texts(), QStringList{c.message});
            QCOMPARE(questions.asked()[0].icon, c.icon);
            QVERIFY(inInput(field));
        }
    }

    void typedNamesNotInTheListsStartANewRecord() {
        Harness h;
        h.seed(installation());
        auto w = h.window();
        typeInto(w->ComboStation, QStringLiteral("AB1"));
        QVERIFY(user::entries(w->ComboPos).isEmpty());
        user::key(Qt::Key_Tab);
        user::type(QStringLiteral("T1"));
        QVERIFY(user::entries(w->ComboPhase).isEmpty());
        user::key(Qt::Key_Tab);
        user::type(QStringLiteral("R"));
        QCOMPARE(w->ComboNofPhase->currentText(), QStringLiteral("3-phase"));
        QVERIFY(w->ComboSerial->currentText().isEmpty());
        QVERIFY(!w->btnDelete->isEnabled());
        // Closing asks about the new record; No leaves the table without it.
        user::Questions questions;
        questions.answer(QStringLiteral("No"));
        user::click(w->Button1);
        QCOMPARE(questions.texts(), QStringList{texts::kPostOnClose});
        QVERIFY(!w->isVisible());
        QCOMPARE(h.count(), 5);
    }
};

QTEST_MAIN(ArresterChainTest)
#include "ArresterChainTest.moc"
