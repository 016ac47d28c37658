/*
 * Exercises the user:: input helpers against a plain QMainWindow built here. The window has a menu
 * bar whose two actions record their names, a combo box, a line edit, and a button that runs a
 * real Yes/No QMessageBox with No as default and stores the choice. Each slot first shows the
 * window active, then drives it only through user::menu, choose, click, key and type, and checks
 * what the widgets recorded. The question tests queue answers on user::Questions before the click.
 * They then check what it logged: the text, the default button, the icon, and any box that came
 * with no queued answer.
 */
#include "UserInput.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace varnek::testing;

namespace {

// A main window with a "&Report" menu, a list, a field and a button that asks a question.
struct Window : QMainWindow {
    QComboBox* list = new QComboBox;
    QLineEdit* field = new QLineEdit;
    QPushButton* ask = new QPushButton(QStringLiteral("Ask"));
    QStringList triggered;
    QString answer;
    // Stays null until coverMenuBar places the panel.
    QWidget* cover = nullptr;

    Window() {
        QMenu* report = menuBar()->addMenu(QStringLiteral("&Report"));
        // Each action appends its own name, so a test can tell which entry fired and that no other
        // did.
        report->addAction(QStringLiteral("&Preview"), this, [this] { triggered << QStringLiteral("Preview"); });
        report->addAction(QStringLiteral("P&rint"), this, [this] { triggered << QStringLiteral("Print"); });
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        list->addItems({QStringLiteral("AB"), QStringLiteral("CD"), QStringLiteral("EF")});
        layout->addWidget(list);
        layout->addWidget(field);
        layout->addWidget(ask);
        setCentralWidget(central);
        // exec blocks this slot until the box closes; any result other than Yes is stored as "No",
        // so Enter (default No) and Esc both give "No".
        connect(ask, &QPushButton::clicked, this, [this] {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Question"), QStringLiteral("Delete it?"),
                            QMessageBox::Yes | QMessageBox::No, this);
            box.setDefaultButton(QMessageBox::No);
            answer = box.exec() == QMessageBox::Yes ? QStringLiteral("Yes") : QStringLiteral("No");
        });
        resize(400, 300);
    }

    // A panel laid over the menu bar, as a child placed from the window's top edge would be.
    void coverMenuBar() {
        cover = new QLabel(QStringLiteral("panel"), this);
        cover->setAutoFillBackground(true);
        // Taller than the bar by 10 pixels, and raised above it, so clicks at the bar's positions
        // land on the label instead of the menu bar.
        cover->setGeometry(0, 0, width(), menuBar()->height() + 10);
        cover->show();
        cover->raise();
    }
};

}  // namespace

class UserInputTest : public QObject {
    Q_OBJECT
private slots:
    void menuOpensFromTheBar() {
        Window w;
        QVERIFY(user::showActive(&w));
        QVERIFY(user::menu(&w, {QStringLiteral("Report"), QStringLiteral("Print")}));
        QTRY_COMPARE(w.triggered, QStringList{QStringLiteral("Print")});
        user::screenshot(&w, QStringLiteral("harness-menu"));
    }

    void coveredMenuBarTakesNoClick() {
        Window w;
        QVERIFY(user::showActive(&w));
        w.coverMenuBar();
        // ignoreMessage also makes the test fail if user::menu never prints this warning, so the
        // failed click must be reported, not only return false.
        QTest::ignoreMessage(QtWarningMsg, "the menu \"Report\" did not open on a click on the bar");
        QVERIFY(!user::menu(&w, {QStringLiteral("Report"), QStringLiteral("Preview")}));
        QVERIFY(w.triggered.isEmpty());
        // The mnemonic still reaches it: only the mouse is blocked.
        QVERIFY(user::key(Qt::Key_R, Qt::AltModifier));
        QTRY_VERIFY(w.menuBar()->actions().first()->menu()->isVisible());
        user::key(Qt::Key_Escape);
    }

    void listEntryChosenThroughItsPopup() {
        Window w;
        QVERIFY(user::showActive(&w));
        QVERIFY(user::choose(w.list, QStringLiteral("EF")));
        QCOMPARE(w.list->currentText(), QStringLiteral("EF"));
        // Keys: F4 opens it, arrows move, Enter takes the entry.
        QVERIFY(user::click(w.list));
        if (user::popupOpen(w.list)) user::key(Qt::Key_Escape);
        QVERIFY(user::key(Qt::Key_F4));
        QTRY_VERIFY(user::popupOpen(w.list));
        // The list stands at "EF" (index 2) after choose, so Up highlights "CD" and Return takes
        // it.
        user::key(Qt::Key_Up);
        user::key(Qt::Key_Return);
        QTRY_VERIFY(!user::popupOpen(w.list));
        QCOMPARE(w.list->currentText(), QStringLiteral("CD"));
    }

    void typingGoesToTheFocusedField() {
        Window w;
        QVERIFY(user::showActive(&w));
        QVERIFY(user::click(w.field));
        QTRY_VERIFY(w.field->hasFocus());
        QVERIFY(user::type(QStringLiteral("O'Hare 7")));
        QCOMPARE(w.field->text(), QStringLiteral("O'Hare 7"));
    }

    void questionsAnsweredThroughTheRealBox_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("result");
        QTest::newRow("button") << QStringLiteral("Yes") << QStringLiteral("Yes");
        // Enter picks the box's default, No; Esc also ends as "No" because the handler maps every
        // non-Yes result to No.
        QTest::newRow("enter takes the default") << QStringLiteral("Enter") << QStringLiteral("No");
        QTest::newRow("escape") << QStringLiteral("Esc") << QStringLiteral("No");
    }
    void questionsAnsweredThroughTheRealBox() {
        QFETCH(QString, how);
        QFETCH(QString, result);
        Window w;
        QVERIFY(user::showActive(&w));
        user::Questions questions;
        questions.answer(how);
        QVERIFY(user::click(w.ask));
        QTRY_COMPARE(w.answer, result);
        QCOMPARE(questions.texts(), QStringList{QStringLiteral("Delete it?")});
        QCOMPARE(questions.asked().first().defaultButton, QStringLiteral("No"));
        QCOMPARE(questions.asked().first().icon, QMessageBox::Warning);
        QVERIFY(questions.unexpected().isEmpty());
    }

    // No answer is queued here: the test expects the box to close anyway, leaving "No", and its
    // text to be listed as unexpected.
    void unexpectedQuestionNeverHangs() {
        Window w;
        QVERIFY(user::showActive(&w));
        user::Questions questions;
        QVERIFY(user::click(w.ask));
        QTRY_COMPARE(w.answer, QStringLiteral("No"));
        QCOMPARE(questions.unexpected(), QStringList{QStringLiteral("Delete it?")});
    }
};

QTEST_MAIN(UserInputTest)
#include "UserInputTest.moc"
