#include "Cli.h"
#include "TextTable.h"

#include "analysis/LeakageHistory.h"
#include "analysis/ReadingProvenance.h"
#include "base/ProgramSettings.h"
#include "db/DbError.h"
#include "db/ManufacturerData.h"
#include "db/ArresterTable.h"
#include "db/Database.h"

namespace varnek::cli {

namespace {

// The maker data in use, for telling current from superseded; none when they cannot be opened,
// and then no recorded version counts as current.
std::optional<db::MakerDataVersion> currentMakerData(const CommandEnv& env) {
    try {
        const auto settings = ProgramSettings::forUser(env.paths.defaultSettingsFile);
        return db::MakerDataVersion::of(*db::ManufacturerData::open(env.paths.manufacturerFile(), *settings));
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

}  // namespace

// history SERIAL [--resistive] [--provenance] [--csv]: the readings the analysis window shows for one sensor
// (after its UPDATED, oldest first), total leakage unless --resistive, the fields of the table in
// their order without the waveform blob; --provenance lists the resistive readings with a last
// column that says which maker data evaluated each.
int historyCommand(CommandEnv& env) {
    bool csv = false;
    bool resistive = false;
    bool provenance = false;
    QString serialText;
    for (const QString& a : env.args) {
        if (a == QStringLiteral("--csv")) {
            csv = true;
        } else if (a == QStringLiteral("--resistive")) {
            resistive = true;
        } else if (a == QStringLiteral("--provenance")) {
            // Only resistive readings are evaluated with maker data.
            provenance = true;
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
    // Which maker data evaluated a reading belongs to resistive readings only.
    std::optional<analysis::ReadingProvenance> sources;
    if (provenance) {
        table.header << QStringLiteral("MakerData");
        sources.emplace(*database, currentMakerData(env));
        sources->loadSensor(serial, sensor->type);
    }
    if (resistive) {
        for (const auto& r : analysis::loadResistiveHistory(*database, serial, sensor->updated)) {
            rows.push_back({QString::number(r.arrester), r.myDate, QString::number(r.temp), QString::number(r.voltage),
                            plainNumber(r.resCurrent), plainNumber(r.stdCond), plainNumber(r.recommended), r.note});
            if (sources) rows.back() << sources->text(r.myDate);
        }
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
