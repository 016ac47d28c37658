// varnek-screenshot OUTDIR [--data-dir DIR --arrester STATION/POS/PHASE [--simulator PROGRAM]]:
// renders the program's windows into OUTDIR/*.png; with a data directory (such as the demo's) also
// the windows that show and change the data of one arrester, and with the transceiver simulator
// the receive window after a download. Run with QT_QPA_PLATFORM=offscreen when there is no display.
#include "DataWindowShots.h"
#include "WorkWindowShots.h"

#include "widgets/AppContext.h"
#include "app/CommandLine.h"
#include "base/ProgramSettings.h"
#include "widgets/Formabout.h"
#include "app/Helpform.h"
#include "app/Startform.h"
#include "app/Transferform.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTextStream>

using namespace varnek;

namespace {

// Shows the window, lets pending events run once and grabs it into DIR/NAME.png. The path is
// reported on stdout, or on stderr when writing fails.
bool save(QWidget& window, const QString& dir, const QString& name) {
    window.show();
    QApplication::processEvents();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool ok = window.grab().save(path);
    QTextStream(ok ? stdout : stderr) << (ok ? "wrote " : "cannot write ") << path << '\n';
    return ok;
}

// Built on each call; it is needed only for help, version and usage messages.
CommandLine commandLine() {
    CommandLine c(QStringLiteral("varnek-screenshot"),
                  QStringLiteral("Renders the windows of VARNEK II into OUTDIR/*.png; with a data directory (such as "
                                 "the demo's) also the windows that show the measurements of one arrester."));
    c.synopsis(QStringLiteral("OUTDIR [--data-dir DIR --arrester S/P/P] [OPTIONS]"));
    c.entry(QStringLiteral("Options"), QStringLiteral("--data-dir DIR"), QStringLiteral("directory holding lcmdata/ and manufacturerdb/"));
    c.entry(QStringLiteral("Options"), QStringLiteral("--arrester S/P/P"),
            QStringLiteral("the arrester (STATION/POS/PHASE) whose measurements the data windows show"));
    c.entry(QStringLiteral("Options"), QStringLiteral("--simulator PROGRAM"),
            QStringLiteral("the transceiver simulator, run with the data directory's sim-state.json for the "
                           "receive window"));
    c.note(QStringLiteral("Run with QT_QPA_PLATFORM=offscreen when there is no display."));
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    // Read before the application object exists, so that --help works without a display.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QString dataDir;
    QString simulator;
    QStringList arrester;
    QString out;
    QTextStream err(stderr);
    // Prints the usage error and returns the status that main gives for wrong usage.
    const auto wrong = [&err](const QString& problem) {
        err << commandLine().usageError(problem);
        return CommandLine::kUsageStatus;
    };
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // Help and version are answered at once, even after other arguments, unless an earlier
        // argument was already wrong.
        if (CommandLine::isHelp(a) || CommandLine::isVersion(a)) {
            QTextStream(stdout) << (CommandLine::isHelp(a) ? commandLine().helpText() : commandLine().versionText());
            return 0;
        }
        // Each of these options takes the next argument as its value, even when that argument
        // begins with a dash.
        if (a == QStringLiteral("--data-dir") || a == QStringLiteral("--arrester") || a == QStringLiteral("--simulator")) {
            if (args.isEmpty()) return wrong(a + QStringLiteral(" needs a value"));
            const QString value = args.takeFirst();
            // The arrester value is split on /, so North/B1/L1 gives three parts; the count is
            // checked after the loop.
            if (a == QStringLiteral("--data-dir"))
                dataDir = value;
            else if (a == QStringLiteral("--simulator"))
                simulator = value;
            else
                arrester = value.split(QLatin1Char('/'));
        } else if (a.startsWith(QLatin1Char('-'))) {
            return wrong(QStringLiteral("unknown option ") + a);
        } else if (out.isEmpty()) {
            out = a;
        } else {
            return wrong(QStringLiteral("unexpected argument ") + a);
        }
    }
    if (out.isEmpty()) return wrong(QStringLiteral("give the folder for the pictures"));
    // Both or neither: the data windows need the data and one arrester in it.
    if (dataDir.isEmpty() != arrester.isEmpty()) return wrong(QStringLiteral("--data-dir and --arrester go together"));
    if (!arrester.isEmpty() && arrester.size() != 3) return wrong(QStringLiteral("--arrester takes STATION/POS/PHASE"));
    if (!simulator.isEmpty() && dataDir.isEmpty()) return wrong(QStringLiteral("--simulator needs --data-dir"));

    // The application object exists only from here on, after every argument check has passed.
    QApplication app(argc, argv);
    // Creates the folder and any missing parents; if this fails, the saves that follow fail and
    // report it.
    QDir().mkpath(out);

    AppContext context;
    // Without --data-dir, the running program's own paths are used.
    context.paths = dataDir.isEmpty() ? DataPaths::forRunningProgram()
                                      : DataPaths::forDataDir(dataDir, QCoreApplication::applicationDirPath());
    const auto settings = ProgramSettings::forUser(context.paths.defaultSettingsFile);
    // The context holds only a raw pointer, so settings must stay alive until main returns, past
    // every window.
    context.settings = settings.get();
    // Windows get a ScriptedPrompter instead of asking a user, and the receive and setup openers
    // do nothing when called.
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
    // The data and work windows run only with a data directory, and in that case arrester was
    // checked above to have exactly three parts.
    if (!dataDir.isEmpty()) {
        ok &= shootDataWindows(context, out, arrester[0], arrester[1], arrester[2]);
        ok &= shootWorkWindows(context, out, arrester[0], arrester[1], arrester[2], simulator,
                               QDir(dataDir).filePath(QStringLiteral("sim-state.json")));
    }
    // Any picture that failed makes the exit status 1.
    return ok ? 0 : 1;
}
