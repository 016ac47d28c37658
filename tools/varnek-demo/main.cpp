// varnek-demo make DIR [--seed N] [--end YYYY-MM-DD] [--manufacturer FILE]
//
// Makes a data directory for trying the program without hardware: DIR/lcmdata (a registered
// installation with two years of readings and surges), DIR/manufacturerdb (a copy of the sealed
// manufacturer data) and DIR/sim-state.json (the transceiver simulator's setup list). Start the
// program with --data-dir DIR, or run ./run.sh --demo, which does all of it.

#include "DemoError.h"
#include "DemoGenerator.h"

#include "app/DataPaths.h"
#include "app/ProgramSettings.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace varnek;

namespace {

constexpr int kUsage = 2;

int usage(QTextStream& err) {
    err << "usage: varnek-demo make DIR [--seed N] [--end YYYY-MM-DD] [--manufacturer FILE]\n\n"
           "Writes DIR/lcmdata, DIR/manufacturerdb and DIR/sim-state.json. The content depends only\n"
           "on the seed (default 1) and the end day (default today).\n";
    return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2 || args.takeFirst() != QStringLiteral("make")) return usage(err);
    const QString dir = args.takeFirst();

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
