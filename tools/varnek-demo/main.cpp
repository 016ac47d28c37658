// varnek-demo make DIR [--seed N] [--end YYYY-MM-DD] [--manufacturer FILE]
//
// Makes a data directory for trying the program without hardware: DIR/lcmdata (a registered
// installation with two years of readings and surges), DIR/manufacturerdb (a copy of the sealed
// manufacturer data) and DIR/sim-state.json (the transceiver simulator's setup list). Start the
// program with --data-dir DIR, or run ./run.sh --demo (installed: varnek --demo), which does all of it.

#include "DemoError.h"
#include "DemoGenerator.h"
#include "UtilityScale.h"

#include "app/CommandLine.h"
#include "base/DataPaths.h"
#include "base/ProgramSettings.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace varnek;

namespace {

// Built afresh for help, version, usage and error text alike.
CommandLine commandLine() {
    CommandLine c(QStringLiteral("varnek-demo"),
                  QStringLiteral("Makes a data directory for trying VARNEK II without hardware: DIR/lcmdata (a "
                                 "registered installation with two years of readings and surges), DIR/manufacturerdb "
                                 "and DIR/sim-state.json, the transceiver simulator's setup list."));
    c.synopsis(QStringLiteral("make DIR [--seed N] [--end YYYY-MM-DD] [--manufacturer FILE]"));
    c.synopsis(QStringLiteral("utility DIR [--sensors N] [--years N] [--surges N] [--grown]"));
    c.entry(QStringLiteral("Options"), QStringLiteral("--seed N"), QStringLiteral("seed of the made-up readings (default 1)"));
    c.entry(QStringLiteral("Options"), QStringLiteral("--end YYYY-MM-DD"), QStringLiteral("last day of the history (default today)"));
    c.entry(QStringLiteral("Options"), QStringLiteral("--manufacturer FILE"),
            QStringLiteral("manufacturer data to copy (default: the installed one)"));
    c.entry(QStringLiteral("Options of utility"), QStringLiteral("--sensors N"),
            QStringLiteral("registered sensors (default 10000)"));
    c.entry(QStringLiteral("Options of utility"), QStringLiteral("--years N"),
            QStringLiteral("years of monthly readings (default 20)"));
    c.entry(QStringLiteral("Options of utility"), QStringLiteral("--surges N"), QStringLiteral("surges (default 1000000)"));
    c.entry(QStringLiteral("Options of utility"), QStringLiteral("--grown"),
            QStringLiteral("grow the tables campaign by campaign with their indexes in place, as a field PC's do"));
    c.note(QStringLiteral("utility writes DIR/lcmdata and DIR/manufacturerdb at the scale of a whole utility, for "
                          "measuring the program."));
    c.note(QStringLiteral("The content depends only on the seed and the end day. varnek --demo makes and uses such "
                          "a directory in the user's data directory."));
    return c;
}

// Prints the problem with the usage and returns the usage exit status.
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
    // Help and version are recognised anywhere on the line and win over everything else, so "make
    // DIR --help" only prints help.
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
    const QString command = args.takeFirst();
    // An unknown first word that starts with '-' is reported as an option, anything else as a
    // command.
    if (command != QStringLiteral("make") && command != QStringLiteral("utility"))
        return usageError(err, (command.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option ")
                                                                       : QStringLiteral("unknown command ")) +
                                   command);
    const bool utility = command == QStringLiteral("utility");
    // DIR must come right after the command and must not look like an option.
    if (args.isEmpty() || args.front().startsWith(QLatin1Char('-')))
        return usageError(err, command + QStringLiteral(" needs DIR"));
    const QString dir = args.takeFirst();
    // Holds only the utility settings; seed, end, manufacturer file and password are copied from
    // options just before makeUtility.
    demo::UtilityOptions big;

    const DataPaths paths = DataPaths::forRunningProgram();
    demo::DemoOptions options;
    // Without --end the history ends today, so the content then depends on the day of the run.
    options.end = QDate::currentDate();
    options.manufacturerFile = paths.manufacturerFile();
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        // --grown takes no value and is accepted only for utility; for make it falls through to
        // "unknown option".
        if (utility && option == QStringLiteral("--grown")) {
            big.grown = true;
            continue;
        }
        const bool utilityOption = option == QStringLiteral("--sensors") || option == QStringLiteral("--years") ||
                                   option == QStringLiteral("--surges");
        // The utility options count as unknown under make.
        if (option != QStringLiteral("--seed") && option != QStringLiteral("--end") &&
            option != QStringLiteral("--manufacturer") && !(utility && utilityOption))
            return usageError(err, (option.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option ")
                                                                          : QStringLiteral("unexpected argument ")) +
                                       option);
        // Each remaining accepted option takes exactly one value.
        if (args.isEmpty()) return usageError(err, option + QStringLiteral(" needs a value"));
        const QString value = args.takeFirst();
        bool ok = true;
        // Sensors and years must be positive, surges may be 0, and the end must be an ISO date;
        // the seed only needs to parse as an unsigned 64-bit number.
        if (option == QStringLiteral("--seed"))
            options.seed = value.toULongLong(&ok);
        else if (option == QStringLiteral("--end"))
            ok = (options.end = QDate::fromString(value, Qt::ISODate)).isValid();
        else if (option == QStringLiteral("--manufacturer"))
            options.manufacturerFile = value;
        else if (option == QStringLiteral("--sensors"))
            ok = (big.sensors = value.toInt(&ok)) > 0 && ok;
        else if (option == QStringLiteral("--years"))
            ok = (big.years = value.toInt(&ok)) > 0 && ok;
        else if (option == QStringLiteral("--surges"))
            ok = (big.surges = value.toInt(&ok)) >= 0 && ok;
        else
            ok = false;
        // The first bad value ends the run with a usage error.
        if (!ok) return usageError(err, QStringLiteral("bad value for %1: %2").arg(option, value));
    }
    // Both commands read the manufacturer password from the user's settings.
    const auto settings = ProgramSettings::forUser(paths.defaultSettingsFile);
    options.password = settings->value(ProgramSettings::kManufacturerPassword).toString();

    try {
        if (utility) {
            big.seed = options.seed;
            big.end = options.end;
            big.manufacturerFile = options.manufacturerFile;
            big.password = options.password;
            const demo::UtilitySummary u = demo::makeUtility(dir, big);
            out << "utility database in " << dir << ": " << u.stations << " stations, " << u.sensors << " sensors, "
                << u.readings << " resistive and as many total readings, " << u.surges << " surges\n";
            return 0;
        }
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
