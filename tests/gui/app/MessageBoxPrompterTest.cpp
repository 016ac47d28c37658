/*
 * Checks that MessageBoxPrompter, shown as a real modal box over a visible owner, turns a scripted
 * user action into the Button its caller gets back. The data-driven answers test pairs a button
 * set and Options with the keys or clicks queued on user::Questions. For each row it checks the
 * returned button, that exactly one box was asked, that nothing went unanswered, and, when the row
 * names one, which button Enter presses. The F1 test gives the prompter a help callback and
 * expects it to receive the box itself plus the option's topic; a prompt without a topic opens
 * nothing.
 */
#include "widgets/MessageBoxPrompter.h"

#include "UserInput.h"

using namespace varnek;
using namespace varnek::testing;
using Button = Prompter::Button;
using Kind = Prompter::Kind;

// These declarations let QTest::addColumn and QFETCH hold the option, button and button-list types
// as test data; without them the data columns do not compile.
Q_DECLARE_METATYPE(Prompter::Options)
Q_DECLARE_METATYPE(Prompter::Button)
Q_DECLARE_METATYPE(std::vector<Prompter::Button>)

// The real message box answered by hand: what Enter, Esc and the title bar give, and F1.
class MessageBoxPrompterTest : public QObject {
    Q_OBJECT
private slots:
    void answers_data() {
        QTest::addColumn<std::vector<Button>>("buttons");
        QTest::addColumn<Prompter::Options>("options");
        QTest::addColumn<QStringList>("user");
        QTest::addColumn<Button>("expected");
        QTest::addColumn<QString>("enterPresses");  // when the question names it

        const std::vector<Button> ok{Button::Ok};
        const std::vector<Button> yesNo{Button::Yes, Button::No};
        const Prompter::Options plain;
        // Setting escapeButton to None keeps Esc and the title-bar close apart from OK: both
        // return None, while OK and Enter still give Ok, as the rows below expect.
        const Prompter::Options closeApart{.escapeButton = Button::None};
        // Default and escape both set to No, so Enter and Esc each land on No and only an explicit
        // Yes confirms.
        const Prompter::Options noByDefault{.defaultButton = Button::No, .escapeButton = Button::No};

        // A box that does not ask for more behaves as it always did.
        QTest::newRow("lone OK, Esc") << ok << plain << QStringList{"Esc"} << Button::Ok << "";
        // With plain options the escape answer follows the buttons offered: No for Yes/No, Cancel
        // once Cancel is among them.
        QTest::newRow("Yes/No, Esc") << yesNo << plain << QStringList{"Esc"} << Button::No << "";
        QTest::newRow("Yes/No/Cancel, Esc") << std::vector<Button>{Button::Yes, Button::No, Button::Cancel} << plain
                                            << QStringList{"Esc"} << Button::Cancel << "";
        QTest::newRow("Yes/No, Yes") << yesNo << plain << QStringList{"Yes"} << Button::Yes << "";
        // A lone OK whose close means something else.
        QTest::newRow("told apart, Esc") << ok << closeApart << QStringList{"Esc"} << Button::None << "";
        QTest::newRow("told apart, title bar") << ok << closeApart << QStringList{"Close"} << Button::None << "";
        QTest::newRow("told apart, OK") << ok << closeApart << QStringList{"OK"} << Button::Ok << "";
        QTest::newRow("told apart, Enter") << ok << closeApart << QStringList{"Enter"} << Button::Ok << "";
        // A destroying question that defaults to No.
        QTest::newRow("No by default, Enter") << yesNo << noByDefault << QStringList{"Enter"} << Button::No << "No";
        QTest::newRow("No by default, Esc") << yesNo << noByDefault << QStringList{"Esc"} << Button::No << "No";
        QTest::newRow("No by default, Yes") << yesNo << noByDefault << QStringList{"Yes"} << Button::Yes << "No";
    }
    void answers() {
        QFETCH(std::vector<Button>, buttons);
        QFETCH(Prompter::Options, options);
        QFETCH(QStringList, user);
        QFETCH(Button, expected);
        QFETCH(QString, enterPresses);

        QWidget owner;
        QVERIFY(user::showActive(&owner));
        MessageBoxPrompter prompter(&owner);
        user::Questions questions;
        for (const QString& how : user) questions.answer(how);
        // ask blocks until the box closes; the answers queued above act on the box while it is
        // open.
        const Button got = prompter.ask(Kind::Error, QStringLiteral("System voltage out of range."), buttons, options);
        QCOMPARE(int(got), int(expected));
        QCOMPARE(questions.unexpected(), QStringList{});
        QCOMPARE(questions.asked().size(), 1);
        // Only rows with a non-empty enterPresses check the default; "No by default" rows expect
        // "No".
        if (!enterPresses.isEmpty()) QCOMPARE(questions.asked().first().defaultButton, enterPresses);
    }

    void f1OpensTheQuestionsTopic() {
        QWidget owner;
        QVERIFY(user::showActive(&owner));
        std::vector<int> opened;
        // The callback checks that help is opened over the message box itself rather than over the
        // owner window.
        MessageBoxPrompter prompter(&owner, [&opened](QWidget* parent, int topic) {
            QVERIFY(qobject_cast<QMessageBox*>(parent));
            opened.push_back(topic);
        });
        user::Questions questions;
        // F1 must leave the box open, so the queued No is still needed to close it; the expected
        // result is No and topic 44.
        questions.answer(QStringLiteral("F1")).answer(QStringLiteral("No"));
        QCOMPARE(int(prompter.ask(Kind::Warning, QStringLiteral("Deleting: 12345678\nAre you sure?"),
                                  {Button::Yes, Button::No}, {.helpTopic = 44})),
                 int(Button::No));
        QCOMPARE(opened, std::vector<int>{44});

        // A question without a topic opens nothing.
        questions.answer(QStringLiteral("F1")).answer(QStringLiteral("OK"));
        prompter.inform(QStringLiteral("Done"));
        QCOMPARE(opened, std::vector<int>{44});
        QCOMPARE(questions.unexpected(), QStringList{});
    }
};

QTEST_MAIN(MessageBoxPrompterTest)
#include "MessageBoxPrompterTest.moc"
