/*
 * Implements the fleet command: it parses its options, reads the alarm thresholds from the user's
 * settings, evaluates the rows with evaluateFleet either over the fleet server's data or over the
 * local database, and prints them. The same thresholds drive both the evaluation and the
 * formatting of the cells and the CSV, so the output matches the judgement. A station filter that
 * matches nothing counts as failure.
 */
#include "Cli.h"
#include "TextTable.h"

#include "analysis/FleetColumns.h"
#include "analysis/FleetEvaluation.h"
#include "base/ProgramSettings.h"
#include "db/Database.h"
#include "db/FleetServerSchema.h"
#include "db/PgConnection.h"
#include "db/ServerFleetQueries.h"

namespace varnek::cli {

// fleet [--server CONNINFO] [--as-of YYYY-MM-DD] [--station NAME] [--csv]: every registered sensor
// judged as the fleet window judges it, most urgent first; with --server on the fleet server's data,
// for a machine without a copy of its own.
int fleetCommand(CommandEnv& env) {
    bool csv = false;
    // The default day comes from the PC's date through QDate::currentDate, not from env.clock, so
    // VARNEK_NOW does not change it.
    QDate asOf = QDate::currentDate();
    QString station;
    QStringList args = env.args;
    QString conninfo;
    // serverArgument removes "--server CONNINFO" from `args` and fills `conninfo`, so the loop
    // below never sees the option; a missing value makes it print the usage and return false.
    const bool onServer = args.contains(QStringLiteral("--server"));
    if (onServer && !serverArgument(env, "fleet", args, conninfo)) return kUsage;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QStringLiteral("--csv")) {
            csv = true;
        } else if (a == QStringLiteral("--as-of") && !args.isEmpty()) {
            const QString value = args.takeFirst();
            asOf = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            if (!asOf.isValid()) {
                env.err << "varnek-cli: fleet: --as-of wants a day YYYY-MM-DD, not " << value << '\n';
                return kUsage;
            }
        } else if (a == QStringLiteral("--station") && !args.isEmpty()) {
            station = args.takeFirst();
        } else {
            env.err << "varnek-cli: fleet: unexpected argument " << a << '\n';
            return kUsage;
        }
    }

    const auto settings = ProgramSettings::forUser(env.paths.defaultSettingsFile);
    const analysis::FleetSettings thresholds = analysis::FleetSettings::from(*settings);
    std::vector<analysis::FleetRow> rows;
    if (onServer) {
        try {
            const auto server = db::PgConnection::connect(conninfo);
            // The schema is checked before anything is read; the factory passed below lets the
            // queries open more connections with the same CONNINFO.
            db::FleetServerSchema::require(*server);
            const db::ServerFleetQueries reads(*server, [&conninfo] { return db::PgConnection::connect(conninfo); });
            rows = analysis::evaluateFleet(reads, asOf, thresholds, station);
        } catch (const db::ServerError& e) {
            env.err << "varnek-cli: fleet: " << e.text() << '\n';
            return kFailed;
        }
    } else {
        auto database = db::Database::open(env.paths.lcmdataDir);
        rows = analysis::evaluateFleet(*database, asOf, thresholds, station);
    }
    // Without --station an empty fleet is not an error, and the table is printed with no rows.
    if (!station.isEmpty() && rows.empty()) {
        env.err << "varnek-cli: fleet: no sensor at station " << station << '\n';
        return kFailed;
    }

    // CSV output has no summary line, so the file holds only the header and the rows.
    if (csv) {
        env.out << analysis::fleetCsv(rows, thresholds);
        return kOk;
    }
    TextTable table{analysis::fleetHeader(), {}};
    for (const auto& r : rows) table.rows.push_back(analysis::fleetCells(r, thresholds));
    table.writeAligned(env.out);
    env.out << analysis::fleetSummary(rows, asOf) << '\n';
    return kOk;
}

}  // namespace varnek::cli
