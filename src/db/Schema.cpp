/*
 * Holds the fixed description of each of the eight tables: its file, SQL name, attach schema,
 * column definition text and index statements. It also parses a table's column definition text
 * into field names and declared types. tableInfo indexes the array by the Table enum's value, so
 * the entries must stay in the enum's order. fieldNames and columnDefinitions both come from that
 * one text, so they always agree on the field order.
 */
#include "db/Schema.h"

#include <QRegularExpression>

namespace varnek::db {

namespace {

// arrester.DB: STATION, POS and PHASE are fields 1, 2 and 3 because the mailed report reads
// them by position. The measurement tables keep the order in which the grids show them.
const std::array<TableInfo, 8> kTables = {{
    {Table::Arrester, "arrester.DB", "ARRESTER", "main",
     "ID INTEGER PRIMARY KEY CHECK (ID BETWEEN 0 AND 99999999), "
     "STATION TEXT, POS TEXT, PHASE TEXT, STAPOSPHA TEXT, TYPE TEXT, "
     "MODE INTEGER, FREQUENCY INTEGER, SYSVOLTAGE REAL, RATVOLTAGE REAL, OPVOLTAGE REAL, "
     "A_ID TEXT, UPDATED TEXT, MODEMNO TEXT",
     "CREATE INDEX IF NOT EXISTS {s}.ARRESTER_SPP ON ARRESTER (STATION, POS, PHASE)"},
    {Table::LCData, "LCData.DB", "LCDATA", "lcdata",
     "Arrester INTEGER, MyDate TEXT, Temp INTEGER, Voltage INTEGER, ResCurrent REAL, "
     "StdCond REAL, Recommended REAL, Note TEXT CHECK (Note IS NULL OR length(Note) <= 20), "
     "Measurements BLOB",
     // Covers every field but the blob, so a history or the fleet evaluation reads the index alone
     // and not the table pages, where each reading lies beside its waveforms. It replaces the
     // (Arrester, MyDate) index of older files.
     "CREATE INDEX IF NOT EXISTS {s}.LCDATA_HISTORY ON LCDATA "
     "(Arrester, MyDate, StdCond, Recommended, ResCurrent, Temp, Voltage, Note); "
     "DROP INDEX IF EXISTS {s}.LCDATA_AD",
     "CREATE INDEX IF NOT EXISTS {s}.LCDATA_AD ON LCDATA (Arrester, MyDate)"},
    {Table::LCDataTemp, "LCDataTemp.DB", "LCDATATEMP", "lcdatatemp",
     "Arrester INTEGER, MyDate TEXT, Temp INTEGER, Voltage INTEGER, ResCurrent REAL, "
     "StdCond REAL, Recommended REAL, Measurements BLOB, TempID INTEGER",
     ""},
    {Table::TotalLeakage, "TotalLeakage.DB", "TOTALLEAKAGE", "totalleakage",
     "Arrester INTEGER, MyDate TEXT, Temp INTEGER, TotCurrent REAL, "
     "Note TEXT CHECK (Note IS NULL OR length(Note) <= 20)",
     "CREATE INDEX IF NOT EXISTS {s}.TOTALLEAKAGE_HISTORY ON TOTALLEAKAGE "
     "(Arrester, MyDate, TotCurrent, Temp, Note); "
     "DROP INDEX IF EXISTS {s}.TOTALLEAKAGE_AD",
     "CREATE INDEX IF NOT EXISTS {s}.TOTALLEAKAGE_AD ON TOTALLEAKAGE (Arrester, MyDate)"},
    {Table::TotalLeakageTemp, "TotalLeakageTemp.DB", "TOTALLEAKAGETEMP", "totalleakagetemp",
     "Arrester INTEGER, MyDate TEXT, Temp INTEGER, Voltage INTEGER, TotCurrent REAL, "
     "TempID INTEGER",
     ""},
    {Table::Surge2, "surge2.DB", "SURGE2", "surge2",
     "Arrester INTEGER, MyDate TEXT, Ampere INTEGER, SeqNr INTEGER",
     "CREATE INDEX IF NOT EXISTS {s}.SURGE2_HISTORY ON SURGE2 (Arrester, MyDate, Ampere, SeqNr); "
     "DROP INDEX IF EXISTS {s}.SURGE2_AD",
     "CREATE INDEX IF NOT EXISTS {s}.SURGE2_AD ON SURGE2 (Arrester, MyDate)"},
    {Table::Surge2Temp, "surge2Temp.DB", "SURGE2TEMP", "surge2temp",
     "Arrester INTEGER, MyDate TEXT, Ampere INTEGER, SeqNr INTEGER, SeqNrInternal INTEGER, "
     "ReceiveNo INTEGER",
     ""},
    {Table::Surge2Last, "surge2last.DB", "SURGE2LAST", "surge2last",
     "Arrester INTEGER, MyDate TEXT, SeqNr INTEGER",
     "CREATE INDEX IF NOT EXISTS {s}.SURGE2LAST_A ON SURGE2LAST (Arrester)"},
}};

}  // namespace

const std::array<TableInfo, 8>& allTables() { return kTables; }

// Indexed by the enum's numeric value, without a range check.
const TableInfo& tableInfo(Table table) { return kTables[static_cast<std::size_t>(table)]; }

// Splits the definition text at commas outside parentheses. For example, "ID INTEGER PRIMARY KEY
// CHECK (ID BETWEEN 0 AND 99999999), STATION TEXT" gives ID as Integer, then STATION as Text.
std::vector<ColumnDefinition> columnDefinitions(Table table) {
    std::vector<ColumnDefinition> out;
    const QString columns = QString::fromLatin1(tableInfo(table).columns);
    // Each definition starts with its name, then its type; CHECK clauses hold commas only inside
    // parentheses.
    int depth = 0;
    QString current;
    const auto take = [&] {
        // simplified() drops the space left after each comma and collapses runs of whitespace, so
        // splitting on single spaces finds the name and the type word.
        const QString definition = current.simplified();
        current.clear();
        // Skips an empty piece, so an empty column text yields an empty list.
        if (definition.isEmpty()) return;
        // A definition without a type word gives an empty type, which falls through to Text.
        const QString type = definition.section(QLatin1Char(' '), 1, 1).toUpper();
        out.push_back({definition.section(QLatin1Char(' '), 0, 0), type == QStringLiteral("INTEGER") ? ColumnType::Integer
                                                                   : type == QStringLiteral("REAL")  ? ColumnType::Real
                                                                   : type == QStringLiteral("BLOB")  ? ColumnType::Blob
                                                                                                     : ColumnType::Text});
    };
    // Parentheses are kept in the definition text, and nested ones such as length(Note) raise the
    // depth to two and back. Only commas at depth zero are dropped, as separators.
    for (QChar c : columns) {
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        if (c == QLatin1Char(',') && depth == 0) take();
        else current += c;
    }
    // The last definition has no comma after it.
    take();
    return out;
}

QStringList fieldNames(Table table) {
    QStringList names;
    // Names only, in the same order as the definitions.
    for (const ColumnDefinition& c : columnDefinitions(table)) names << c.name;
    return names;
}

}  // namespace varnek::db
