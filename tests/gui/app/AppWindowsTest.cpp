#include "app/AppContext.h"
#include "app/ContextHelp.h"
#include "app/Formabout.h"
#include "app/Helpform.h"
#include "app/Startform.h"
#include "app/Transferform.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace varnek;

namespace {

// Shares one scripted prompter between the windows of a test, so the test sees every question.
struct Harness {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::vector<int> helpOpened;
    std::vector<QString> documentsOpened;
    AppContext context;

    Harness() {
        context.paths = DataPaths::forDataDir(dir.path(), dir.path());
        context.paths.docDir = dir.filePath(QStringLiteral("doc"));
        context.makePrompter = [this](QWidget*) {
            struct Forward : Prompter {
                Prompter& to;
                explicit Forward(Prompter& p) : to(p) {}
                Button answer(const Question& q) override { return to.answer(q); }
            };
            return std::make_unique<Forward>(prompter);
        };
        context.openHelp = [this](QWidget*, int topic) { helpOpened.push_back(topic); };
        context.openDocument = [this](const QString& path) {
            documentsOpened.push_back(path);
            return true;
        };
    }
};

// Runs `check` on the modal window that `trigger` opens, then closes it.
template <typename Window>
bool inspectModal(const std::function<void()>& trigger, const std::function<void(Window*)>& check) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (w) {
            seen = true;
            check(w);
            w->close();
        }
    });
    trigger();
    return seen;
}

}  // namespace

class AppWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void startMenuShowsItsButtonsInOrder() {
        Harness h;
        TFormStart start(h.context);
        start.show();
        QVERIFY(QTest::qWaitForWindowExposed(&start));
        QCOMPARE(start.windowTitle(), QStringLiteral("VARNEK-II"));
        QCOMPARE(start.size(), QSize(352, 557));
        const QStringList captions = {start.btnHelp->text(), start.btnArrester->text(), start.btnSend->text(),
                                      start.btnSurge->text(), start.btnVUD->text(), start.btnClose->text()};
        QCOMPARE(captions, (QStringList{"Introduction", "Administration", "Transfer data", "Surge",
                                        "Leakage current", "Exit"}));
        QList<QLabel*> labels = start.findChildren<QLabel*>();
        QStringList headings;
        for (QLabel* l : labels) headings << l->text();
        QVERIFY(headings.contains(QStringLiteral("------------------- Preparation -------------------")));
        QVERIFY(headings.contains(QStringLiteral("------------- Analysis and reports ------------")));
        QVERIFY(start.btnHelp->geometry().top() < start.btnArrester->geometry().top());
        QVERIFY(start.btnArrester->geometry().left() < start.btnSend->geometry().left());
        QVERIFY(start.btnSend->geometry().bottom() < start.btnSurge->geometry().top());
        QVERIFY(start.btnVUD->geometry().bottom() < start.btnClose->geometry().top());
        // Windows that this build does not hold are there but cannot be opened.
        QVERIFY(!start.btnArrester->isEnabled());
        QVERIFY(start.btnSend->isEnabled());
    }

    void f1OpensTheTopicOfTheFocusedButton() {
        Harness h;
        TFormStart start(h.context);
        start.show();
        QVERIFY(QTest::qWaitForWindowActive(&start));
        const std::pair<QPushButton*, int> cases[] = {{start.btnHelp, 2}, {start.btnSend, 5},
                                                      {start.btnClose, 1}};
        for (const auto& [button, topic] : cases) {
            button->setFocus();
            h.helpOpened.clear();
            QTest::keyClick(button, Qt::Key_F1);
            QCOMPARE(h.helpOpened, std::vector<int>{topic});
        }
        QCOMPARE(helpContextOf(start.btnSurge), 10);
        QCOMPARE(helpContextOf(start.btnVUD), 12);
        QCOMPARE(helpContextOf(start.btnArrester), 4);
    }

    void transferMenuOpensModallyAndStartsFresh() {
        Harness h;
        bool receiveOpened = false;
        h.context.windows.receive = [&](QWidget* owner) {
            receiveOpened = true;
            QVERIFY(qobject_cast<TFormTransfer*>(owner));
        };
        TFormStart start(h.context);
        start.show();
        const bool seen = inspectModal<TFormTransfer>([&] { start.btnSend->click(); }, [&](TFormTransfer* t) {
            QCOMPARE(t->windowTitle(), QStringLiteral("VARNEK-II Data transfer"));
            QCOMPARE(t->height(), 220);
            QCOMPARE(t->btnClose->y(), 140);
            QCOMPARE(t->btnSetup->text(), QStringLiteral("Prepare transceiver for measurement"));
            QCOMPARE(t->btnDownload->text(), QStringLiteral("Receive measured data from transceiver"));
            QVERIFY(t->parentWidget() == &start);
            QVERIFY(!t->btnSetup->isEnabled());
            t->btnDownload->click();
            QCOMPARE(helpContextOf(t->btnSetup), 5);
        });
        QVERIFY(seen);
        QVERIFY(receiveOpened);
        // Destroyed on close: nothing of it is left under the start menu.
        QVERIFY(start.findChildren<TFormTransfer*>().isEmpty());
    }

    void helpWindowOpensDocumentsOrWarns() {
        Harness h;
        TFormHelp help(h.context, nullptr);
        QCOMPARE(help.windowTitle(), QStringLiteral("VARNEK-II Help"));
        const QString manual = h.dir.filePath(QStringLiteral("doc/varnek-users-manual.pdf"));
        QCOMPARE(help.documentPath(QStringLiteral("doc/varnek-users-manual.pdf")), manual);

        help.btnHelp->click();  // missing file
        QCOMPARE(h.prompter.asked().size(), size_t{1});
        QCOMPARE(h.prompter.asked()[0].kind, Prompter::Kind::Warning);
        QCOMPARE(h.prompter.asked()[0].text, QStringLiteral("Unable to open ") + manual);

        QDir().mkpath(h.dir.filePath(QStringLiteral("doc")));
        const QString principle = h.dir.filePath(QStringLiteral("doc/measurement-principle.pdf"));
        QFile f(principle);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        f.close();
        help.btnIEEE->click();
        QCOMPARE(h.documentsOpened, std::vector<QString>{principle});
        QCOMPARE(h.prompter.asked().size(), size_t{1});

        h.context.openDocument = [](const QString&) { return false; };  // no viewer for PDF files
        help.btnIEEE->click();
        QCOMPARE(h.prompter.asked().back().text, QStringLiteral("Unable to open ") + principle);
        QCOMPARE(helpContextOf(help.btnTechManual), 2);
        QCOMPARE(helpContextOf(help.BtnClose), 1);
    }

    void aboutBoxShowsVersionWithoutBuild() {
        TAboutForm about(nullptr, AppVersion{QStringLiteral("2.2.5.110"), QStringLiteral("Acme")});
        QCOMPARE(about.windowTitle(), QStringLiteral("VARNEK-II About"));
        QCOMPARE(about.lblVersion->text(), QStringLiteral("2.2.5"));
        QCOMPARE(about.lblCompany->text(), QStringLiteral("Acme"));
        QCOMPARE(about.lblBuild->text(), QStringLiteral("110"));
        QVERIFY(about.lblBuild->isHidden());

        TAboutForm bare(nullptr, AppVersion{});
        QCOMPARE(bare.lblVersion->text(), QStringLiteral("Version"));
        QCOMPARE(bare.lblCompany->text(), QStringLiteral("Company"));
    }

    void exitClosesTheStartMenu() {
        Harness h;
        TFormStart start(h.context);
        start.show();
        start.btnClose->click();
        QVERIFY(!start.isVisible());
    }
};

QTEST_MAIN(AppWindowsTest)
#include "AppWindowsTest.moc"
