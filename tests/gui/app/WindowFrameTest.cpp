// The frame every window shares, used as a user meets it: where a window first appears, what the
// user reads when an action fails unexpectedly, and a window that holds input off while its long
// work runs elsewhere.
#include "widgets/WindowFrame.h"

#include "UserInput.h"

#include "widgets/MessageBoxPrompter.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

using namespace varnek;
using namespace varnek::testing;

namespace {

// A small window with a button that counts its clicks and a field.
struct CountingWindow : QDialog {
    explicit CountingWindow(const AppContext& context) : frame(new WindowFrame(this, context)) {
        setWindowTitle(QStringLiteral("Frame test"));
        button = new QPushButton(QStringLiteral("Count"), this);
        button->setGeometry(20, 20, 100, 28);
        field = new QLineEdit(this);
        field->setGeometry(20, 60, 160, 24);
        QObject::connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        resize(300, 120);
    }
    WindowFrame* frame;
    QPushButton* button;
    QLineEdit* field;
    int clicks = 0;
};

AppContext messageBoxes() {
    AppContext context;
    context.makePrompter = [](QWidget* parent) { return std::make_unique<MessageBoxPrompter>(parent); };
    return context;
}

}  // namespace

class WindowFrameTest : public QObject {
    Q_OBJECT
private slots:
    void aWindowFirstShowsCentredOnItsScreen() {
        const AppContext context = messageBoxes();
        CountingWindow w(context);
        QVERIFY(user::showActive(&w));
        const QRect screen = w.screen()->availableGeometry();
        // Its frame, title bar included, once the window manager has drawn it; a window manager
        // may place it by its client area, off by at most the title bar.
        const auto centred = [&] {
            const QPoint offset = w.frameGeometry().center() - screen.center();
            const int titleBar = w.frameGeometry().height() - w.geometry().height();
            return std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= std::max(2, titleBar);
        };
        QTRY_VERIFY2(centred(), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                               .arg(w.frameGeometry().x())
                                               .arg(w.frameGeometry().y())
                                               .arg(w.frameGeometry().width())
                                               .arg(w.frameGeometry().height())));
        QVERIFY(screen.contains(w.frameGeometry()));
    }

    // The engine refusing, or anything else nobody expected: the user reads the failure's own
    // words, and the window goes on taking input. Without a prompter factory the window still
    // tells it, in a message box of its own.
    void anUnexpectedFailureIsToldAndTheWindowStaysUsable() {
        for (const bool withFactory : {true, false}) {
            const AppContext context = withFactory ? messageBoxes() : AppContext{};
            CountingWindow w(context);
            QVERIFY(user::showActive(&w));
            user::Questions questions;
            questions.answer(QStringLiteral("OK"));
            bool done = true;
            QTimer::singleShot(0, &w, [&] { done = w.frame->guarded([] { throw std::runtime_error("disk I/O error"); }); });
            QTRY_COMPARE(questions.texts(), QStringList{QStringLiteral("disk I/O error")});
            QCOMPARE(questions.asked()[0].icon, QMessageBox::Critical);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QVERIFY(!done);
            user::click(w.button);
            QCOMPARE(w.clicks, 1);
        }
    }

    // While the window's work runs on a worker, clicks, keys and the title bar's close do nothing;
    // a message box of the window still takes its answer; afterwards the window is the user's again.
    void heldInputReachesNothingButTheWindowsOwnBoxes() {
        const AppContext context = messageBoxes();
        CountingWindow w(context);
        QVERIFY(user::showActive(&w));
        w.frame->holdInput(true);
        user::click(w.button);
        user::click(w.field);
        user::type(QStringLiteral("abc"));
        user::key(Qt::Key_Escape);
        user::closeFromTitleBar(&w);
        QCOMPARE(w.clicks, 0);
        QCOMPARE(w.field->text(), QString());
        QVERIFY(w.isVisible());

        user::Questions questions;
        questions.answer(QStringLiteral("Yes"));
        Prompter::Button answer = Prompter::Button::None;
        QTimer::singleShot(0, &w, [&] {
            answer = w.frame->prompter()->ask(Prompter::Kind::Confirmation, QStringLiteral("Go on?"),
                                              {Prompter::Button::Yes, Prompter::Button::No});
        });
        QTRY_COMPARE(answer, Prompter::Button::Yes);

        w.frame->holdInput(false);
        user::click(w.button);
        QCOMPARE(w.clicks, 1);
        user::closeFromTitleBar(&w);
        QTRY_VERIFY(!w.isVisible());
    }

    void aWindowThatCannotBeMadeIsToldInstead() {
        const AppContext context = messageBoxes();
        QWidget owner;
        user::Questions questions;
        questions.answer(QStringLiteral("OK"));
        bool shown = false;
        QTimer::singleShot(0, &owner, [&] {
            openModal(context, &owner, []() -> std::unique_ptr<QDialog> {
                throw std::runtime_error("lcmdata/arrester.DB: unable to open database file");
            });
            shown = true;
        });
        QTRY_VERIFY(shown);
        QCOMPARE(questions.texts(), QStringList{QStringLiteral("lcmdata/arrester.DB: unable to open database file")});
    }
};

QTEST_MAIN(WindowFrameTest)
#include "WindowFrameTest.moc"
