// The program's table of windows: every function window of the start and data-transfer menus is
// built into it, and context help goes to the help viewer.
#include "app/AppContext.h"
#include "app/HelpViewer.h"
#include "app/Startform.h"
#include "app/Transferform.h"
#include "app/WindowRegistry.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace varnek;

class ProgramWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void everyFunctionWindowIsThere() {
        QTemporaryDir dir;
        AppContext context;
        context.paths = DataPaths::forDataDir(dir.path(), dir.path());
        registerHelp(context);
        registerWindows(context);
        QVERIFY(context.openHelp);
        QVERIFY(context.windows.arrester);
        QVERIFY(context.windows.setup);
        QVERIFY(context.windows.receive);
        QVERIFY(context.windows.surge);
        QVERIFY(context.windows.leakage);

        TFormStart start(context);
        for (QPushButton* b : {start.btnHelp, start.btnArrester, start.btnSend, start.btnSurge, start.btnVUD,
                               start.btnClose})
            QVERIFY2(b->isEnabled(), qPrintable(b->text()));
        TFormTransfer transfer(context, &start);
        QVERIFY(transfer.btnSetup->isEnabled());
        QVERIFY(transfer.btnDownload->isEnabled());
    }

    void contextHelpOpensTheViewerAtTheTopic() {
        // The collection the build made beside the program.
        AppContext context;
        context.paths = DataPaths::forExecutable(QStringLiteral(VARNEK_BUILD_DIR));
        registerHelp(context);
        QWidget owner;
        owner.show();
        context.openHelp(&owner, 10);
        HelpViewer* viewer = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<HelpViewer*>(w); v && v->isVisible()) viewer = v;
        QVERIFY(viewer);
        QVERIFY(viewer->isReady());
        QVERIFY(viewer->windowTitle().contains(QStringLiteral("Surge")));
    }
};

QTEST_MAIN(ProgramWindowsTest)
#include "ProgramWindowsTest.moc"
