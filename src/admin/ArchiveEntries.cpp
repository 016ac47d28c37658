/*
 * Holds the fixed list of archive entries and the names derived from it, and tests entry names
 * read from an archive before any of them is used.
 */
#include "admin/ArchiveEntries.h"

namespace varnek::admin {

using db::Table;

const std::array<ArchiveEntry, 8>& archiveEntries() {
    // Built once on first call; its order is the archive's entry order, and entryName() searches
    // it front to back.
    static const std::array<ArchiveEntry, 8> entries = {{
        {"lcdata.DB", Table::LCData},
        {"surge2.DB", Table::Surge2},
        {"surge2last.DB", Table::Surge2Last},
        {"arrester.DB", Table::Arrester},
        {"TotalLeakage.DB", Table::TotalLeakage},
        {"lcdata.MB", std::nullopt},
        {"arrester.PX", std::nullopt},
        {"arrester.VAL", std::nullopt},
    }};
    return entries;
}

const std::array<Table, 5>& archivedTables() {
    static const std::array<Table, 5> tables = {Table::LCData, Table::Surge2, Table::Surge2Last,
                                                Table::Arrester, Table::TotalLeakage};
    return tables;
}

QString entryName(Table table) {
    for (const ArchiveEntry& e : archiveEntries())
        if (e.table == table) return QString::fromLatin1(e.name);
    // Reached only for a table that none of the eight entries holds; that table keeps its local
    // file name.
    return QString::fromLatin1(db::tableInfo(table).fileName);
}

db::MergeEntryNames mergeEntryNames() {
    return {entryName(Table::Surge2), entryName(Table::LCData), entryName(Table::TotalLeakage)};
}

bool isSafeEntryName(const QString& name) {
    // Each of these names a directory or nothing, not a file.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return false;
    for (const QChar c : name) {
        // "/" and "\" are directory parts, ":" a drive or a stream name on some systems.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) return false;
        // Control characters and DEL are refused as well, so a name with a line break in it fails.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    }
    return true;
}

}  // namespace varnek::admin
