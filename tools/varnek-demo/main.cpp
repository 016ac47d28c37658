// varnek-demo make DIR [--seed N] [--end YYYY-MM-DD] [--manufacturer FILE]
//
// Makes a data directory for trying the program without hardware: DIR/lcmdata (a registered
// installation with two years of readings and surges), DIR/manufacturerdb (a copy of the sealed
// manufacturer data) and DIR/sim-state.json (the transceiver simulator's setup list). Start the
// program with --data-dir DIR, or run ./run.sh --demo (installed: varnek --demo), which does all of it.

#include "DemoError.h"
#include "DemoGenerator.h"

#include "app/CommandLine.h"
#include "app/DataPaths.h"
#include "app/ProgramSettings.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace varnek;

namespace {

CommandLine commandLine() {
    CommandLine c(QStringLiteral("varnek-demo"),
                  QStringLiteral("Makes a data directory for trying VARNEK II without hardware: DIR/lcmdata (a "
                                 "registered installation with two years of readings and surges), DIR/manufacturerdb "
                                 "and DIR/sim-state.json, the transceiver simulator's setup list."));
    c.synopsis(QStringLiteral("make DIR [--seed N] [--end YYYY-MM-DD] [--manufacturer FILE]"));
    c.entry(QStringLiteral("Options"), QStringLiteral("--seed N"), QStringLiteral("seed of the made-up readings (default 1)"));
    c.entry(QStringLiteral("Options"), QStringLiteral("--end YYYY-MM-DD"), QStringLiteral("last day of the history (default today)"));
    c.entry(QStringLiteral("Options"), QStringLiteral("--manufacturer FILE"),
            QStringLiteral("manufacturer data to copy (default: the installed one)"));
    c.note(QStringLiteral("The content depends only on the seed and the end day. varnek --demo makes and uses such "
                          "a directory in the user's data directory."));
    return c;
}

int usageError(QTextStream& err, const QString& problem) {
    err << commandLine().usageError(problem);
    return CommandLine::kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    for (const QString& a : args) {
        if (CommandLine::isHelp(a)) {
            out << commandLine().helpText();
            return 0;
        }
        if (CommandLine::isVersion(a)) {
            out << commandLine().versionText();
            return 0;
        }
    }
    if (args.isEmpty()) return usageError(err, QStringLiteral("no command given"));
    if (const QString command = args.takeFirst(); command != QStringLiteral("make"))
        return usageError(err, (command.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option ")
                                                                       : QStringLiteral("unknown command ")) +
                                   command);
    if (args.isEmpty() || args.front().startsWith(QLatin1Char('-'))) return usageError(err, QStringLiteral("make needs DIR"));
    const QString dir = args.takeFirst();

    const DataPaths paths = DataPaths::forRunningProgram();
    demo::DemoOptions options;
    options.end = QDate::currentDate();
    options.manufacturerFile = paths.manufacturerFile();
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option != QStringLiteral("--seed") && option != QStringLiteral("--end") &&
            option != QStringLiteral("--manufacturer"))
            return usageError(err, (option.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option ")
                                                                          : QStringLiteral("unexpected argument ")) +
                                       option);
        if (args.isEmpty()) return usageError(err, option + QStringLiteral(" needs a value"));
        const QString value = args.takeFirst();
        bool ok = true;
        if (option == QStringLiteral("--seed"))
            options.seed = value.toULongLong(&ok);
        else if (option == QStringLiteral("--end"))
            ok = (options.end = QDate::fromString(value, Qt::ISODate)).isValid();
        else if (option == QStringLiteral("--manufacturer"))
            options.manufacturerFile = value;
        else
            ok = false;
        if (!ok) return usageError(err, QStringLiteral("bad value for %1: %2").arg(option, value));
    }
    const auto settings = ProgramSettings::forUser(paths.defaultSettingsFile);
    options.password = settings->value(ProgramSettings::kManufacturerPassword).toString();

    try {
        const demo::DemoSummary s = demo::makeDemo(dir, options);
        out << "demo data in " << dir << ": " << s.stations << " stations, " << s.sensors << " sensors, "
            << s.campaigns << " campaigns, " << s.readings << " readings, " << s.surges << " surges; "
            << s.overLimit << " is over its recommended maximum\n";
        return 0;
    } catch (const demo::DemoError& e) {
        err << commandLine().error(e.text());
    } catch (const db::DbError& e) {
        err << commandLine().error(e.text());
    }
    return 1;
}
