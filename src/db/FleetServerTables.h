#pragma once

#include "db/Schema.h"

#include <QString>
#include <QStringList>

#include <array>

namespace varnek::db {

// The tables a fleet server holds, each the mirror of a local table of the same fields (names
// in lower case) with two more: `origin`, the PC that brought the row (for the record only), and
// `txid`, the server transaction that last wrote it, by which a PC finds what it has not pulled.
// The temporary receive tables have no mirror: they never travel.
struct FleetTable {
    Table local;
    const char* server;  // "fleet.lcdata"
    const char* key;     // the fields that identify a row, as the local table names them
    const char* what;    // "resistive reading", in conflict lines
};

const FleetTable& fleetTable(Table local);
// Readings and surges: the facts, pushed once, never changed.
const std::array<FleetTable, 3>& factTables();

namespace FleetColumns {
// The same in lower case, for the server.
QStringList server(Table table);
// The server's column type of each field.
QStringList serverTypes(Table table);
}  // namespace FleetColumns

}  // namespace varnek::db
