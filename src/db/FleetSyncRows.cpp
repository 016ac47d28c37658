/*
 * Converts rows between SyncRow and the forms a sync meets them in: a local SQLite statement, the
 * server's text results and a binary COPY tuple, and back out to a COPY writer or a bound
 * statement. Every reader turns each field into one QVariant kind chosen by the table's ColumnType
 * from types(), so the same record read on either side compares equal with ==. describe and
 * difference turn two unequal rows into the text of a conflict line.
 */
#include "db/FleetSyncRows.h"

#include "db/PgConnection.h"
#include "db/Statement.h"

#include <stdexcept>

namespace varnek::db {

namespace SyncRows {

// The column kinds in the order columnDefinitions gives them, which is the field order every
// function below relies on.
std::vector<ColumnType> types(Table table) {
    std::vector<ColumnType> out;
    for (const ColumnDefinition& c : columnDefinitions(table)) out.push_back(c.type);
    return out;
}

SyncRow fromLocal(const Statement& s, const std::vector<ColumnType>& types, int first) {
    SyncRow row;
    row.reserve(int(types.size()));
    for (std::size_t i = 0; i < types.size(); ++i) {
        const int c = first + int(i);
        // Null is checked before the kind, so a null field stays an invalid QVariant whatever its
        // declared type.
        if (s.isNull(c)) {
            row << QVariant();
            continue;
        }
        switch (types[i]) {
        // Integers are stored as qlonglong rather than int so they compare equal to those read by
        // fromText and fromCopy.
        case ColumnType::Integer: row << QVariant::fromValue<qlonglong>(s.integer(c)); break;
        case ColumnType::Real: row << s.real(c); break;
        case ColumnType::Text: row << s.text(c); break;
        case ColumnType::Blob: row << s.blob(c); break;
        }
    }
    return row;
}

SyncRow fromText(const PgResult& r, int rowIndex, const std::vector<ColumnType>& types, int first) {
    SyncRow row;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const int c = first + int(i);
        if (r.isNull(rowIndex, c)) {
            row << QVariant();
            continue;
        }
        const QString text = r.text(rowIndex, c);
        switch (types[i]) {
        case ColumnType::Integer: row << QVariant::fromValue<qlonglong>(text.toLongLong()); break;
        // The server writes the shortest text that reads back as the same number.
        case ColumnType::Real: row << text.toDouble(); break;
        case ColumnType::Text: row << text; break;
        // PostgreSQL's hex bytea output starts with the two characters \x; mid(2) drops them
        // before decoding the hex digits.
        case ColumnType::Blob: row << QByteArray::fromHex(text.mid(2).toLatin1()); break;
        }
    }
    return row;
}

SyncRow fromCopy(const std::vector<PgField>& fields, const std::vector<ColumnType>& types) {
    // A server table with more or fewer columns than the local definition is refused rather than
    // read field by field out of line.
    if (fields.size() != types.size()) throw std::runtime_error("a row of the server has other fields than this program's");
    SyncRow row;
    row.reserve(int(types.size()));
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (!fields[i]) {
            row << QVariant();
            continue;
        }
        const QByteArray& f = *fields[i];
        switch (types[i]) {
        case ColumnType::Integer: row << QVariant::fromValue<qlonglong>(PgCopyReader::int8(f)); break;
        case ColumnType::Real: row << PgCopyReader::float8(f); break;
        case ColumnType::Text: row << QString::fromUtf8(f); break;
        case ColumnType::Blob: row << f; break;
        }
    }
    return row;
}

void write(PgCopyWriter& out, const SyncRow& row, const std::vector<ColumnType>& types, const QString& extra) {
    // The extra field is written only when `extra` is a null QString; an empty but non-null string
    // still adds one text field.
    out.beginRow(int(types.size()) + (extra.isNull() ? 0 : 1));
    for (std::size_t i = 0; i < types.size(); ++i) {
        const QVariant& v = row[int(i)];
        if (v.isNull()) {
            out.addNull();
            continue;
        }
        switch (types[i]) {
        case ColumnType::Integer: out.addInt8(v.toLongLong()); break;
        case ColumnType::Real: out.addFloat8(v.toDouble()); break;
        case ColumnType::Text: out.addText(v.toString()); break;
        case ColumnType::Blob: out.addBytes(v.toByteArray()); break;
        }
    }
    if (!extra.isNull()) out.addText(extra);
}

void bind(Statement& s, const SyncRow& row, int firstIndex) {
    // The binding follows each value's QVariant kind, not the column type; any kind not listed is
    // bound as text.
    for (int i = 0; i < row.size(); ++i) {
        const QVariant& v = row[i];
        const int at = firstIndex + i;
        if (v.isNull()) s.bindNull(at);
        else if (v.typeId() == QMetaType::LongLong) s.bind(at, std::int64_t(v.toLongLong()));
        else if (v.typeId() == QMetaType::Double) s.bind(at, v.toDouble());
        else if (v.typeId() == QMetaType::QByteArray) s.bind(at, v.toByteArray());
        else s.bind(at, v.toString());
    }
}

QString describe(const QString& field, const QVariant& value) {
    if (value.isNull()) return field + QStringLiteral(" empty");
    if (value.typeId() == QMetaType::QByteArray) return QStringLiteral("other ") + field;
    // Seventeen significant digits print two different doubles differently, so a conflict line
    // never shows two equal-looking numbers.
    if (value.typeId() == QMetaType::Double) return field + QLatin1Char(' ') + QString::number(value.toDouble(), 'g', 17);
    return field + QLatin1Char(' ') + value.toString();
}

QString difference(Table table, const SyncRow& here, const SyncRow& server) {
    const QStringList names = fieldNames(table);
    QStringList mine, theirs, blocks;
    // Only fields present in the names and both rows are compared. With ResCurrent 12.5 here and
    // 12.6 on the server the result is "here ResCurrent 12.5; server ResCurrent 12.6".
    for (int i = 0; i < names.size() && i < here.size() && i < server.size(); ++i) {
        if (here[i] == server[i]) continue;
        // A field where either side is a byte block is only named in the "differ" part, never
        // printed.
        if (here[i].typeId() == QMetaType::QByteArray || server[i].typeId() == QMetaType::QByteArray) {
            blocks << names[i];
            continue;
        }
        mine << describe(names[i], here[i]);
        theirs << describe(names[i], server[i]);
    }
    QStringList parts;
    if (!mine.isEmpty())
        parts << QStringLiteral("here %1; server %2").arg(mine.join(QStringLiteral(", ")), theirs.join(QStringLiteral(", ")));
    if (!blocks.isEmpty()) parts << QStringLiteral("%1 differ").arg(blocks.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral("; "));
}

}  // namespace SyncRows

}  // namespace varnek::db
