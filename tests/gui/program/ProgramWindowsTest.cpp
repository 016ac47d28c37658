// The program's windows as a user reaches them: each button of the start menu and of the
// data-transfer menu opens its window, and F1 opens context help in the help viewer, where the
// user moves between topics.
#include "UserInput.h"

#include "widgets/AppContext.h"
#include "app/HelpBrowser.h"
#include "app/HelpViewer.h"
#include "widgets/MessageBoxPrompter.h"
#include "base/ProgramSettings.h"
#include "app/Startform.h"
#include "app/Transferform.h"
#include "app/WindowRegistry.h"
#include "db/Database.h"
#include "db/ManufacturerWriter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace varnek;
using namespace varnek::testing;

namespace {

// The program's context on a fresh data folder with manufacturer data, the help collection the
// build made beside the program and the real message boxes.
struct Program {
    QTemporaryDir dir;
    std::unique_ptr<ProgramSettings> settings;
    AppContext context;

    Program() {
        context.paths = DataPaths::forDataDir(dir.path(), QStringLiteral(VARNEK_BUILD_DIR));
        settings = std::make_unique<ProgramSettings>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat),
            context.paths.defaultSettingsFile);
        context.settings = settings.get();
        QDir().mkpath(context.paths.manufacturerDir);
        db::ManufacturerWriter writer;
        writer.addRow(QStringLiteral("VX-24"), std::vector<double>(writer.layout().columnCount() - 1, 1.0));
        writer.save(context.paths.manufacturerFile(), QStringLiteral("pw-program"), db::ManufacturerKdfLimits::minimum());
        settings->setValue(ProgramSettings::kManufacturerPassword, QStringLiteral("pw-program"));
        context.makePrompter = [this](QWidget* parent) {
            return std::make_unique<MessageBoxPrompter>(parent, context.openHelp);
        };
        context.openDocument = [](const QString&) { return QString(); };
        registerHelp(context);
        registerWindows(context);
        db::Database::open(context.paths.lcmdataDir);
    }
};

bool tabTo(QWidget* target) {
    for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i) user::key(Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

HelpViewer* shownViewer() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<HelpViewer*>(w); v && v->isVisible()) return v;
    return nullptr;
}

QWidget* toolButton(QWidget* window, const QString& caption) {
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->text() == caption) return bar->widgetForAction(a);
    return nullptr;
}

// The titles of the windows that open while `act` runs; each is closed from its title bar once
// seen. A window opened from one of them (the data-transfer menu's) is handed to `inside` first.
// A message box that comes up meanwhile is closed with Esc and reported in `unexpected`.
struct Opened {
    QStringList titles;
    QStringList unexpected;
};

Opened windowsOpenedBy(const std::function<void()>& act, const std::function<void(QWidget*)>& inside = {}) {
    // Its own watcher: a watcher busy with the window that opened this one sees nothing more.
    user::Questions questions;
    Opened opened;
    QList<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) before << w;
    questions.onDialog([&](QWidget* window) {
        if (before.contains(window)) return;  // the window this one opens from, shown again
        (void)QTest::qWaitForWindowActive(window, 5000);
        opened.titles << window->windowTitle();
        user::screenshot(window, QStringLiteral("program-") + window->objectName());
        if (inside) inside(window);
        if (window->isVisible()) user::closeFromTitleBar(window);
    });
    act();
    opened.unexpected = questions.unexpected();
    return opened;
}

// Why the help viewer is not where the user should meet it: wholly on the screen of the window it
// was asked from, frame included, and centred over that window as far as the screen lets it.
// Empty when it is.
QString misplacedHelp(const QWidget* viewer, const QWidget* from) {
    const QRect available = from->screen()->availableGeometry();
    const QRect frame = viewer->frameGeometry();
    const auto text = [](const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    if (!available.contains(frame)) return QStringLiteral("the help window %1 leaves the screen %2").arg(text(frame), text(available));
    QRect centred = frame;
    centred.moveCenter(from->frameGeometry().center());
    centred.moveLeft(std::clamp(centred.left(), available.left(), available.right() + 1 - centred.width()));
    centred.moveTop(std::clamp(centred.top(), available.top(), available.bottom() + 1 - centred.height()));
    // A few pixels for a frame that differs from the one assumed before the first showing.
    if ((centred.center() - frame.center()).manhattanLength() > 24)
        return QStringLiteral("the help window %1 is not centred over %2 (%3)").arg(text(frame), from->windowTitle(), text(from->frameGeometry()));
    return {};
}

}  // namespace

class ProgramWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Every button of the start menu opens its window, and the data-transfer menu's buttons
    // open theirs; each window closes back to the menu it came from.
    void everyButtonOpensItsWindow() {
        Program p;
        TFormStart start(p.context);
        QVERIFY(user::showActive(&start));
        for (QPushButton* b : {start.btnHelp, start.btnArrester, start.btnSend, start.btnSurge, start.btnVUD,
                               start.btnClose})
            QVERIFY2(b->isEnabled(), qPrintable(b->text()));

        const std::pair<QPushButton*, QString> windows[] = {
            {start.btnHelp, QStringLiteral("VARNEK-II Help")},
            {start.btnArrester, QStringLiteral("VARNEK-II Surge arrester/sensor administration")},
            {start.btnSurge, QStringLiteral("VARNEK-II Surge data")},
            {start.btnVUD, QStringLiteral("VARNEK-II Leakage current data plot")}};
        for (const auto& [button, title] : windows) {
            const Opened opened = windowsOpenedBy([&] { user::click(button); });
            QCOMPARE(opened.titles, QStringList{title});
            QCOMPARE(opened.unexpected, QStringList{});
            QTRY_VERIFY(start.isActiveWindow());
        }

        Opened fromTransfer;
        const Opened opened = windowsOpenedBy([&] { user::click(start.btnSend); }, [&](QWidget* w) {
            auto* transfer = qobject_cast<TFormTransfer*>(w);
            if (!transfer) return;
            for (QPushButton* b : {transfer->btnSetup, transfer->btnDownload}) {
                const Opened o = windowsOpenedBy([&] { user::click(b); });
                fromTransfer.titles << o.titles;
                fromTransfer.unexpected << o.unexpected;
                (void)QTest::qWaitFor([transfer] { return transfer->isActiveWindow(); }, 5000);
            }
            user::click(transfer->btnClose);
        });
        QCOMPARE(opened.titles, QStringList{QStringLiteral("VARNEK-II Data transfer")});
        QCOMPARE(fromTransfer.titles, (QStringList{QStringLiteral("VARNEK-II Setup"),
                                                   QStringLiteral("VARNEK-II Receive data from transceiver")}));
        QCOMPARE(opened.unexpected + fromTransfer.unexpected, QStringList{});
        QTRY_VERIFY(start.isActiveWindow());
    }

    // F1 opens the help viewer over the window it was pressed in, wholly on the screen: from the
    // start menu, and from the administration window opened from it.
    void helpOpensCentredOverItsWindow() {
        Program p;
        TFormStart start(p.context);
        QVERIFY(user::showActive(&start));
        QVERIFY(tabTo(start.btnSurge));
        user::key(Qt::Key_F1);
        HelpViewer* viewer = nullptr;
        QTRY_VERIFY((viewer = shownViewer()));
        QTRY_VERIFY(viewer->isActiveWindow());
        QTRY_VERIFY2(misplacedHelp(viewer, &start).isEmpty(), qPrintable(misplacedHelp(viewer, &start)));
        user::screenshot(viewer, QStringLiteral("help-over-start"));
        user::closeFromTitleBar(viewer);
        QTRY_VERIFY(!shownViewer());
        QTRY_VERIFY(start.isActiveWindow());

        QString placement = QStringLiteral("the help did not open");
        const Opened opened = windowsOpenedBy([&] { user::click(start.btnArrester); }, [&](QWidget* admin) {
            user::key(Qt::Key_F1);
            HelpViewer* shown = nullptr;
            if (!QTest::qWaitFor([&] { return (shown = shownViewer()) != nullptr; }, 5000)) return;
            (void)QTest::qWaitFor([&] { return misplacedHelp(shown, admin).isEmpty(); }, 3000);
            placement = misplacedHelp(shown, admin);
            user::screenshot(shown, QStringLiteral("help-over-administration"));
            user::closeFromTitleBar(shown);
            (void)QTest::qWaitFor([&] { return shownViewer() == nullptr && admin->isActiveWindow(); }, 5000);
        });
        QCOMPARE(opened.titles, QStringList{QStringLiteral("VARNEK-II Surge arrester/sensor administration")});
        QVERIFY2(placement.isEmpty(), qPrintable(placement));
        QCOMPARE(opened.unexpected, QStringList{});
    }

    // F1 on the start menu's "Surge" opens the help viewer on its topic; the user looks a word up
    // in the index, goes back, and home to the overview.
    void walkContextHelp() {
        Program p;
        TFormStart start(p.context);
        QVERIFY(user::showActive(&start));
        QVERIFY(tabTo(start.btnSurge));
        user::key(Qt::Key_F1);
        HelpViewer* viewer = nullptr;
        QTRY_VERIFY((viewer = shownViewer()));
        QTRY_VERIFY(viewer->isActiveWindow());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("VARNEK-II Help - Surge analysis"));
        QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("Accumulated impulse data")));
        user::screenshot(viewer, QStringLiteral("help-surge"));

        auto* tabs = viewer->findChild<QTabWidget*>(QStringLiteral("helpNavigation"));
        QVERIFY(tabs);
        QTabBar* bar = tabs->tabBar();
        user::click(bar, bar->tabRect(1).center());
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Index"));
        auto* lookFor = tabs->currentWidget()->findChild<QLineEdit*>();
        QVERIFY(lookFor);
        user::click(lookFor);
        user::type(QStringLiteral("Oscillogram"));
        user::key(Qt::Key_Return);
        QTRY_COMPARE(viewer->windowTitle(), QStringLiteral("VARNEK-II Help - Oscillogram"));
        user::screenshot(viewer, QStringLiteral("help-index"));

        QWidget* back = toolButton(viewer, QStringLiteral("Back"));
        QVERIFY(back && back->isEnabled());
        user::click(back);
        QTRY_COMPARE(viewer->windowTitle(), QStringLiteral("VARNEK-II Help - Surge analysis"));
        user::click(toolButton(viewer, QStringLiteral("Overview")));
        QTRY_COMPARE(viewer->windowTitle(), QStringLiteral("VARNEK-II Help - VARNEK-II program overview"));

        user::closeFromTitleBar(viewer);
        QTRY_VERIFY(!shownViewer());
        QTRY_VERIFY(start.isActiveWindow());
        user::click(start.btnClose);
        QTRY_VERIFY(!start.isVisible());
    }
};

QTEST_MAIN(ProgramWindowsTest)
#include "ProgramWindowsTest.moc"
