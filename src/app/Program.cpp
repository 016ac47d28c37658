#include "app/Program.h"

#include "app/AppContext.h"
#include "app/DesktopDocument.h"
#include "app/MessageBoxPrompter.h"
#include "app/ProgramSettings.h"
#include "app/Startform.h"
#include "app/WindowRegistry.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include <exception>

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

}  // namespace

int runProgram(int argc, char** argv) {
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VARNEK II"));
    QApplication::setOrganizationName(QStringLiteral("OZR_VUD"));
    QGuiApplication::setDesktopFileName(QStringLiteral("varnek"));

    // Options for trying the program on other data (the demo, tests); users start it bare.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Surge arrester monitoring"));
    parser.addHelpOption();
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
                                           QStringLiteral("Directory holding lcmdata/ and manufacturerdb/."),
                                           QStringLiteral("DIR"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Serial device of the transceiver for this run."),
                                        QStringLiteral("DEVICE"));
    parser.addOption(dataDirOption);
    parser.addOption(portOption);
    parser.process(app);

    try {
        AppContext context;
        context.paths = parser.isSet(dataDirOption)
                            ? DataPaths::forDataDir(parser.value(dataDirOption), QApplication::applicationDirPath())
                            : DataPaths::forRunningProgram();
        auto settings = ProgramSettings::forUser(context.paths.defaultSettingsFile);
        if (parser.isSet(portOption))
            settings->setOverride(ProgramSettings::kTransceiverPort, parser.value(portOption));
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
        start.show();
        return app.exec();
    } catch (const db::DbError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("VARNEK II"), e.text());
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("VARNEK II"), QString::fromLocal8Bit(e.what()));
    }
    return 1;
}

}  // namespace varnek
