// varnek-screenshot OUTDIR [--data-dir DIR --arrester STATION/POS/PHASE]: renders the program's
// windows into OUTDIR/*.png; with a data directory (such as the demo's) also the windows that
// show the measurements of one arrester. Run with QT_QPA_PLATFORM=offscreen when there is no display.
#include "DataWindowShots.h"

#include "app/AppContext.h"
#include "app/ProgramSettings.h"
#include "app/Formabout.h"
#include "app/Helpform.h"
#include "app/Startform.h"
#include "app/Transferform.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTextStream>

using namespace varnek;

namespace {

bool save(QWidget& window, const QString& dir, const QString& name) {
    window.show();
    QApplication::processEvents();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool ok = window.grab().save(path);
    QTextStream(ok ? stdout : stderr) << (ok ? "wrote " : "cannot write ") << path << '\n';
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString dataDir;
    QStringList arrester;
    const QString out = args.isEmpty() ? QString() : args.takeFirst();
    while (args.size() >= 2) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == QStringLiteral("--data-dir")) dataDir = value;
        else if (option == QStringLiteral("--arrester")) arrester = value.split(QLatin1Char('/'));
        else args << option;
    }
    if (out.isEmpty() || !args.isEmpty() || dataDir.isEmpty() != arrester.isEmpty() ||
        (!arrester.isEmpty() && arrester.size() != 3)) {
        QTextStream(stderr) << "usage: varnek-screenshot OUTDIR [--data-dir DIR --arrester STATION/POS/PHASE]\n";
        return 2;
    }
    QDir().mkpath(out);

    AppContext context;
    context.paths = dataDir.isEmpty() ? DataPaths::forRunningProgram()
                                      : DataPaths::forDataDir(dataDir, QCoreApplication::applicationDirPath());
    const auto settings = ProgramSettings::forUser(context.paths.defaultSettingsFile);
    context.settings = settings.get();
    context.makePrompter = [](QWidget*) { return std::make_unique<ScriptedPrompter>(); };
    context.windows.receive = [](QWidget*) {};
    context.windows.setup = [](QWidget*) {};

    bool ok = true;
    TFormStart start(context);
    ok &= save(start, out, QStringLiteral("start-menu"));
    TFormTransfer transfer(context, nullptr);
    ok &= save(transfer, out, QStringLiteral("transfer-menu"));
    TFormHelp help(context, nullptr);
    ok &= save(help, out, QStringLiteral("help-window"));
    TAboutForm about(nullptr);
    ok &= save(about, out, QStringLiteral("about-box"));
    if (!dataDir.isEmpty()) ok &= shootDataWindows(context, out, arrester[0], arrester[1], arrester[2]);
    return ok ? 0 : 1;
}
