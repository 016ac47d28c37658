#include "app/Program.h"

#include "widgets/AppContext.h"
#include "app/CommandLine.h"
#include "app/DemoSession.h"
#include "app/DesktopDocument.h"
#include "widgets/MessageBoxPrompter.h"
#include "app/ProgramCommandLine.h"
#include "base/ProgramSettings.h"
#include "app/Startform.h"
#include "app/WindowRegistry.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <QMessageBox>
#include <QTextStream>

#include <exception>
#include <memory>

namespace varnek {

namespace {

// An exception that escapes an event handler is shown in a standard message box instead of
// ending the program.
class Application : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const db::DbError& e) {
            QMessageBox::critical(activeWindow(), QStringLiteral("VARNEK II"), e.text());
        } catch (const std::exception& e) {
            QMessageBox::critical(activeWindow(), QStringLiteral("VARNEK II"), QString::fromLocal8Bit(e.what()));
        }
        return false;
    }
};

// With VARNEK_EXIT_WHEN_SHOWN set, the program ends as soon as the start menu's window has been
// exposed and painted once, saying "shown" on standard output: how a benchmark times a start as
// the user sees it.
class ExitWhenShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The widgets are painted and flushed while the expose is handled; the exit comes after.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // After the paint has been handled and put on the screen.
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    QTextStream(stdout) << "shown" << Qt::endl;
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

// A start that fails is told in a box and, for whoever started the program from a shell, as one
// line on standard error.
void startFailed(const QString& text) {
    QTextStream(stderr) << CommandLine(QStringLiteral("varnek"), QString()).error(text);
    QMessageBox::critical(nullptr, QStringLiteral("VARNEK II"), text);
}

}  // namespace

int runProgram(int argc, char** argv) {
    // The command line is read before the application object exists: --help and --version must
    // work without a display, and a wrong option must not open a window.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    ProgramOptions options;
    {
        QTextStream out(stdout);
        QTextStream err(stderr);
        options = parseProgramCommandLine(arguments, out, err);
    }
    if (options.exitStatus) return *options.exitStatus;

    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VARNEK II"));
    QApplication::setOrganizationName(QStringLiteral("OZR_VUD"));
    QGuiApplication::setDesktopFileName(QStringLiteral("varnek"));

    try {
        AppContext context;
        context.paths = options.dataDir.isEmpty()
                            ? DataPaths::forRunningProgram()
                            : DataPaths::forDataDir(options.dataDir, QApplication::applicationDirPath());
        std::unique_ptr<DemoSession> demo;
        if (options.demo) {
            demo = std::make_unique<DemoSession>(context.paths);
            context.paths = DataPaths::forDataDir(demo->dataDir(), QApplication::applicationDirPath());
            if (options.port.isEmpty()) options.port = demo->device();
        }
        auto settings = ProgramSettings::forUser(context.paths.defaultSettingsFile);
        if (!options.port.isEmpty()) settings->setOverride(ProgramSettings::kTransceiverPort, options.port);
        context.settings = settings.get();
        context.makePrompter = [&context](QWidget* parent) {
            return std::make_unique<MessageBoxPrompter>(parent, context.openHelp);
        };
        context.openDocument = openWithDesktop;
        registerHelp(context);
        registerWindows(context);

        // The tables are created on first start, so every window finds them.
        db::Database::open(context.paths.lcmdataDir);

        TFormStart start(context);
        ExitWhenShown exitWhenShown;
        if (qEnvironmentVariableIsSet("VARNEK_EXIT_WHEN_SHOWN")) {
            start.winId();  // the window exists before it is shown, so its first expose is seen
            start.windowHandle()->installEventFilter(&exitWhenShown);
        }
        start.show();
        return app.exec();
    } catch (const db::DbError& e) {
        startFailed(e.text());
    } catch (const std::exception& e) {
        startFailed(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}

}  // namespace varnek
