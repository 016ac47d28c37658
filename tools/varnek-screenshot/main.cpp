// varnek-screenshot OUTDIR: renders the program's windows into OUTDIR/*.png.
// Run with QT_QPA_PLATFORM=offscreen when there is no display.
#include "app/AppContext.h"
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
    if (argc != 2) {
        QTextStream(stderr) << "usage: varnek-screenshot OUTDIR\n";
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    AppContext context;
    context.paths = DataPaths::forRunningProgram();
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
    return ok ? 0 : 1;
}
