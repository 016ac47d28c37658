#include "Cli.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    // The mailed report's pictures are drawn by the chart library, which needs the GUI
    // application; a script or a timer has no display.
    std::unique_ptr<QCoreApplication> app;
    if (varnek::cli::drawsPictures(args)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    args = QCoreApplication::arguments();
    args.removeFirst();
    return varnek::cli::runCli(args, QCoreApplication::applicationDirPath(), out, err);
}
