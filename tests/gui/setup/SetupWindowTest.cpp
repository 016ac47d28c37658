// The setup window used by hand: lists chosen through their popups, buttons clicked where the
// window shows them, the list selected with the mouse and keys, the real message boxes answered
// with their buttons. What is checked is what the window shows and what reaches the transceiver.
#include "../../transceiver/setup/FakeTransceiver.h"
#include "../../transceiver/setup/SetupFixture.h"
#include "../../transceiver/setup/SimProcess.h"

#include "UserInput.h"

#include "widgets/AppContext.h"
#include "widgets/MessageBoxPrompter.h"
#include "transceiver/MemoryStream.h"
#include "transceiver/SerialPortStream.h"
#include "transceiver/SetupTexts.h"
#include "transceiver/SetupTransferState.h"
#include "transceiver/ui/Setupform.h"
#include "transceiver/ui/Setupreportform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace varnek;
using namespace varnek::setup;
using namespace varnek::testing;

namespace {

// Drives the setup window the way a user would and checks both what it shows and what a
// transceiver receives. Each test builds a Harness, whose context and transfer state are handed to
// the window. OnFakeTransceiver pairs the window with an in-memory fake, and the last test uses a
// simulator over a serial port. BarAtQuestions records the progress bar each time a message box
// appears, and PreviewSeen reads and closes the printed-list preview when user::Questions reports
// it. Answers are queued on user::Questions before the click that raises the boxes.
struct Harness {
    test::SetupFixture fx;
    // Help topics in the order the window asked for them; the help checks compare this with {6}.
    std::vector<int> helpOpened;
    AppContext context;
    SetupTransferState state;

    Harness() {
        // Both data locations point at the fixture's temporary directory.
        context.paths = DataPaths::forDataDir(fx.dir.path(), fx.dir.path());
        // Both lambdas capture this, so a Harness has to stay where it was built. The prompter
        // lambda reads context.openHelp only when it is called, so the assignment on the next
        // statement still reaches every prompter made later.
        context.makePrompter = [this](QWidget* parent) {
            return std::make_unique<MessageBoxPrompter>(parent, context.openHelp);
        };
        // Records the topic instead of opening help, which is what the help checks read.
        context.openHelp = [this](QWidget*, int topic) { helpOpened.push_back(topic); };
    }
};

// The window on a transceiver that answers from memory.
struct OnFakeTransceiver {
    // Declared before form, so it is built first and the form's constructor receives a stream this
    // fake is already attached to.
    test::FakeTransceiver transceiver;
    TFormSetup form;

    // answeredEntries goes to the fake unchanged; the resume test passes 2 so that the link stops
    // after two entries.
    explicit OnFakeTransceiver(Harness& h, int answeredEntries = -1)
        : transceiver(withAnswers(answeredEntries)), form(h.context, h.state, nullptr, attached(transceiver)) {}

    static test::FakeTransceiver withAnswers(int answeredEntries) {
        test::FakeTransceiver t;
        t.answeredEntries = answeredEntries;
        return t;
    }

    // Makes a memory stream, attaches the fake to it, then hands ownership to the caller, which
    // passes it on to the form.
    static std::unique_ptr<ByteStream> attached(test::FakeTransceiver& t) {
        auto stream = std::make_unique<MemoryStream>();
        t.attach(*stream);
        return stream;
    }

    // Reads the first 11 bytes of each body the fake received as Latin-1. That is the width of a
    // list text such as AB__T1__S__, so the result compares directly with what the list showed, in
    // sending order.
    QStringList sentEntries() const {
        QStringList texts;
        for (const Bytes& body : transceiver.bodies)
            texts << QString::fromLatin1(reinterpret_cast<const char*>(body.data()), 11);
        return texts;
    }
};

// Texts of all rows in row order, for comparing with expected list contents.
QStringList shown(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// Clicks the centre of the row's rectangle inside the viewport, where a list view takes its mouse
// input. Qt::ControlModifier adds the row to the selection. The result of user::click is returned
// so that callers can QVERIFY it.
bool clickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return user::click(list->viewport(), list->visualItemRect(list->item(row)).center(), Qt::LeftButton, modifiers);
}

// Station, position and phase chosen through the lists' popups; an empty text leaves a list alone.
bool chooseLocation(TFormSetup& form, const QString& station, const QString& position = {},
                    const QString& phase = {}) {
    // The station is always chosen; the first choice that fails returns false and leaves the later
    // lists untouched.
    if (!user::choose(form.ComboBox1, station)) return false;
    if (!position.isEmpty() && !user::choose(form.ComboBox2, position)) return false;
    return phase.isEmpty() || user::choose(form.ComboBox3, phase);
}

// What the progress bar showed when each message box came up.
class BarAtQuestions : public QObject {
public:
    // The filter is installed on the whole application, so a box from any part of the window is
    // seen. The destructor removes it, and while it is installed the bar must stay alive.
    explicit BarAtQuestions(QProgressBar* bar) : bar_(bar) { qApp->installEventFilter(this); }
    ~BarAtQuestions() override { qApp->removeEventFilter(this); }
    std::vector<int> values;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Show arrives as the box becomes visible, before it is answered. Returning false lets
        // every event through unchanged.
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) values.push_back(bar_->value());
        return false;
    }

private:
    QProgressBar* bar_;
};

// The printed list as its preview shows it; the preview is closed from its title bar.
struct PreviewSeen {
    QString title;
    std::vector<std::int64_t> ids;

    void watch(user::Questions& questions) {
        questions.onDialog([this](QWidget* dialog) {
            auto* report = qobject_cast<TFormSetupReport*>(dialog);
            // Anything but the report preview is ignored. The preview gets up to 3 s to become
            // active, and the result of that wait is ignored.
            if (!report) return;
            (void)QTest::qWaitForWindowActive(report, 3000);
            title = report->windowTitle();
            for (const auto& r : report->rows()) ids.push_back(r.id);
            user::screenshot(report, QStringLiteral("setup-preview"));
            // The preview is dismissed the way a user would do it; the sending tests then wait for
            // the window to take input again.
            user::closeFromTitleBar(report);
        });
    }
};

}  // namespace

class SetupWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsItsControlsWithCaptionsAndHints() {
        Harness h;
        TFormSetup form(h.context, h.state, nullptr, std::make_unique<MemoryStream>());
        QVERIFY(user::showActive(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("VARNEK-II Setup"));
        const std::pair<QLabel*, const char*> labels[] = {{form.lblStation, "Station"},
                                                          {form.lblPosition, "Position"},
                                                          {form.lblPhase, "Phase"},
                                                          {form.lblSetupList, "Setup list"}};
        for (const auto& [label, text] : labels) {
            QCOMPARE(label->text(), QString::fromLatin1(text));
            QVERIFY(label->font().bold());
        }
        for (QLabel* l : {form.lblStation, form.lblPosition, form.lblPhase})
            QCOMPARE(l->toolTip(), QStringLiteral("Search sensor by location"));
        const std::pair<QWidget*, const char*> hints[] = {
            {form.ComboBox1, "Station name"},
            {form.ComboBox2, "Arrester location in selected station"},
            {form.ComboBox3, "Phase identification"},
            {form.btnAddAllSta, "Add all arresters in station to setup list"},
            {form.btnAddAll, "Add all arresters at this location to setup list"},
            {form.btnAdd, "Add arrester to setup list"},
            {form.ListBox1, "Transceiver setup list"},
            {form.btnRemove, "Remove chosen arresters from setup list"},
            {form.btnSend, "Send arresters in setup list to transceiver"},
            {form.txtCount, "Number of arresters in setup list"}};
        for (const auto& [widget, hint] : hints) QCOMPARE(widget->toolTip(), QString::fromLatin1(hint));
        const std::pair<QPushButton*, const char*> captions[] = {
            {form.btnAddAllSta, "Add all in this station"}, {form.btnAddAll, "Add all in this location"},
            {form.btnAdd, "Add selected arrester"},         {form.btnRemove, "Remove selected arrester"},
            {form.btnSend, "Send list to transceiver"},     {form.btnClose, "Close"}};
        for (const auto& [button, caption] : captions) QCOMPARE(button->text(), QString::fromLatin1(caption));
        // The caption shows the list's capacity of 30, which thirtyEntriesFillTheList relies on.
        QCOMPARE(form.lblAdded->text(), QStringLiteral("Arresters added to list (30)"));
        QCOMPARE(form.txtCount->text(), QStringLiteral("0"));
        QVERIFY(form.txtCount->isReadOnly());
        QCOMPARE(form.ProgressBar1->minimum(), 0);
        // 800 is the full range; the sending test expects 798 when the print question appears.
        QCOMPARE(form.ProgressBar1->maximum(), 800);
        QVERIFY(!form.imgLogo->pixmap().isNull());

        // The bar holds only the help menu; it opens with the mouse.
        QStringList menus;
        for (QAction* a : form.menuBar->actions()) menus << a->text();
        QCOMPARE(menus, QStringList{QStringLiteral("&Help")});
        QVERIFY(user::menuItemEnabled(&form, QStringLiteral("Help"), QStringLiteral("About")));
        // Show help reaches Harness's openHelp with topic 6, the same topic F1 opens.
        QVERIFY(user::menu(&form, {QStringLiteral("Help"), QStringLiteral("Show help")}));
        QCOMPARE(h.helpOpened, std::vector<int>{6});
    }

    void f1OpensHelpContextSix() {
        Harness h;
        TFormSetup form(h.context, h.state, nullptr, std::make_unique<MemoryStream>());
        QVERIFY(user::showActive(&form));
        // The click puts focus in the list, so the F1 that follows is handled while the list has
        // focus.
        user::click(form.ListBox1);
        QCOMPARE(QApplication::focusWidget(), form.ListBox1);
        user::key(Qt::Key_F1);
        QCOMPARE(h.helpOpened, std::vector<int>{6});
    }

    void boxesNarrowDownAndTheListCounts() {
        Harness h;
        TFormSetup form(h.context, h.state, nullptr, std::make_unique<MemoryStream>());
        QVERIFY(user::showActive(&form));
        QCOMPARE(user::entries(form.ComboBox1), (QStringList{"AB", "O'Hara"}));
        QCOMPARE(form.ComboBox1->currentText(), QString());

        user::Questions questions;
        // One OK for the box about the missing station; focus is then expected on the station
        // list.
        questions.answer(QStringLiteral("OK"));
        user::click(form.btnAdd);
        QCOMPARE(questions.texts(), QStringList{kNoStation});
        QCOMPARE(QApplication::focusWidget(), form.ComboBox1);  // where the missing choice is made

        QVERIFY(user::choose(form.ComboBox1, QStringLiteral("AB")));
        QCOMPARE(user::entries(form.ComboBox2), (QStringList{"T1", "T2"}));
        QCOMPARE(form.ComboBox2->currentText(), QString());
        QVERIFY(user::choose(form.ComboBox2, QStringLiteral("T1")));
        QCOMPARE(user::entries(form.ComboBox3), (QStringList{"R", "S", "T"}));
        QCOMPARE(form.ComboBox3->currentText(), QString());
        // Station and position are chosen but no phase, so the box text is kNoPhase and focus goes
        // to the phase list.
        questions.answer(QStringLiteral("OK"));
        user::click(form.btnAdd);
        QCOMPARE(questions.texts().last(), kNoPhase);
        QCOMPARE(QApplication::focusWidget(), form.ComboBox3);

        QVERIFY(user::choose(form.ComboBox3, QStringLiteral("S")));
        user::click(form.btnAdd);
        user::click(form.btnAdd);  // the same arrester twice is two entries
        QCOMPARE(shown(form.ListBox1), (QStringList{"AB__T1__S__", "AB__T1__S__"}));
        QCOMPARE(form.txtCount->text(), QStringLiteral("2"));

        // Opening the station list again keeps the chosen station.
        user::click(form.ComboBox1, user::comboArrow(form.ComboBox1).center());
        QTRY_VERIFY(user::popupOpen(form.ComboBox1));
        user::key(Qt::Key_Escape);
        QTRY_VERIFY(!user::popupOpen(form.ComboBox1));
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("AB"));
        QCOMPARE(form.ComboBox2->currentText(), QStringLiteral("T1"));

        // The row count goes from 2 to 5: R, S and T of AB T1 are appended after the two S
        // entries. The phase list is left on the last one added, T.
        user::click(form.btnAddAll);
        QCOMPARE(shown(form.ListBox1), (QStringList{"AB__T1__S__", "AB__T1__S__", "AB__T1__R__", "AB__T1__S__", "AB__T1__T__"}));
        QCOMPARE(form.ComboBox3->currentText(), QStringLiteral("T"));

        // Two rows picked with the mouse, the second with Ctrl held.
        QVERIFY(clickRow(form.ListBox1, 0));
        QVERIFY(clickRow(form.ListBox1, 3, Qt::ControlModifier));
        // Rows 0 and 3 are both S entries; removing them keeps rows 1, 2 and 4, so three remain.
        user::click(form.btnRemove);
        QCOMPARE(shown(form.ListBox1), (QStringList{"AB__T1__S__", "AB__T1__R__", "AB__T1__T__"}));
        QCOMPARE(form.txtCount->text(), QStringLiteral("3"));

        // Takes the count from 3 to 7 by appending AB's four arresters: T1 R, S, T and T2 R. The
        // lists end on the last one added, T2 and R.
        user::click(form.btnAddAllSta);
        QCOMPARE(form.txtCount->text(), QStringLiteral("7"));
        QCOMPARE(form.ComboBox2->currentText(), QStringLiteral("T2"));
        QCOMPARE(form.ComboBox3->currentText(), QStringLiteral("R"));
        QCOMPARE(questions.unexpected(), QStringList{});
    }

    // Without a mouse: the lists chosen with the arrow keys, the buttons reached with Tab and
    // pressed with Space.
    void keyboardOnly() {
        Harness h;
        TFormSetup form(h.context, h.state, nullptr, std::make_unique<MemoryStream>());
        QVERIFY(user::showActive(&form));
        // Focus starts on the station list when the window opens.
        QCOMPARE(QApplication::focusWidget(), form.ComboBox1);
        // Down on a list with nothing chosen selects its first entry, AB, which fills the position
        // list.
        user::key(Qt::Key_Down);
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("AB"));
        QCOMPARE(user::entries(form.ComboBox2), (QStringList{"T1", "T2"}));
        user::key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.ComboBox2);
        // The first Down picks T1 and the second picks T2, which offers only phase R.
        user::key(Qt::Key_Down);
        user::key(Qt::Key_Down);
        QCOMPARE(form.ComboBox2->currentText(), QStringLiteral("T2"));
        QCOMPARE(user::entries(form.ComboBox3), QStringList{"R"});
        user::key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.ComboBox3);
        user::key(Qt::Key_Down);
        QCOMPARE(form.ComboBox3->currentText(), QStringLiteral("R"));
        // At most six Tabs, so the test fails on the compare instead of looping if btnAdd is never
        // reached.
        for (int i = 0; i < 6 && QApplication::focusWidget() != form.btnAdd; ++i) user::key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.btnAdd);
        // Space presses the focused button, adding AB T2 R.
        user::key(Qt::Key_Space);
        QCOMPARE(shown(form.ListBox1), QStringList{"AB__T2__R__"});
        // Back to the station list with Shift+Tab; a letter picks the station that starts with it.
        for (int i = 0; i < 8 && QApplication::focusWidget() != form.ComboBox1; ++i) user::key(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), form.ComboBox1);
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("AB"));
        // Typing O picks O'Hara, the only station that starts with it, and fills the position list
        // with its single position, L1.
        user::type(QStringLiteral("O"));
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("O'Hara"));
        QCOMPARE(user::entries(form.ComboBox2), QStringList{"L1"});
        // F4 opens the list; choosing in it with the keys.
        user::key(Qt::Key_F4);
        QTRY_VERIFY(user::popupOpen(form.ComboBox1));
        // Up moves from O'Hara to AB in the open popup; Return accepts and closes it.
        user::key(Qt::Key_Up);
        user::key(Qt::Key_Return);
        QTRY_VERIFY(!user::popupOpen(form.ComboBox1));
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("AB"));
        QCOMPARE(user::entries(form.ComboBox2), (QStringList{"T1", "T2"}));
    }

    void thirtyEntriesFillTheList() {
        Harness h;
        TFormSetup form(h.context, h.state, nullptr, std::make_unique<MemoryStream>());
        QVERIFY(user::showActive(&form));
        QVERIFY(chooseLocation(form, QStringLiteral("AB"), QStringLiteral("T2"), QStringLiteral("R")));
        user::Questions questions;
        questions.answer(QStringLiteral("OK"));
        // 31 clicks on a 30-entry list: the 31st adds nothing and raises kListFull, which the one
        // queued OK answers.
        for (int i = 0; i < 31; ++i) user::click(form.btnAdd);
        QCOMPARE(form.txtCount->text(), QStringLiteral("30"));
        QCOMPARE(questions.texts(), QStringList{kListFull});
        // The last entry, reached with End, makes room for one more.
        QVERIFY(clickRow(form.ListBox1, 0));
        user::key(Qt::Key_End);
        user::click(form.btnRemove);
        QCOMPARE(form.txtCount->text(), QStringLiteral("29"));
        user::click(form.btnAdd);
        QCOMPARE(form.txtCount->text(), QStringLiteral("30"));
        // The add after the removal fills the list again without raising another box.
        QCOMPARE(questions.asked().size(), 1);
        QCOMPARE(questions.unexpected(), QStringList{});
    }

    void sendingMovesTheBarAndOffersThePrintedList() {
        Harness h;
        OnFakeTransceiver on(h);
        TFormSetup& form = on.form;
        QVERIFY(user::showActive(&form));

        user::Questions questions;
        questions.answer(QStringLiteral("OK"));
        // Sending an empty list shows kNoArresters, sends nothing to the fake and enables the Send
        // button again.
        user::click(form.btnSend);
        QTRY_COMPARE(questions.texts(), QStringList{kNoArresters});
        QVERIFY(on.transceiver.bodies.empty());
        QTRY_VERIFY(form.btnSend->isEnabled());

        QVERIFY(chooseLocation(form, QStringLiteral("AB"), QStringLiteral("T1")));
        user::click(form.btnAddAll);
        PreviewSeen preview;
        preview.watch(questions);
        BarAtQuestions bar(form.ProgressBar1);
        // Two Yes answers: one for kTransferQuestion and one for kPrintQuestion.
        questions.answer(QStringLiteral("Yes")).answer(QStringLiteral("Yes"));
        user::click(form.btnSend);

        QTRY_COMPARE(questions.texts(), (QStringList{kNoArresters, kTransferQuestion, kPrintQuestion}));
        // The bar read 0 when the transfer question appeared and 798 of 800 when the print
        // question did.
        QCOMPARE(bar.values, (std::vector<int>{0, 798}));
        // Bodies arrive in the order of the list.
        QCOMPARE(on.sentEntries(), (QStringList{"AB__T1__R__", "AB__T1__S__", "AB__T1__T__"}));
        QTRY_COMPARE(preview.title, kReportTitle);
        QCOMPARE(preview.ids, (std::vector<std::int64_t>{10500001, 10500002, 10500003}));
        // The transfer ends on its worker after the list was shown; the window then takes input again.
        QTRY_VERIFY(!QApplication::activeModalWidget() && form.btnSend->isEnabled());
        // Afterwards the bar is back at 0 and the list keeps its three entries.
        QCOMPARE(form.ProgressBar1->value(), 0);
        QCOMPARE(form.txtCount->text(), QStringLiteral("3"));
        QVERIFY(form.btnSend->isEnabled());
        QCOMPARE(questions.unexpected(), QStringList{});
    }

    void anInterruptedTransferResumesInTheNextWindow() {
        Harness h;
        // Outlives both windows, so its queued answers and recorded texts span them.
        user::Questions questions;
        {
            // The fake answers only two entries, so the four-entry transfer breaks off after the
            // second. The scope destroys this window before the next one is made, while h.state,
            // shared by both, keeps the point where the transfer stopped.
            OnFakeTransceiver on(h, 2);
            QVERIFY(user::showActive(&on.form));
            QVERIFY(chooseLocation(on.form, QStringLiteral("AB")));
            user::click(on.form.btnAddAllSta);
            // Yes to the transfer question, OK to the kNoTransceiver warning.
            questions.answer(QStringLiteral("Yes")).answer(QStringLiteral("OK"));
            user::click(on.form.btnSend);
            // value() gives an empty string while nothing has been asked, so QTRY_COMPARE keeps
            // polling instead of failing the way last() on an empty list would.
            QTRY_COMPARE(questions.texts().value(questions.texts().size() - 1), kNoTransceiver);
            QCOMPARE(questions.asked().last().icon, QMessageBox::Warning);
            // Above 0, since two entries went out before the break.
            QVERIFY(on.form.ProgressBar1->value() > 0);
            // The transfer ends on its worker once the warning is answered.
            QTRY_VERIFY(on.form.btnClose->isEnabled());
            user::click(on.form.btnClose);
            QTRY_VERIFY(!on.form.isVisible());
        }
        OnFakeTransceiver on(h);
        TFormSetup& form = on.form;
        QVERIFY(user::showActive(&form));
        // The new window opens with the bar at 0 even though the transfer is unfinished.
        QCOMPARE(form.ProgressBar1->value(), 0);
        QVERIFY(chooseLocation(form, QStringLiteral("AB")));
        user::click(form.btnAddAllSta);
        // No to the print question.
        questions.answer(QStringLiteral("Yes")).answer(QStringLiteral("No"));
        user::click(form.btnSend);
        // Entries 3 and 4 of the four: AB T1 T and AB T2 R.
        QTRY_COMPARE(questions.pending(), 0);
        // The new fake receives only the two entries that were not answered before.
        QCOMPARE(on.sentEntries(), (QStringList{"AB__T1__T__", "AB__T2__R__"}));
        QTRY_VERIFY(form.btnSend->isEnabled());

        // Once complete, the next sending starts with the first entry.
        questions.answer(QStringLiteral("Yes")).answer(QStringLiteral("No"));
        user::click(form.btnSend);
        QTRY_COMPARE(questions.pending(), 0);
        // mid(2) skips the two bodies of the resumed transfer; the complete transfer follows,
        // starting from the first entry.
        QCOMPARE(on.sentEntries().mid(2), (QStringList{"AB__T1__R__", "AB__T1__S__", "AB__T1__T__", "AB__T2__R__"}));
        QCOMPARE(questions.unexpected(), QStringList{});
    }

    // The main path against the simulator: the list picked through the popups and the buttons,
    // sent, printed in the preview, the window closed. While the link waits the user presses Esc
    // and closes the window from its title bar: both are refused, closing would lose the transfer.
    void walk() {
        // The simulator is started with these options and reports a device path; an empty path
        // means it did not come up.
        test::SimProcess sim({"--busy", "5", "--line-rate"});
        QVERIFY(!sim.device().isEmpty());
        Harness h;
        // The form talks to the simulator through a real serial-port stream.
        TFormSetup form(h.context, h.state, nullptr, makeSerialPortStream(sim.device()));
        QVERIFY(user::showActive(&form));
        user::screenshot(&form, QStringLiteral("setup-open"));

        QVERIFY(chooseLocation(form, QStringLiteral("O'Hara"), QStringLiteral("L1"), QStringLiteral("S")));
        user::click(form.btnAdd);
        QVERIFY(chooseLocation(form, QStringLiteral("AB")));
        user::click(form.btnAddAllSta);
        // Each text is 11 characters, made of station, position and phase fields padded with
        // underscores, with O'Hara cut to O'H.
        QCOMPARE(shown(form.ListBox1),
                 (QStringList{"O'H_L1__S__", "AB__T1__R__", "AB__T1__S__", "AB__T1__T__", "AB__T2__R__"}));
        // Row 2 is AB T1 S, which leaves four entries.
        QVERIFY(clickRow(form.ListBox1, 2));
        user::click(form.btnRemove);
        QCOMPARE(form.txtCount->text(), QStringLiteral("4"));
        user::screenshot(&form, QStringLiteral("setup-list"));

        // closeAttempts counts how often the timer acted; openWhileBusy records whether the window
        // was still visible right after.
        int closeAttempts = 0;
        bool openWhileBusy = true;
        QTimer poke;
        poke.setSingleShot(true);
        // Polls every 5 ms until the transfer is busy and no message box is up, then acts once:
        // Esc and a title-bar close, both of which must be refused.
        connect(&poke, &QTimer::timeout, &form, [&] {
            // The single-shot timer restarts itself only while it waits, so the attempt is made
            // exactly once.
            if (!form.isBusy() || QApplication::activeModalWidget()) {
                poke.start(5);
                return;
            }
            ++closeAttempts;
            user::screenshot(&form, QStringLiteral("setup-sending"));
            user::key(Qt::Key_Escape);
            user::closeFromTitleBar(&form);
            // Read straight after the close request, while the transfer still runs.
            openWhileBusy = form.isVisible();
        });
        poke.start(5);
        user::Questions questions;
        PreviewSeen preview;
        preview.watch(questions);
        questions.answer(QStringLiteral("Yes")).answer(QStringLiteral("Yes"));
        user::click(form.btnSend);
        // Allows up to 30 s for both boxes to be answered and for Send to come back.
        QTRY_VERIFY_WITH_TIMEOUT(questions.pending() == 0 && form.btnSend->isEnabled(), 30000);
        QTRY_COMPARE(preview.title, kReportTitle);
        poke.stop();
        // The checks after settle also cover a close that was asked for while busy but takes
        // effect later.
        user::settle();
        QCOMPARE(closeAttempts, 1);
        QVERIFY(openWhileBusy);
        QVERIFY2(form.isVisible(), "a close asked for during the transfer closed the window afterwards");
        QCOMPARE(questions.texts(), (QStringList{kTransferQuestion, kPrintQuestion}));
        QCOMPARE(preview.ids, (std::vector<std::int64_t>{10500005, 10500001, 10500003, 10500004}));
        // The simulator is stopped before its stored entries are read.
        sim.stop();
        // The transceiver holds each listed arrester's entry, in the list's order.
        QStringList stored = sim.storedEntries();
        // Keeps the part of each stored entry before the first colon, the text the list shows, so
        // stored and listed entries compare in order.
        for (QString& entry : stored) entry = entry.section(QLatin1Char(':'), 0, 0);
        QCOMPARE(stored, shown(form.ListBox1));
        QVERIFY(!sim.log().contains(QStringLiteral("PROTOCOL ERROR")));
        user::screenshot(&form, QStringLiteral("setup-sent"));

        // Once the transfer is done, Close shuts the window.
        user::click(form.btnClose);
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(questions.unexpected(), QStringList{});
    }
};

// Generates main for the test class. The moc include below is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(SetupWindowTest)
#include "SetupWindowTest.moc"
