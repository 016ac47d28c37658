#include "Cli.h"
#include "TextTable.h"

#include "analysis/LeakageHistory.h"
#include "db/ArresterTable.h"
#include "db/Database.h"

namespace varnek::cli {

// history SERIAL [--resistive] [--csv]: the readings the analysis window shows for one sensor
// (after its UPDATED, oldest first), total leakage unless --resistive, the fields of the table in
// their order without the waveform blob.
int historyCommand(CommandEnv& env) {
    bool csv = false;
    bool resistive = false;
    QString serialText;
    for (const QString& a : env.args) {
        if (a == QStringLiteral("--csv")) {
            csv = true;
        } else if (a == QStringLiteral("--resistive")) {
            resistive = true;
        } else if (serialText.isEmpty() && !a.startsWith(QStringLiteral("--"))) {
            serialText = a;
        } else {
            env.err << "varnek-cli: history: unexpected argument " << a << '\n';
            return kUsage;
        }
    }
    bool ok = false;
    const qint64 serial = serialText.toLongLong(&ok);
    if (!ok || serial <= 0) {
        env.err << "varnek-cli: history: give the sensor serial number\n";
        return kUsage;
    }

    auto database = db::Database::open(env.paths.lcmdataDir);
    const auto sensor = db::ArresterTable(*database).findById(serial);
    if (!sensor) {
        env.err << "varnek-cli: history: no sensor " << serial << '\n';
        return kFailed;
    }

    TextTable table{resistive ? analysis::resistiveListingFields() : analysis::totalListingFields(), {}};
    auto& rows = table.rows;
    if (resistive) {
        for (const auto& r : analysis::loadResistiveHistory(*database, serial, sensor->updated))
            rows.push_back({QString::number(r.arrester), r.myDate, QString::number(r.temp), QString::number(r.voltage),
                            plainNumber(r.resCurrent), plainNumber(r.stdCond), plainNumber(r.recommended), r.note});
    } else {
        for (const auto& r : analysis::loadTotalHistory(*database, serial, sensor->updated))
            rows.push_back({QString::number(r.arrester), r.myDate, QString::number(r.temp), plainNumber(r.totCurrent),
                            r.note});
    }

    if (csv) {
        table.writeCsv(env.out);
        return kOk;
    }
    table.writeAligned(env.out);
    env.out << rows.size() << " reading(s) after " << db::toDbText(sensor->updated) << '\n';
    return kOk;
}

}  // namespace varnek::cli
