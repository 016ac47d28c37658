#include "Cli.h"
#include "TextTable.h"

#include "db/ArresterTable.h"
#include "db/Database.h"

namespace varnek::cli {

namespace {

QStringList fieldsOf(const db::ArresterRecord& r) {
    return {QString::number(r.id),
            r.station,
            r.pos,
            r.phase,
            r.staPosPha,
            r.type,
            QString::number(r.mode),
            QString::number(r.frequency),
            plainNumber(r.sysVoltage),
            plainNumber(r.ratVoltage),
            r.opVoltage ? plainNumber(*r.opVoltage) : QString(),
            r.aId,
            db::toDbText(r.updated),
            r.modemNo};
}

}  // namespace

int sensorsCommand(CommandEnv& env) {
    bool csv = false;
    for (const QString& a : env.args) {
        if (a == QStringLiteral("--csv")) {
            csv = true;
        } else {
            env.err << "varnek-cli: sensors: unexpected argument " << a << '\n';
            return kUsage;
        }
    }
    auto database = db::Database::open(env.paths.lcmdataDir);
    const auto sensors = db::ArresterTable(*database).all();
    TextTable table{db::fieldNames(db::Table::Arrester), {}};
    for (const auto& r : sensors) table.rows.push_back(fieldsOf(r));
    if (csv) {
        table.writeCsv(env.out);
        return kOk;
    }
    table.writeAligned(env.out);
    env.out << sensors.size() << " sensor(s)\n";
    return kOk;
}

}  // namespace varnek::cli
