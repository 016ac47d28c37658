#include "Cli.h"
#include "TextTable.h"

#include "db/Database.h"

namespace varnek::cli {

namespace {

// The fields in their stored order, as stored: UPDATED is printed as its text, without turning it
// into a local date and time and back, which cost several time-zone look-ups per row.
const QString kListing = QStringLiteral(
    "SELECT ID, STATION, POS, PHASE, STAPOSPHA, TYPE, MODE, FREQUENCY, SYSVOLTAGE, RATVOLTAGE, "
    "OPVOLTAGE, A_ID, UPDATED, MODEMNO FROM ARRESTER ORDER BY ID");

// A row of kListing, the numbers as the tables hold them.
QStringList fieldsOf(const db::Statement& row) {
    auto real = [&row](int column) { return row.isNull(column) ? QString() : plainNumber(row.real(column)); };
    return {QString::number(row.integer(0)),
            row.text(1),
            row.text(2),
            row.text(3),
            row.text(4),
            row.text(5),
            QString::number(row.integer(6)),
            QString::number(row.integer(7)),
            plainNumber(row.real(8)),
            plainNumber(row.real(9)),
            real(10),
            row.text(11),
            row.text(12),
            row.text(13)};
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
    db::Statement rows = database->prepare(kListing);
    TextTable table{db::fieldNames(db::Table::Arrester), {}};
    while (rows.step()) table.rows.push_back(fieldsOf(rows));
    if (csv) {
        table.writeCsv(env.out);
        return kOk;
    }
    table.writeAligned(env.out);
    env.out << table.rows.size() << " sensor(s)\n";
    return kOk;
}

}  // namespace varnek::cli
