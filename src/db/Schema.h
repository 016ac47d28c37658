#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace varnek::db {

// The tables of the measurement database. Each lives in its own file in `lcmdata`, named as
// the table's file, and holds one SQL table named as the program's SQL addresses it.
enum class Table {
    Arrester,
    LCData,
    LCDataTemp,
    TotalLeakage,
    TotalLeakageTemp,
    Surge2,
    Surge2Temp,
    Surge2Last,
};

struct TableInfo {
    Table table;
    const char* fileName;    // "LCData.DB"
    const char* sqlName;     // "LCDATA"
    const char* schemaName;  // schema the file is attached as
    const char* columns;     // column definitions, in the field order the program relies on
    const char* indexes;     // extra index statements ({s} = schema), may be empty
    // Indexes that files written by earlier versions hold and that opening replaces: a file with
    // them is still ours.
    const char* formerIndexes = "";
};

const std::array<TableInfo, 8>& allTables();
const TableInfo& tableInfo(Table table);
// The type a table's definition declares for a field (a type word other than INTEGER, REAL and
// BLOB stores text).
enum class ColumnType { Integer, Real, Text, Blob };
struct ColumnDefinition {
    QString name;
    ColumnType type;
};
// The fields of `table` in their stored order, as its definition declares them.
std::vector<ColumnDefinition> columnDefinitions(Table table);
// Field names in their stored order.
QStringList fieldNames(Table table);

}  // namespace varnek::db
