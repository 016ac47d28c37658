#include "AdminHarness.h"

#include <QLabel>

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;
using State = PendingSensor::State;
using Button = Prompter::Button;

namespace {

std::vector<db::ArresterRecord> installation() {
    return {
        sensor(10200001, "AB", "T1", "R", 132, 120, "A1", 76),
        sensor(10200002, "AB", "T1", "S", 132, 96, "A2"),
        sensor(10200003, "AB", "T2", "R", 20, 24, "A3", 19.5),
        sensor(10200004, "CD", "L1", "R", 400, 360),
        sensor(10200005, "AB", "T1", "R", 145, 120, "A1", 76),
    };
}

}  // namespace

class ArresterChainTest : public QObject {
    Q_OBJECT
private slots:
    void selectionChainFillsTheListsAndShowsTheFirstSensor() {
        Harness h;
        h.seed(installation());
        auto w = h.window();
        w->ComboStation->setFocus(Qt::MouseFocusReason);
        settle();
        QCOMPARE(items(w->ComboStation), (QStringList{"AB", "CD"}));

        choose(w->ComboStation, "AB");
        QCOMPARE(items(w->ComboPos), (QStringList{"T1", "T2"}));
        QVERIFY(w->ComboPos->currentText().isEmpty());

        choose(w->ComboPos, "T1");
        // Two records at AB/T1/R: the phase shows twice.
        QCOMPARE(items(w->ComboPhase), (QStringList{"R", "S", "R"}));
        QCOMPARE(items(w->DBComboSystem), (QStringList{"132", "145"}));
        QCOMPARE(items(w->DBComboRated), (QStringList{"120", "96"}));
        QCOMPARE(items(w->DBComboAID), (QStringList{"A1", "A2"}));
        QCOMPARE(items(w->DBComboOperating), QStringList{"76"});

        choose(w->ComboPhase, "R");
        QCOMPARE(w->pending().state(), State::Showing);
        QCOMPARE(w->ComboSerial->currentText(), QStringLiteral("10200001"));
        QCOMPARE(w->ComboType->currentText(), QStringLiteral("VX-24"));
        QCOMPARE(w->ComboNofPhase->currentText(), QStringLiteral("3-phase"));
        QCOMPARE(w->ComboFrequency->currentText(), QStringLiteral("50"));
        QCOMPARE(w->DBComboSystem->currentText(), QStringLiteral("132"));
        QCOMPARE(w->DBComboRated->currentText(), QStringLiteral("120"));
        QCOMPARE(w->DBComboAID->currentText(), QStringLiteral("A1"));
        QCOMPARE(w->DBComboOperating->currentText(), QStringLiteral("76"));
        QVERIFY(w->btnDelete->isEnabled());
        QVERIFY(h.prompter.asked().empty());

        // While a sensor is shown, the chain stands still.
        choose(w->ComboStation, "CD");
        QCOMPARE(items(w->ComboPos), (QStringList{"T1", "T2"}));
        QCOMPARE(w->ComboSerial->currentText(), QStringLiteral("10200001"));
        QCOMPARE(w->pending().state(), State::Showing);
    }

    void ratedVoltagesGatherOverPositionsTheOthersDoNot() {
        Harness h;
        h.seed(installation());
        auto w = h.window();
        choose(w->ComboStation, "AB");
        choose(w->ComboPos, "T1");
        choose(w->ComboPos, "T2");
        QCOMPARE(items(w->ComboPhase), QStringList{"R"});
        QCOMPARE(items(w->DBComboSystem), QStringList{"20"});
        QCOMPARE(items(w->DBComboRated), (QStringList{"120", "96", "24"}));
        QCOMPARE(items(w->DBComboOperating), QStringList{"19.5"});
    }

    void typedNamesNotInTheListsStartANewRecordInThreePhase() {
        Harness h;
        h.seed(installation());
        auto w = h.window();
        w->ComboFrequency->setCurrentIndex(1);
        typeInto(w->ComboStation, "AB1");
        QVERIFY(items(w->ComboPos).isEmpty());
        typeInto(w->ComboPos, "T1");
        QVERIFY(items(w->ComboPhase).isEmpty());
        typeInto(w->ComboPhase, "R");
        QCOMPARE(w->pending().state(), State::New);
        QCOMPARE(w->ComboNofPhase->currentText(), QStringLiteral("3-phase"));
        QCOMPARE(w->lblSystem->text(), QStringLiteral("System voltage phase-phase (kVrms)"));
        QVERIFY(w->ComboSerial->currentText().isEmpty());
        QVERIFY(!w->btnDelete->isEnabled());
        QVERIFY(w->DBComboSystem->currentText().isEmpty());
    }

    void systemVoltageCaptionFollowsTheNumberOfPhases() {
        Harness h;
        auto w = h.window();
        QCOMPARE(w->lblSystem->text(), QStringLiteral("System voltage phase-phase (kVrms)"));
        w->ComboNofPhase->setFocus();
        struct Step {
            Qt::Key key;
            int index;
            QString caption;
        };
        const Step steps[] = {
            {Qt::Key_Down, 0, "System voltage phase-phase (kVrms)"},
            {Qt::Key_Down, 1, "System voltage phase-ground (kVrms)"},
            {Qt::Key_Up, 0, "System voltage phase-phase (kVrms)"},
        };
        for (const auto& [key, index, caption] : steps) {
            QTest::keyClick(w->ComboNofPhase, key);
            QCOMPARE(w->ComboNofPhase->currentIndex(), index);
            QCOMPARE(w->lblSystem->text(), caption);
        }
        // Showing a single-phase sensor switches it too.
        Harness h2;
        db::ArresterRecord single = sensor(10200009, "EF", "L1", "R", 60, 120);
        single.mode = 1;
        single.frequency = 60;
        h2.seed({single});
        auto w2 = h2.window();
        choose(w2->ComboStation, "EF");
        choose(w2->ComboPos, "L1");
        choose(w2->ComboPhase, "R");
        QCOMPARE(w2->ComboNofPhase->currentText(), QStringLiteral("1-phase"));
        QCOMPARE(w2->ComboFrequency->currentText(), QStringLiteral("60"));
        QCOMPARE(w2->lblSystem->text(), QStringLiteral("System voltage phase-ground (kVrms)"));
    }

    void characterRuleOnLeavingStationPositionAndPhase() {
        struct Case {
            const char* text;
            bool refused;
        };
        const Case cases[] = {{"AB-1", true}, {"AB1", false}, {"", false}, {"A B", true}, {"Åre", true}};
        for (const Case& c : cases) {
            Harness h;
            auto w = h.window();
            for (QComboBox* field : {w->ComboStation, w->ComboPos, w->ComboPhase}) {
                h.prompter.clear();
                typeInto(field, QString::fromUtf8(c.text));
                QTest::keyClick(field, Qt::Key_Tab);
                settle();
                if (c.refused) {
                    QCOMPARE(h.asked(), QStringList{texts::kCharacters});
                    QCOMPARE(h.prompter.asked()[0].kind, Prompter::Kind::Warning);
                    QCOMPARE(h.prompter.asked()[0].buttons, std::vector<Button>{Button::Ok});
                    QVERIFY(holdsFocus(w.get(), field));
                    // Left empty, the field passes.
                    field->lineEdit()->clear();
                } else {
                    QVERIFY(h.prompter.asked().empty());
                }
            }
        }
    }

    void aRefusedNameStopsSaveBeforeItStarts() {
        Harness h;
        auto w = h.window();
        typeInto(w->ComboStation, "AB-1");
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        settle();
        QCOMPARE(h.asked(), QStringList{texts::kCharacters});
        QVERIFY(holdsFocus(w.get(), w->ComboStation));
    }

    void typeCheckOnLeavingTheTypeField() {
        Harness h;
        auto w = h.window();
        typeInto(w->ComboType, "VX-24");
        QTest::keyClick(w->ComboType, Qt::Key_Tab);
        settle();
        QVERIFY(h.prompter.asked().empty());

        w->ComboType->lineEdit()->clear();
        typeInto(w->ComboType, "VX-99");
        QTest::keyClick(w->ComboType, Qt::Key_Tab);
        settle();
        QCOMPARE(h.asked(), QStringList{QStringLiteral("Arrester manufacturer data does not exist")});
        QCOMPARE(h.prompter.asked()[0].kind, Prompter::Kind::Confirmation);
        QCOMPARE(h.prompter.asked()[0].buttons, std::vector<Button>{Button::Ok});
        QVERIFY(holdsFocus(w.get(), w->ComboType));
    }

    void aVoltageThatIsNoNumberIsRefusedOnLeaving() {
        Harness h;
        auto w = h.window();
        typeInto(w->ComboStation, "AB");
        typeInto(w->ComboPos, "T1");
        typeInto(w->ComboPhase, "R");
        typeInto(w->DBComboRated, "12O");
        QTest::keyClick(w->DBComboRated, Qt::Key_Tab);
        settle();
        QCOMPARE(h.asked(), QStringList{QStringLiteral("'12O' is not a valid number.")});
        QCOMPARE(h.prompter.asked()[0].kind, Prompter::Kind::Error);
        QVERIFY(holdsFocus(w.get(), w->DBComboRated));
    }

    // A change pending when the user picks another phase is dropped, never stored unchecked.
    void choosingAnotherPhaseDropsAPendingChange() {
        Harness h;
        h.seed(installation());
        auto w = h.window();
        choose(w->ComboStation, "AB");
        choose(w->ComboPos, "T1");
        choose(w->ComboPhase, "R");
        w->DBComboSystem->lineEdit()->clear();
        typeInto(w->DBComboSystem, "999");
        QCOMPARE(w->pending().state(), State::Editing);
        w->ComboSerial->lineEdit()->clear();
        choose(w->ComboPhase, "S");
        QCOMPARE(w->pending().state(), State::Showing);
        QCOMPARE(w->ComboSerial->currentText(), QStringLiteral("10200002"));
        QCOMPARE(w->DBComboSystem->currentText(), QStringLiteral("132"));
        auto db = h.database();
        QCOMPARE(db::ArresterTable(*db).findById(10200001)->sysVoltage, 132.0);
        QCOMPARE(db::ArresterTable(*db).findById(10200001)->updated, kEarlier);
        QVERIFY(h.prompter.asked().empty());
    }
};

QTEST_MAIN(ArresterChainTest)
#include "ArresterChainTest.moc"
