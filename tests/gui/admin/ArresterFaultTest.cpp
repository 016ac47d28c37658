// Faults a user met in the administration window, each acted out as the user did.
#include "AdminHarness.h"

#include "admin/DatabaseMenu.h"
#include "db/SerialNumber.h"

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;

class ArresterFaultTest : public QObject {
    Q_OBJECT
private slots:
    // A list's own popup is not leaving its field: the station chosen there stays and leads on to
    // its positions.
    void stationChosenFromItsListStays() {
        Harness h;
        h.seed({sensor(10200001, "AB", "T1", "R"), sensor(10200002, "CD", "L1", "S")});
        auto w = h.window();
        user::Questions questions;
        clickInto(w->ComboStation);
        QVERIFY(user::choose(w->ComboStation, QStringLiteral("CD")));
        QCOMPARE(w->ComboStation->currentText(), QStringLiteral("CD"));
        QCOMPARE(user::entries(w->ComboPos), QStringList{"L1"});
        // With the keys: F4 opens the list, arrows and Enter choose.
        user::key(Qt::Key_F4);
        QVERIFY(QTest::qWaitFor([&] { return user::popupOpen(w->ComboStation); }, 2000));
        user::key(Qt::Key_Up);
        user::key(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !user::popupOpen(w->ComboStation); }, 2000));
        QCOMPARE(w->ComboStation->currentText(), QStringLiteral("AB"));
        QCOMPARE(user::entries(w->ComboPos), QStringList{"T1"});
        QVERIFY(questions.asked().isEmpty());
    }

    // Opening a field's own list runs no leaving check.
    void openingAFieldsOwnListRunsNoLeavingCheck() {
        struct Case {
            QComboBox* TFormArrester::*field;
            const char* text;
        };
        const Case cases[] = {{&TFormArrester::ComboType, "XYZ"}, {&TFormArrester::ComboStation, "AB-1"}};
        for (const Case& c : cases) {
            Harness h;
            h.seed({sensor(10200001, "AB", "T1", "R")});
            auto w = h.window();
            QComboBox* field = w.get()->*c.field;
            typeInto(field, QString::fromLatin1(c.text));
            user::Questions questions;
            user::click(field, user::comboArrow(field).center());
            QVERIFY(QTest::qWaitFor([&] { return user::popupOpen(field); }, 2000));
            user::key(Qt::Key_Escape);
            QVERIFY(QTest::qWaitFor([&] { return !user::popupOpen(field); }, 2000));
            QVERIFY2(questions.asked().isEmpty(), qPrintable(questions.texts().join(" | ")));
            QCOMPARE(field->currentText(), QString::fromLatin1(c.text));
            QVERIFY(inInput(field));
        }
    }

    // A new record pending stays pending when the user goes back to the station field and opens
    // its list: closing the window still asks about it.
    void aPendingRecordSurvivesTheStationList() {
        Harness h;
        h.seed({sensor(10200001, "CD", "L1", "S")});
        auto w = h.window();
        typeInto(w->ComboStation, QStringLiteral("AB"));
        user::key(Qt::Key_Tab);
        user::type(QStringLiteral("T1"));
        user::key(Qt::Key_Tab);
        user::type(QStringLiteral("R"));
        typeInto(w->DBComboSystem, QStringLiteral("132"));
        clickInto(w->ComboStation);
        user::click(w->ComboStation, user::comboArrow(w->ComboStation).center());
        QVERIFY(QTest::qWaitFor([&] { return user::popupOpen(w->ComboStation); }, 2000));
        user::key(Qt::Key_Escape);
        QCOMPARE(w->ComboStation->currentText(), QStringLiteral("AB"));
        user::Questions questions;
        questions.answer(QStringLiteral("No"));
        user::click(w->Button1);
        QCOMPARE(questions.texts(), QStringList{texts::kPostOnClose});
        QVERIFY(!w->isVisible());
        QCOMPARE(h.count(), 1);
    }

    // Closed from the title bar with the cursor still in a field: that field's leaving check runs
    // before anything is stored; a refusal keeps the window open with the user in the field.
    void titleBarCloseRunsTheLeavingCheckOfTheFieldInUse() {
        struct Case {
            QComboBox* TFormArrester::*last;  // the field the cursor stays in
            const char* refused;
            QString refusal;
            const char* corrected;
        };
        const Case cases[] = {
            {&TFormArrester::ComboType, "ZX-999", texts::kTypeUnknown, "VX-36"},
            {&TFormArrester::ComboStation, "O'Hare", texts::kCharacters, "OHare"},
        };
        for (const Case& c : cases) {
            Harness h;
            auto w = h.window();
            typeNewSensor(w.get(), QStringLiteral("10200001"));
            QComboBox* last = w.get()->*c.last;
            typeInto(last, QString::fromLatin1(c.refused));
            {
                user::Questions questions;
                questions.answer(QStringLiteral("OK"));
                QVERIFY(user::closeFromTitleBar(w.get()));
                QVERIFY(QTest::qWaitFor([&] { return !questions.asked().isEmpty(); }, 2000));
                user::settle();
                QCOMPARE(questions.texts(), QStringList{c.refusal});
                QVERIFY(w->isVisible());
                QVERIFY(inInput(last));
                QCOMPARE(h.count(), 0);
            }
            // Put right, the window closes with the question, and Yes stores.
            typeInto(last, QString::fromLatin1(c.corrected));
            user::Questions questions;
            questions.answer(QStringLiteral("Yes"));
            QVERIFY(user::closeFromTitleBar(w.get()));
            QVERIFY(QTest::qWaitFor([&] { return !w->isVisible(); }, 3000));
            QCOMPARE(questions.texts(), QStringList{texts::kPostOnClose});
            const auto stored = h.stored(10200001);
            QVERIFY(stored);
            QCOMPARE(last->currentText(), QString());
            QVERIFY(stored->type == QLatin1String(c.corrected) || stored->station == QLatin1String(c.corrected));
        }
    }

    // A sensor serial number has eight decimal digits; the table refuses any other and the
    // record stays pending for a correction.
    void serialNumbersOfFewerThanEightDigitsAreRefused() {
        Harness h;
        auto w = h.window();
        typeNewSensor(w.get(), QStringLiteral("123"));
        {
            user::Questions questions;
            questions.answer(QStringLiteral("OK"));
            user::click(w->btnSave);
            QCOMPARE(questions.texts(), QStringList{db::serialNumberRuleText()});
            QCOMPARE(questions.asked()[0].icon, QMessageBox::Warning);
        }
        QCOMPARE(h.count(), 0);
        QVERIFY(inInput(w->ComboSerial));
        QCOMPARE(w->ComboPhase->currentText(), QStringLiteral("R"));
        typeInto(w->ComboSerial, QStringLiteral("10200123"));
        user::Questions questions;
        user::click(w->btnSave);
        QVERIFY(questions.asked().isEmpty());
        QVERIFY(h.stored(10200123));
    }

    // A database holding a serial number of the old kind still opens and shows it.
    void aDatabaseWithAShortSerialStillOpens() {
        Harness h;
        h.database()->exec(QStringLiteral(
            "INSERT INTO ARRESTER (ID, STATION, POS, PHASE, TYPE, MODE, FREQUENCY, SYSVOLTAGE, RATVOLTAGE) "
            "VALUES (5, 'AB', 'T1', 'R', 'VX-24', 3, 50, 132, 120)"));
        auto w = h.window();
        QCOMPARE(user::entries(w->ComboSerial), QStringList{"5"});
        QVERIFY(chooseSensor(w.get(), "AB", "T1", "R"));
        QCOMPARE(w->ComboSerial->currentText(), QStringLiteral("5"));
    }

    // The questions that destroy data say No to Enter and to Esc.
    void destroyingQuestionsDefaultToNo() {
        const char* answers[] = {"Enter", "Esc"};
        for (const char* answer : answers) {
            Harness h;
            h.seed({sensor(10200001, "AB", "T1", "R")});
            auto w = h.window();
            QVERIFY(chooseSensor(w.get(), "AB", "T1", "R"));
            {
                user::Questions questions;
                questions.answer(QString::fromLatin1(answer));
                user::click(w->btnDelete);
                QCOMPARE(questions.texts(), QStringList{texts::deleteQuestion(QStringLiteral("10200001"))});
                QCOMPARE(questions.asked()[0].buttons, (QStringList{"Yes", "No"}));
                QCOMPARE(questions.asked()[0].defaultButton, QStringLiteral("No"));
            }
            QVERIFY(h.stored(10200001));

            typeInto(w->DBComboSystem, QStringLiteral("110"));
            {
                user::Questions questions;
                questions.onDialog([](QWidget* dialog) {
                    if (auto* question = qobject_cast<TFormAdd*>(dialog)) user::click(question->btnChange);
                });
                questions.answer(QString::fromLatin1(answer));
                user::click(w->btnSave);
                QCOMPARE(questions.texts(), QStringList{texts::kResetWarning});
                QCOMPARE(questions.asked()[0].buttons, (QStringList{"Yes", "No"}));
                QCOMPARE(questions.asked()[0].defaultButton, QStringLiteral("No"));
            }
            QCOMPARE(h.stored(10200001)->sysVoltage, 132.0);
            QCOMPARE(w->DBComboSystem->currentText(), QStringLiteral("110"));
        }
    }

    // Export tells its outcome: the count as information, the failure of the zip library as a
    // plain message.
    void exportMessagesCarryTheirIcons() {
        Harness h;
        h.seed({sensor(10200001, "AB", "T1", "R")});
        auto w = h.window();
        QTemporaryDir out;
        struct Case {
            QString archive;
            QString text;
            QMessageBox::Icon icon;
        };
        const Case cases[] = {
            {out.filePath(QStringLiteral("export.zip")), QStringLiteral("8 files added to Zip file for export"),
             QMessageBox::Information},
            {out.filePath(QStringLiteral("missing/export.zip")), QStringLiteral("Error in Add; Fatal DLL Exception in Main"),
             QMessageBox::NoIcon},
        };
        for (const Case& c : cases) {
            w->databaseMenu().setArchiveChooser([&](QWidget*, bool) { return c.archive; });
            user::Questions questions;
            questions.answer(QStringLiteral("OK"));
            QVERIFY(user::menu(w.get(), {"Database", "Export"}));
            QVERIFY(QTest::qWaitFor([&] { return !questions.asked().isEmpty(); }, 5000));
            QCOMPARE(questions.texts(), QStringList{c.text});
            QCOMPARE(questions.asked()[0].icon, c.icon);
            QCOMPARE(questions.asked()[0].buttons, QStringList{"OK"});
            // The window takes input again once the run on the menu's worker has ended.
            QVERIFY(QTest::qWaitFor([&] { return !w->databaseMenu().busy(); }, 5000));
        }
    }
};

QTEST_MAIN(ArresterFaultTest)
#include "ArresterFaultTest.moc"
