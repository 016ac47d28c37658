#include "../../setup/FakeTransceiver.h"
#include "../../setup/SetupFixture.h"
#include "../../setup/SimProcess.h"

#include "app/AppContext.h"
#include "app/ContextHelp.h"
#include "transceiver/SerialPortStream.h"
#include "transceiver/SetupSession.h"
#include "transceiver/SetupTexts.h"
#include "transceiver/SetupTransferState.h"
#include "transceiver/ui/Setupform.h"
#include "transceiver/ui/Setupreportform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace varnek;
using namespace varnek::setup;
using Button = Prompter::Button;

namespace {

// A prompter that answers from a list and may act while a question is open.
struct TestPrompter : Prompter {
    std::deque<Button> answers;
    QStringList asked;
    std::function<void(const QString&)> whileAsking;

    Button answer(const Question& q) override {
        asked << q.text;
        if (whileAsking) whileAsking(q.text);
        if (!answers.empty()) {
            const Button b = answers.front();
            answers.pop_front();
            return b;
        }
        return q.buttons.front();
    }
};

struct Harness {
    test::SetupFixture fx;
    TestPrompter prompter;
    std::vector<int> helpOpened;
    AppContext context;
    SetupTransferState state;

    Harness() {
        context.paths = DataPaths::forDataDir(fx.dir.path(), fx.dir.path());
        context.makePrompter = [this](QWidget*) {
            struct Forward : Prompter {
                Prompter& to;
                explicit Forward(Prompter& p) : to(p) {}
                Button answer(const Question& q) override { return to.answer(q); }
            };
            return std::make_unique<Forward>(prompter);
        };
        context.openHelp = [this](QWidget*, int topic) { helpOpened.push_back(topic); };
    }
};

void choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
    return list;
}

QStringList items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

}  // namespace

class SetupWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsItsControlsWithCaptionsAndHints() {
        Harness h;
        TFormSetup form(h.context, h.state, nullptr, std::make_unique<MemoryStream>());
        QCOMPARE(form.windowTitle(), QStringLiteral("VARNEK-II Setup"));
        QCOMPARE(helpContextOf(&form), 6);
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
        QCOMPARE(form.lblAdded->text(), QStringLiteral("Arresters added to list (30)"));
        QCOMPARE(form.txtCount->text(), QStringLiteral("0"));
        QCOMPARE(form.ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(form.ProgressBar1->minimum(), 0);
        QCOMPARE(form.ProgressBar1->maximum(), 800);
        QVERIFY(!form.imgLogo->pixmap().isNull());

        QMenu* help = form.menuBar->findChild<QMenu*>(QStringLiteral("menuHelp"));
        QVERIFY(help);
        QCOMPARE(help->title(), QStringLiteral("&Help"));
        QStringList menuItems;
        for (QAction* a : help->actions()) menuItems << a->text();
        QCOMPARE(menuItems, (QStringList{"About", "&Show help"}));
    }

    void f1OpensHelpContextSix() {
        Harness h;
        TFormSetup form(h.context, h.state, nullptr, std::make_unique<MemoryStream>());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        form.ListBox1->setFocus();
        QTest::keyClick(form.ListBox1, Qt::Key_F1);
        QCOMPARE(h.helpOpened, std::vector<int>{6});
    }

    void boxesNarrowDownAndTheListCounts() {
        Harness h;
        TFormSetup form(h.context, h.state, nullptr, std::make_unique<MemoryStream>());
        form.ComboBox1Enter();
        QCOMPARE(items(form.ComboBox1), (QStringList{"AB", "O'Hara"}));
        QCOMPARE(form.ComboBox1->currentIndex(), -1);

        form.btnAdd->click();
        QCOMPARE(h.prompter.asked, QStringList{kNoStation});

        choose(form.ComboBox1, QStringLiteral("AB"));
        QCOMPARE(items(form.ComboBox2), (QStringList{"T1", "T2"}));
        QCOMPARE(form.ComboBox2->currentText(), QString());
        choose(form.ComboBox2, QStringLiteral("T1"));
        QCOMPARE(items(form.ComboBox3), (QStringList{"R", "S", "T"}));
        QCOMPARE(form.ComboBox3->currentText(), QString());
        form.btnAdd->click();
        QCOMPARE(h.prompter.asked.last(), kNoPhase);

        choose(form.ComboBox3, QStringLiteral("S"));
        form.btnAdd->click();
        form.btnAdd->click();  // the same arrester twice is two entries
        QCOMPARE(items(form.ListBox1), (QStringList{"AB__T1__S__", "AB__T1__S__"}));
        QCOMPARE(form.txtCount->text(), QStringLiteral("2"));

        // Entering the station box again keeps the chosen station.
        form.ComboBox1Enter();
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("AB"));

        form.btnAddAll->click();
        QCOMPARE(items(form.ListBox1), (QStringList{"AB__T1__S__", "AB__T1__S__", "AB__T1__R__", "AB__T1__S__", "AB__T1__T__"}));
        QCOMPARE(form.ComboBox3->currentText(), QStringLiteral("T"));

        form.ListBox1->item(0)->setSelected(true);
        form.ListBox1->item(3)->setSelected(true);
        form.btnRemove->click();
        QCOMPARE(items(form.ListBox1), (QStringList{"AB__T1__S__", "AB__T1__R__", "AB__T1__T__"}));
        QCOMPARE(form.txtCount->text(), QStringLiteral("3"));
        QCOMPARE(form.session().list().entries().size(), 3);

        form.btnAddAllSta->click();
        QCOMPARE(form.txtCount->text(), QStringLiteral("7"));
        QCOMPARE(form.ComboBox2->currentText(), QStringLiteral("T2"));
        QCOMPARE(form.ComboBox3->currentText(), QStringLiteral("R"));
    }

    void thirtyEntriesFillTheList() {
        Harness h;
        TFormSetup form(h.context, h.state, nullptr, std::make_unique<MemoryStream>());
        form.ComboBox1Enter();
        choose(form.ComboBox1, QStringLiteral("AB"));
        choose(form.ComboBox2, QStringLiteral("T2"));
        choose(form.ComboBox3, QStringLiteral("R"));
        for (int i = 0; i < 31; ++i) form.btnAdd->click();
        QCOMPARE(form.txtCount->text(), QStringLiteral("30"));
        QCOMPARE(h.prompter.asked, QStringList{kListFull});
        form.ListBox1->item(29)->setSelected(true);
        form.btnRemove->click();
        form.btnAdd->click();
        QCOMPARE(form.txtCount->text(), QStringLiteral("30"));
        QCOMPARE(h.prompter.asked.size(), 1);
    }

    void sendingMovesTheBarAndOffersThePrintedList() {
        Harness h;
        test::FakeTransceiver transceiver;
        auto stream = std::make_unique<MemoryStream>();
        transceiver.attach(*stream);
        TFormSetup form(h.context, h.state, nullptr, std::move(stream));
        std::vector<std::vector<db::ArresterRecord>> reports;
        form.showReport = [&](const std::vector<db::ArresterRecord>& rows) { reports.push_back(rows); };

        form.btnSend->click();
        QCOMPARE(h.prompter.asked, QStringList{kNoArresters});

        form.ComboBox1Enter();
        choose(form.ComboBox1, QStringLiteral("O'Hara"));
        choose(form.ComboBox2, QStringLiteral("L1"));
        choose(form.ComboBox3, QStringLiteral("S"));
        form.btnAdd->click();
        form.btnAdd->click();
        h.prompter.asked.clear();
        std::vector<int> barAtQuestion;
        h.prompter.whileAsking = [&](const QString&) { barAtQuestion.push_back(form.ProgressBar1->value()); };
        h.prompter.answers = {Button::Yes, Button::Yes};
        form.btnSend->click();

        QCOMPARE(h.prompter.asked, (QStringList{kTransferQuestion, kPrintQuestion}));
        QCOMPARE(barAtQuestion, (std::vector<int>{0, 798}));
        QCOMPARE(form.ProgressBar1->value(), 0);
        QCOMPARE(transceiver.bodies.size(), std::size_t(2));
        QCOMPARE(reports.size(), std::size_t(1));
        QCOMPARE(reports[0].size(), std::size_t(2));
        QCOMPARE(reports[0][1].id, 10500005);
        QCOMPARE(h.state.entryPosition(), 0);
        QCOMPARE(form.txtCount->text(), QStringLiteral("2"));
        QVERIFY(form.btnSend->isEnabled());
    }

    void printedListOpensAsAPreviewOfTheSentRows() {
        Harness h;
        test::FakeTransceiver transceiver;
        auto stream = std::make_unique<MemoryStream>();
        transceiver.attach(*stream);
        TFormSetup form(h.context, h.state, nullptr, std::move(stream));
        form.ComboBox1Enter();
        choose(form.ComboBox1, QStringLiteral("AB"));
        choose(form.ComboBox2, QStringLiteral("T1"));
        form.btnAddAll->click();
        QString title;
        std::vector<std::int64_t> ids;
        h.prompter.answers = {Button::Yes, Button::Yes};
        h.prompter.whileAsking = [&](const QString& text) {
            if (text != kPrintQuestion) return;
            QTimer::singleShot(0, [&] {
                if (auto* report = qobject_cast<TFormSetupReport*>(QApplication::activeModalWidget())) {
                    title = report->windowTitle();
                    for (const auto& r : report->rows()) ids.push_back(r.id);
                    report->close();
                }
            });
        };
        form.btnSend->click();
        QCOMPARE(title, kReportTitle);
        QCOMPARE(ids, (std::vector<std::int64_t>{10500001, 10500002, 10500003}));
    }

    void anInterruptedTransferResumesInTheNextWindow() {
        Harness h;
        h.prompter.answers = {Button::Yes};
        {
            test::FakeTransceiver transceiver;
            transceiver.answeredEntries = 2;
            auto stream = std::make_unique<MemoryStream>();
            transceiver.attach(*stream);
            TFormSetup form(h.context, h.state, nullptr, std::move(stream));
            form.ComboBox1Enter();
            choose(form.ComboBox1, QStringLiteral("AB"));
            form.btnAddAllSta->click();
            form.btnSend->click();
            QCOMPARE(h.prompter.asked.last(), kNoTransceiver);
            QCOMPARE(h.state.entryPosition(), 2);
            QVERIFY(form.ProgressBar1->value() > 0);
        }
        test::FakeTransceiver transceiver;
        auto stream = std::make_unique<MemoryStream>();
        transceiver.attach(*stream);
        TFormSetup form(h.context, h.state, nullptr, std::move(stream));
        QCOMPARE(form.ProgressBar1->value(), 0);
        form.ComboBox1Enter();
        choose(form.ComboBox1, QStringLiteral("AB"));
        form.btnAddAllSta->click();
        h.prompter.answers = {Button::Yes, Button::No};
        form.btnSend->click();
        // Entries 3 and 4 of the four: AB T1 T and AB T2 R.
        QCOMPARE(transceiver.bodies.size(), std::size_t(2));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(transceiver.bodies[0].data()), 11), QByteArray("AB__T1__T__"));
        QCOMPARE(h.state.entryPosition(), 0);
    }

    void refusesToCloseWhileSending() {
        Harness h;
        test::FakeTransceiver transceiver;
        auto stream = std::make_unique<MemoryStream>();
        transceiver.attach(*stream);
        TFormSetup form(h.context, h.state, nullptr, std::move(stream));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ComboBox1Enter();
        choose(form.ComboBox1, QStringLiteral("AB"));
        form.btnAddAllSta->click();
        bool stayedOpen = false;
        h.prompter.answers = {Button::Yes, Button::No};
        h.prompter.whileAsking = [&](const QString& text) {
            if (text != kPrintQuestion) return;
            QVERIFY(form.isBusy());
            form.close();
            form.reject();
            stayedOpen = form.isVisible();
        };
        form.btnSend->click();
        QVERIFY(stayedOpen);
        QVERIFY(!form.isBusy());
        form.btnClose->click();
        QVERIFY(!form.isVisible());
    }

    // The window against the simulator: the link waits in a nested event loop, where a timer
    // tries to close the window in the middle of the transfer.
    void sendsToTheSimulatorAndStaysOpenMeanwhile() {
        test::SimProcess sim({"--busy", "5", "--line-rate"});
        QVERIFY(!sim.device().isEmpty());
        Harness h;
        TFormSetup form(h.context, h.state, nullptr, makeSerialPortStream(sim.device()));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ComboBox1Enter();
        choose(form.ComboBox1, QStringLiteral("AB"));
        form.btnAddAllSta->click();
        int closeAttempts = 0;
        bool openWhileBusy = true;
        QTimer poke;
        connect(&poke, &QTimer::timeout, &form, [&] {
            if (!form.isBusy()) return;
            ++closeAttempts;
            form.close();
            openWhileBusy = openWhileBusy && form.isVisible();
        });
        poke.start(5);
        h.prompter.answers = {Button::Yes, Button::No};
        form.btnSend->click();
        poke.stop();
        QVERIFY(closeAttempts > 0);
        QVERIFY(openWhileBusy);
        QCOMPARE(h.prompter.asked, (QStringList{kTransferQuestion, kPrintQuestion}));
        sim.stop();
        QCOMPARE(sim.storedEntries(), form.session().list().entries());
        QVERIFY(!sim.log().contains(QStringLiteral("PROTOCOL ERROR")));
    }

    // Not a check: a picture of the window to look at.
    void rendersAPicture() {
        Harness h;
        TFormSetup form(h.context, h.state, nullptr, std::make_unique<MemoryStream>());
        form.ComboBox1Enter();
        choose(form.ComboBox1, QStringLiteral("AB"));
        form.btnAddAllSta->click();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.grab().save(QStringLiteral(VARNEK_BUILD_DIR "/setup-window.png")));
    }
};

QTEST_MAIN(SetupWindowTest)
#include "SetupWindowTest.moc"
