/*
 * Maps each local table that has a server mirror to its server table, key fields and label, and
 * derives the server's column names and PostgreSQL types from the local column definitions. kAll
 * is the single source; factTables() and fleetTable() both read from it.
 */
#include "db/FleetServerTables.h"

#include <stdexcept>

namespace varnek::db {

namespace {

const std::array<FleetTable, 5> kAll = {{
    {Table::LCData, "fleet.lcdata", "Arrester,MyDate", "resistive reading"},
    {Table::TotalLeakage, "fleet.totalleakage", "Arrester,MyDate", "total reading"},
    {Table::Surge2, "fleet.surge2", "Arrester,MyDate,SeqNr", "surge"},
    {Table::Arrester, "fleet.arrester", "ID", "sensor"},
    {Table::Surge2Last, "fleet.surge2last", "Arrester", "surge bookmark"},
}};

// Copies of the first three entries of kAll, in that order, so reordering kAll changes which
// tables count as facts.
const std::array<FleetTable, 3> kFacts = {{kAll[0], kAll[1], kAll[2]}};

}  // namespace

// Linear scan over the five mirrors; a table without one, such as a receive table, throws
// logic_error.
const FleetTable& fleetTable(Table local) {
    for (const FleetTable& t : kAll)
        if (t.local == local) return t;
    throw std::logic_error("table without a fleet server mirror");
}

const std::array<FleetTable, 3>& factTables() { return kFacts; }

namespace FleetColumns {

QStringList server(Table table) {
    QStringList out;
    for (const QString& name : fieldNames(table)) out << name.toLower();
    return out;
}

QStringList serverTypes(Table table) {
    QStringList out;
    for (const ColumnDefinition& c : columnDefinitions(table)) {
        switch (c.type) {
        // A local integer is up to 64 bits in SQLite, so bigint holds every value without loss.
        case ColumnType::Integer: out << QStringLiteral("bigint"); break;
        case ColumnType::Real: out << QStringLiteral("double precision"); break;
        case ColumnType::Blob: out << QStringLiteral("bytea"); break;
        case ColumnType::Text:
            // Time stamps compare as text, byte by byte, as they do locally.
            out << QStringLiteral("text COLLATE \"C\"");
            break;
        }
    }
    return out;
}

}  // namespace FleetColumns

}  // namespace varnek::db
