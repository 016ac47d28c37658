#include "Cli.h"
#include "TextTable.h"

#include "db/ArresterTable.h"
#include "db/Database.h"

namespace varnek::cli {

namespace {

// The fields in their stored order, as stored: UPDATED is printed as its text, without turning it
// into a local date and time and back, which cost several time-zone look-ups per row.
QStringList fieldsOf(const db::ListedArrester& listed) {
    const db::ArresterRecord& r = listed.record;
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
            listed.updatedText,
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
    TextTable table{db::fieldNames(db::Table::Arrester), {}};
    for (const db::ListedArrester& listed : db::ArresterTable(*database).listing()) table.rows.push_back(fieldsOf(listed));
    if (csv) {
        table.writeCsv(env.out);
        return kOk;
    }
    table.writeAligned(env.out);
    env.out << table.rows.size() << " sensor(s)\n";
    return kOk;
}

}  // namespace varnek::cli
