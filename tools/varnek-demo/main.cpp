// varnek-demo make DIR [--seed N] [--end YYYY-MM-DD] [--manufacturer FILE]
// varnek-demo utility DIR [--sensors N] [--years N] [--surges N] [--seed N] [--end YYYY-MM-DD]
//
// utility: a database at the scale of a whole utility (UtilityScale.h), for the benchmarks.
//
// Makes a data directory for trying the program without hardware: DIR/lcmdata (a registered
// installation with two years of readings and surges), DIR/manufacturerdb (a copy of the sealed
// manufacturer data) and DIR/sim-state.json (the transceiver simulator's setup list). Start the
// program with --data-dir DIR, or run ./run.sh --demo, which does all of it.

#include "DemoError.h"
#include "DemoGenerator.h"
#include "UtilityScale.h"

#include "app/DataPaths.h"
#include "app/ProgramSettings.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace varnek;

namespace {

constexpr int kUsage = 2;

int usage(QTextStream& err) {
    err << "usage: varnek-demo make DIR [--seed N] [--end YYYY-MM-DD] [--manufacturer FILE]\n"
           "       varnek-demo utility DIR [--sensors N] [--years N] [--surges N] [--seed N] [--end YYYY-MM-DD]\n\n"
           "make writes DIR/lcmdata, DIR/manufacturerdb and DIR/sim-state.json. The content depends only\n"
           "on the seed (default 1) and the end day (default today).\n"
           "utility writes DIR/lcmdata and DIR/manufacturerdb at the scale of a utility (default 10000\n"
           "sensors, a reading each month for 20 years, 1000000 surges), for measuring the program.\n";
    return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2) return usage(err);
    const QString verb = args.takeFirst();
    if (verb != QStringLiteral("make") && verb != QStringLiteral("utility")) return usage(err);
    const bool utility = verb == QStringLiteral("utility");
    const QString dir = args.takeFirst();
    demo::UtilityOptions big;

    const DataPaths paths = DataPaths::forRunningProgram();
    demo::DemoOptions options;
    options.end = QDate::currentDate();
    options.manufacturerFile = paths.manufacturerFile();
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (args.isEmpty()) return usage(err);
        const QString value = args.takeFirst();
        bool ok = true;
        if (option == QStringLiteral("--seed"))
            options.seed = value.toULongLong(&ok);
        else if (option == QStringLiteral("--end"))
            ok = (options.end = QDate::fromString(value, Qt::ISODate)).isValid();
        else if (option == QStringLiteral("--manufacturer"))
            options.manufacturerFile = value;
        else if (utility && option == QStringLiteral("--sensors"))
            ok = (big.sensors = value.toInt(&ok)) > 0 && ok;
        else if (utility && option == QStringLiteral("--years"))
            ok = (big.years = value.toInt(&ok)) > 0 && ok;
        else if (utility && option == QStringLiteral("--surges"))
            ok = (big.surges = value.toInt(&ok)) >= 0 && ok;
        else
            ok = false;
        if (!ok) {
            err << "varnek-demo: bad option " << option << ' ' << value << '\n';
            return usage(err);
        }
    }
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
        err << "varnek-demo: " << e.text() << '\n';
    } catch (const db::DbError& e) {
        err << "varnek-demo: " << e.text() << '\n';
    }
    return 1;
}
