/*
 * Checks the administration window as a user meets it: the caption, the three group boxes, each
 * input's label and hints, the menus with their help topics, F1, the add-or-change question and a
 * picture of the window. Each slot builds its own Harness, which opens a window over a data
 * directory the slot may seed first. The user helpers click, type and answer modal dialogs the way
 * a person would. Layout is checked through buddy links, parent widgets and geometry, not through
 * widget positions in code.
 */
#include "AdminHarness.h"

#include "widgets/ContextHelp.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;

class ArresterLayoutTest : public QObject {
    Q_OBJECT
private slots:
    // Group titles are checked first; then each input is checked against a table of expected rows.
    void captionGroupsLabelsAndHints() {
        Harness h;
        auto w = h.window();
        QCOMPARE(w->windowTitle(), QStringLiteral("VARNEK-II Surge arrester/sensor administration"));
        QCOMPARE(w->grpStation->title(), QStringLiteral("Station data"));
        QCOMPARE(w->grpArrester->title(), QStringLiteral("Arrester data"));
        QCOMPARE(w->grpSensor->title(), QStringLiteral("VARNEK-II data"));
        QVERIFY(w->grpStation->font().bold());
        QVERIFY(!w->ComboStation->font().bold());

        // One expected row: the input, the group that must be its direct parent, its label's text,
        // the input's tooltip, the label's tooltip and whether free text may be typed. The two
        // tooltips are compared separately, so they may differ, as they do for the sensor serial.
        struct Row {
            QComboBox* input;
            QGroupBox* group;
            QString label, hint, labelHint;
            bool editable;
        };
        // Rows are listed in the order they must appear on screen: station inputs, then arrester
        // inputs, then the sensor input.
        const Row rows[] = {
            {w->ComboStation, w->grpStation, "Station", "Station name", "Geographical location of sensor", true},
            {w->ComboPos, w->grpStation, "Position",
             "E.g. \"T1\" for location at transformer T1 or \"L1\" for location at line L1",
             "Location of sensor within station", true},
            {w->ComboPhase, w->grpStation, "Phase", "Phase identification e.g. R,S,T or A,B,C", "Phase number", true},
            {w->ComboNofPhase, w->grpStation, "Number of phases", "3-phase or 1-phase measuring mode",
             "1 or 3 phase installation", false},
            {w->ComboFrequency, w->grpStation, "Frequency (Hz)", "System frequency (Hz)", "System frequency", false},
            {w->DBComboSystem, w->grpStation, "System voltage phase-phase (kVrms)",
             "Give system voltage, phase-to-phase for 3 phase system or phase-ground for 1-phase mode.",
             "Give system voltage, phase-to-phase for 3 phase system or phase-ground for 1-phase mode.", true},
            {w->ComboType, w->grpArrester, "Type", "Arrester type from manufacturer data or user defined type",
             "Arrester type from manufacturer data or user defined type", true},
            {w->DBComboRated, w->grpArrester, "Rated voltage (kVrms)", "From arrester rated voltage (Ur)",
             "Rated voltage of arrester", true},
            {w->DBComboAID, w->grpArrester, "Serial No.", "Serial number for surge arrester (optional)",
             "Serial number for surge arrester (optional)", true},
            {w->DBComboOperating, w->grpArrester, "Continuous operating voltage (kVrms)",
             "From arrester rated data (optional)", "From arrester rated data (optional)", true},
            {w->ComboSerial, w->grpSensor, "Serial No.", "Serial number for sensor (10200000-19999999)",
             "Serial number for sensor (10000001-99999999)", true},
        };
        // Starting at -1 with no group means the first row of each group passes the order check;
        // only neighbouring rows of the same group are compared.
        int previousTop = -1;
        QGroupBox* previousGroup = nullptr;
        for (const Row& r : rows) {
            QLabel* label = nullptr;
            // The label is found by its buddy link, not by its text. If several labels name the
            // same input, the last one found is kept; if none does, the check fails and names the
            // row.
            for (QLabel* l : r.group->findChildren<QLabel*>())
                if (l->buddy() == r.input) label = l;
            QVERIFY2(label, qPrintable(r.label));
            QCOMPARE(label->text(), r.label);
            QCOMPARE(label->toolTip(), r.labelHint);
            QCOMPARE(r.input->toolTip(), r.hint);
            QCOMPARE(r.input->isEditable(), r.editable);
            QCOMPARE(r.input->parentWidget(), static_cast<QWidget*>(r.group));
            // Every input carries help topic 4, the topic F1 is expected to open from any control.
            QCOMPARE(helpContextOf(r.input), 4);
            // Screen order within each group: top to bottom.
            if (r.group == previousGroup) QVERIFY(r.input->geometry().top() > previousTop);
            previousTop = r.input->geometry().top();
            previousGroup = r.group;
        }
        // The groups are stacked downwards with no overlap: each bottom edge lies strictly above
        // the next group's top.
        QVERIFY(w->grpStation->geometry().bottom() < w->grpArrester->geometry().top());
        QVERIFY(w->grpArrester->geometry().bottom() < w->grpSensor->geometry().top());

        QCOMPARE(user::entries(w->ComboNofPhase), (QStringList{"3-phase", "1-phase"}));
        QCOMPARE(user::entries(w->ComboFrequency), (QStringList{"50", "60"}));
        // Eight characters hold a whole serial such as 10500001.
        QCOMPARE(w->ComboSerial->lineEdit()->maxLength(), 8);
        // The optional inputs are grey.
        const QColor white = w->DBComboSystem->lineEdit()->palette().color(QPalette::Base);
        QVERIFY(w->DBComboAID->lineEdit()->palette().color(QPalette::Base) != white);
        QVERIFY(w->DBComboOperating->lineEdit()->palette().color(QPalette::Base) != white);

        QCOMPARE(w->btnSave->text(), QStringLiteral("Save"));
        QCOMPARE(w->btnSave->toolTip(), QStringLiteral("Save current record"));
        QCOMPARE(w->Button1->text(), QStringLiteral("Close"));
        QCOMPARE(w->Button1->toolTip(), QStringLiteral("Close current database session"));
        QCOMPARE(w->btnDelete->text(), QStringLiteral("Delete"));
        // Nothing is chosen yet, so there is nothing to delete.
        QVERIFY(!w->btnDelete->isEnabled());
        QVERIFY(w->findChild<QLabel*>(QStringLiteral("imgLogo")));
        QVERIFY(!w->findChild<QLabel*>(QStringLiteral("imgLogo"))->pixmap().isNull());
    }

    // The Questions recorder exists before the window opens, so any message shown while it loads
    // is caught by the final check.
    void startsEmptyWithTheTypeAndSerialLists() {
        Harness h;
        user::Questions questions;
        h.seed({sensor(10200007, "AB", "T1", "R"), sensor(10200002, "AB", "T1", "S")});
        auto w = h.window();
        QCOMPARE(user::entries(w->ComboType), (QStringList{"VX-12", "VX-24", "VX-36"}));
        // Sensors were seeded as 10200007 and then 10200002, yet the list shows them in ascending
        // order.
        QCOMPARE(user::entries(w->ComboSerial), (QStringList{"10200002", "10200007"}));
        // This covers every combo box in the window, including any the layout table leaves out.
        for (QComboBox* input : w->findChildren<QComboBox*>()) QVERIFY2(input->currentText().isEmpty(), qPrintable(input->objectName()));
        QCOMPARE(w->ComboNofPhase->currentIndex(), -1);
        QCOMPARE(w->ComboFrequency->currentIndex(), -1);
        QVERIFY(questions.asked().isEmpty());
    }

    void menusAndHelpTopics() {
        Harness h;
        auto w = h.window();
        // The menu bar's actions are its top-level menus; each one's menu() gives its items.
        const QList<QAction*> menus = w->menuBar->actions();
        QStringList titles;
        for (QAction* m : menus) titles << m->text();
        QCOMPARE(titles, (QStringList{"Database", "&Help"}));

        QStringList database;
        for (QAction* a : menus[0]->menu()->actions()) database << a->text();
        QCOMPARE(database, (QStringList{"Import", "Export", "Merge", "Adopt earlier installation", "Fleet server...",
                                        "Synchronise with fleet server", "Compact database",
                                        "Re-evaluate with current maker data"}));
        // Help topics by action: Export has 41, Merge 43, both fleet items 45, and the remaining
        // import-like and upkeep items 42.
        const std::pair<QAction*, int> items[] = {{w->Import1, 42}, {w->Export1, 41}, {w->Merge1, 43}, {w->Adopt1, 42},
                                                  {w->FleetServer1, 45}, {w->Synchronise1, 45}, {w->Compact1, 42},
                                                  {w->Reevaluate1, 42}};
        for (const auto& [action, topic] : items) {
            QVERIFY(action->isEnabled());
            QCOMPARE(action->property("helpContext").toInt(), topic);
        }

        QStringList help;
        for (QAction* a : menus[1]->menu()->actions()) help << a->text();
        QCOMPARE(help, (QStringList{"About", "&Show help"}));
        for (QAction* a : menus[1]->menu()->actions()) QVERIFY(a->isEnabled());
        // The second Help item opens help with F1.
        QCOMPARE(menus[1]->menu()->actions()[1]->shortcut(), QKeySequence(Qt::Key_F1));

        // The window itself falls back to topic 4, while Delete has its own topic, 44.
        QCOMPARE(helpContextOf(w.get()), 4);
        QCOMPARE(helpContextOf(w->btnDelete), 44);
        QCOMPARE(helpContextOf(w->btnSave), 4);
    }

    void f1OpensTopicFourFromAnyControl() {
        Harness h;
        auto w = h.window();
        for (QComboBox* input : {w->ComboType, w->ComboSerial, w->ComboStation}) {
            clickInto(input);
            h.helpOpened.clear();
            // helpOpened was cleared after the click, so only F1 is recorded, and exactly one
            // topic must open.
            user::key(Qt::Key_F1);
            QCOMPARE(h.helpOpened, std::vector<int>{4});
        }
    }

    void questionDialogCaptionTextsAndAnswers() {
        QStringList lines;
        {
            // The question dialog is built without a parent. It is destroyed at the end of this
            // block, before the answer loop makes new ones.
            TFormAdd question(nullptr);
            QCOMPARE(question.windowTitle(), QStringLiteral("Information"));
            for (QLabel* l : question.findChildren<QLabel*>()) lines << l->text();
        }
        QCOMPARE(lines, (QStringList{"Do you want to add a new sensor or ", "change an existing sensor?"}));

        // An empty answer stands for closing the dialog from its title bar, which must count as
        // Cancel.
        const std::pair<QString, Prompter::Button> cases[] = {
            {"Add", Prompter::Button::Add},
            {"Change", Prompter::Button::Change},
            {"Cancel", Prompter::Button::Cancel},
            // Closing by the window frame.
            {"", Prompter::Button::Cancel},
        };
        for (const auto& [answer, expected] : cases) {
            TFormAdd question(nullptr);
            QStringList buttons;
            for (QPushButton* b : {question.btnAdd, question.btnChange, question.btnCancel}) buttons << b->text();
            QCOMPARE(buttons, (QStringList{"Add", "Change", "Cancel"}));
            user::Questions questions;
            // The handler runs once ask() shows the dialog modally. It checks that the dialog
            // shown is this question, then clicks the button whose text equals the answer.
            questions.onDialog([answer = answer, &question](QWidget* dialog) {
                QCOMPARE(dialog, static_cast<QWidget*>(&question));
                if (answer.isEmpty()) {
                    user::closeFromTitleBar(dialog);
                    return;
                }
                for (QPushButton* b : dialog->findChildren<QPushButton*>())
                    if (b->text() == answer) user::click(b);
            });
            // ask() returns only after the handler has answered, with the button that ended the
            // dialog.
            QCOMPARE(question.ask(), expected);
        }
    }

    // Not an assertion: a picture of the window for a person to look at.
    void renderToPicture() {
        Harness h;
        // The optional arrester serial and operating voltage are filled in as well, so the picture
        // shows every field with a value.
        auto north = sensor(10200001, "NORTH", "T1", "R", 132, 120);
        north.aId = QStringLiteral("A-77");
        north.opVoltage = 76;
        h.seed({north});
        auto w = h.window();
        QVERIFY(chooseSensor(w.get(), "NORTH", "T1", "R"));
        // The picture goes into the build directory named at compile time, outside the harness's
        // temporary data.
        const QString file = QDir(QStringLiteral(VARNEK_BUILD_DIR)).filePath(QStringLiteral("admin-window.png"));
        QVERIFY(w->grab().save(file));
    }
};

// The generated main runs each private slot in turn; the .moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(ArresterLayoutTest)
#include "ArresterLayoutTest.moc"
