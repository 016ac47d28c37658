// The start menu, the data-transfer menu, the help window and the about box, used by hand: clicks
// on what the window shows, Tab and F1, and the real message boxes.
#include "widgets/AppContext.h"
#include "widgets/ContextHelp.h"
#include "app/DesktopDocument.h"
#include "widgets/Formabout.h"
#include "app/Helpform.h"
#include "widgets/MessageBoxPrompter.h"
#include "app/Startform.h"
#include "app/Transferform.h"

#include "UserInput.h"

#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>

using namespace varnek;
using namespace varnek::testing;

namespace {

struct Harness {
    QTemporaryDir dir;
    std::vector<int> helpOpened;
    std::vector<QString> documentsOpened;
    AppContext context;

    Harness() {
        context.paths = DataPaths::forDataDir(dir.path(), dir.path());
        context.paths.docDir = dir.filePath(QStringLiteral("doc"));
        context.makePrompter = [this](QWidget* parent) {
            return std::make_unique<MessageBoxPrompter>(parent, context.openHelp);
        };
        context.openHelp = [this](QWidget*, int topic) { helpOpened.push_back(topic); };
        context.openDocument = [this](const QString& path) {
            documentsOpened.push_back(path);
            return QString();
        };
    }

    QString document(const QString& name) {
        QDir().mkpath(dir.filePath(QStringLiteral("doc")));
        const QString path = dir.filePath(QStringLiteral("doc/") + name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write("%PDF-1.4\n");
        return path;
    }
};

// Moves the keyboard focus with Tab until `target` has it, as a user does; false when it never
// comes.
bool tabTo(QWidget* target) {
    for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i) user::key(Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

// The modal window that opens while `act` runs, handed to `inside`, which must close it.
template <typename Window>
bool whileOpen(user::Questions& questions, const std::function<void()>& act, const std::function<void(Window*)>& inside) {
    bool seen = false;
    questions.onDialog([&](QWidget* w) {
        if (auto* window = qobject_cast<Window*>(w)) {
            seen = true;
            QTest::qWaitForWindowActive(window, 5000);
            inside(window);
        }
    });
    act();
    questions.onDialog({});
    return seen;
}

}  // namespace

class AppWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // The main path: the start menu appears centred, F1 on its buttons, "Transfer data" opens the
    // data-transfer menu, whose button opens the receive window and whose F1 gives its topic.
    void walkStartAndTransferMenus() {
        Harness h;
        bool receiveOpened = false;
        h.context.windows.receive = [&](QWidget* owner) { receiveOpened = qobject_cast<TFormTransfer*>(owner); };
        TFormStart start(h.context);
        QVERIFY(user::showActive(&start));
        user::screenshot(&start, QStringLiteral("app-start"));
        QCOMPARE(start.windowTitle(), QStringLiteral("VARNEK-II"));
        const QStringList captions = {start.btnHelp->text(), start.btnArrester->text(), start.btnSend->text(),
                                      start.btnSurge->text(), start.btnVUD->text(), start.btnClose->text()};
        QCOMPARE(captions, (QStringList{"Introduction", "Administration", "Transfer data", "Surge",
                                        "Leakage current", "Exit"}));
        // A window this build does not hold is there but cannot be opened.
        QVERIFY(!start.btnArrester->isEnabled());

        // Centred on the screen.
        const QPoint centre = start.screen()->availableGeometry().center();
        QVERIFY2((start.frameGeometry().center() - centre).manhattanLength() <= 40,
                 qPrintable(QStringLiteral("window centre %1,%2, screen centre %3,%4")
                                .arg(start.frameGeometry().center().x())
                                .arg(start.frameGeometry().center().y())
                                .arg(centre.x())
                                .arg(centre.y())));

        // F1 opens the topic of the focused button (the ones this build can open take the focus).
        QCOMPARE(helpContextOf(start.btnSurge), 10);
        const std::pair<QPushButton*, int> cases[] = {{start.btnSend, 5}, {start.btnHelp, 2}, {start.btnClose, 1}};
        for (const auto& [button, topic] : cases) {
            QVERIFY2(tabTo(button), qPrintable(button->text()));
            h.helpOpened.clear();
            user::key(Qt::Key_F1);
            QCOMPARE(h.helpOpened, std::vector<int>{topic});
        }

        user::Questions questions;
        const bool opened = whileOpen<TFormTransfer>(questions, [&] { user::click(start.btnSend); },
                                                     [&](TFormTransfer* transfer) {
            user::screenshot(transfer, QStringLiteral("app-transfer"));
            QCOMPARE(transfer->windowTitle(), QStringLiteral("VARNEK-II Data transfer"));
            QCOMPARE(transfer->height(), 220);
            QVERIFY(!transfer->btnSetup->isEnabled());
            h.helpOpened.clear();
            user::key(Qt::Key_F1);
            QCOMPARE(h.helpOpened, std::vector<int>{5});
            user::click(transfer->btnDownload);
            user::click(transfer->btnClose);
        });
        QVERIFY(opened);
        QVERIFY(receiveOpened);
        // Destroyed on close: nothing of it is left under the start menu.
        QTRY_VERIFY(start.findChildren<TFormTransfer*>().isEmpty());

        user::click(start.btnClose);
        QTRY_VERIFY(!start.isVisible());
        QCOMPARE(questions.unexpected(), QStringList{});
    }

    void helpWindowOpensDocumentsOrSaysWhyNot() {
        Harness h;
        TFormHelp help(h.context, nullptr);
        QVERIFY(user::showActive(&help));
        QCOMPARE(help.windowTitle(), QStringLiteral("VARNEK-II Help"));
        user::screenshot(&help, QStringLiteral("app-help"));

        // F1 on its controls.
        QVERIFY(tabTo(help.BtnClose));
        user::key(Qt::Key_F1);
        QVERIFY(tabTo(help.btnTechManual));
        user::key(Qt::Key_F1);
        QCOMPARE(h.helpOpened, (std::vector<int>{1, 2}));

        user::Questions questions;
        const QString manual = h.dir.filePath(QStringLiteral("doc/varnek-users-manual.pdf"));
        questions.answer(QStringLiteral("OK"));
        user::click(help.btnHelp);  // the file is missing
        QTRY_COMPARE(questions.texts(), QStringList{QStringLiteral("Unable to open ") + manual});
        QCOMPARE(questions.asked().last().icon, QMessageBox::Warning);

        const QString principle = h.document(QStringLiteral("measurement-principle.pdf"));
        user::click(help.btnIEEE);
        QCOMPARE(h.documentsOpened, std::vector<QString>{principle});
        QCOMPARE(questions.asked().size(), 1);
        QCOMPARE(questions.unexpected(), QStringList{});
    }

    // A desktop with a document launcher but no program for PDF files: the launcher would start
    // and fail on its own, so the window must ask first and say so.
    void noPdfViewerIsReported() {
        QTemporaryDir bin;
        const auto script = [&](const QString& name, const QByteArray& body) {
            QFile f(bin.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n" + body);
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        };
        script(QStringLiteral("xdg-mime"), "exit 0\n");  // knows no program for the type
        script(QStringLiteral("xdg-open"), "exit 3\n");
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);

        Harness h;
        h.context.openDocument = openWithDesktop;
        const QString manual = h.document(QStringLiteral("varnek-users-manual.pdf"));
        TFormHelp help(h.context, nullptr);
        QVERIFY(user::showActive(&help));
        user::Questions questions;
        questions.answer(QStringLiteral("OK"));
        user::click(help.btnHelp);
        qputenv("PATH", path);
        QTRY_COMPARE(questions.asked().size(), 1);
        QCOMPARE(questions.texts().first(), QStringLiteral("Unable to open %1\nNo program to open files of the type "
                                                           "\"PDF document\" is installed.")
                                                .arg(manual));
        QCOMPARE(questions.asked().first().icon, QMessageBox::Warning);
    }

    // F1 on a highlighted menu item opens the item's context, or its window's when it has none.
    void f1OnAHighlightedMenuItem() {
        Harness h;
        QMainWindow window;
        setHelpContext(&window, 4);
        QMenu* database = window.menuBar()->addMenu(QStringLiteral("&Database"));
        database->addAction(QStringLiteral("Export"))->setProperty("helpContext", 41);
        database->addAction(QStringLiteral("Import"))->setProperty("helpContext", 42);
        addHelpMenu(window.menuBar(), &window, h.context, 4, QStringLiteral("About"));
        window.setCentralWidget(new QLabel(QStringLiteral("window")));
        QVERIFY(user::showActive(&window));

        QMenuBar* bar = window.menuBar();
        const struct {
            QMenu* menu;
            int downs;
            int topic;
        } cases[] = {{database, 2, 42}, {database, 1, 41}, {window.findChild<QMenu*>(QStringLiteral("menuHelp")), 1, 4}};
        for (const auto& c : cases) {
            h.helpOpened.clear();
            user::click(bar, bar->actionGeometry(c.menu->menuAction()).center());
            QTRY_VERIFY(c.menu->isVisible());
            for (int i = 0; i < c.downs; ++i) user::key(Qt::Key_Down);
            QVERIFY(c.menu->activeAction());
            user::key(Qt::Key_F1);
            QCOMPARE(h.helpOpened, std::vector<int>{c.topic});
            QTRY_VERIFY(!c.menu->isVisible());
        }
    }

    void aboutBoxShowsVersionWithoutBuild() {
        TAboutForm about(nullptr, AppVersion{QStringLiteral("2.2.5.110"), QStringLiteral("Acme")});
        QVERIFY(user::showActive(&about));
        QCOMPARE(about.windowTitle(), QStringLiteral("VARNEK-II About"));
        QCOMPARE(about.lblVersion->text(), QStringLiteral("2.2.5"));
        QCOMPARE(about.lblCompany->text(), QStringLiteral("Acme"));
        QVERIFY(!about.lblBuild->isVisible());

        TAboutForm bare(nullptr, AppVersion{});
        QCOMPARE(bare.lblVersion->text(), QStringLiteral("Version"));
        QCOMPARE(bare.lblCompany->text(), QStringLiteral("Company"));
    }
};

QTEST_MAIN(AppWindowsTest)
#include "AppWindowsTest.moc"
