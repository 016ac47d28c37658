#include "db/HistoryLayout.h"

#include "db/Database.h"

namespace varnek::db {

namespace HistoryLayout {

namespace {

// The sample: enough pages to see the pattern, few enough to read in a moment even cold.
constexpr int kSampleLeaves = 2000;
// Below this many leaf pages (2 MB) the index is read in a moment however it lies.
constexpr int kLeavesThatMatter = 500;
// A leaf this few pages after the one before it is read with it by the system's read-ahead. A
// table and its index filled together in key order alternate their pages, which reads as well.
constexpr std::int64_t kNearPages = 32;
// A compacted index, or one filled in key order, has nearly all its leaves near the one before
// (1.00 on a utility's database); one grown campaign by campaign nearly none (0.01).
constexpr double kScatteredBelow = 0.5;

}  // namespace

std::optional<double> inOrderShare(const Database& db, Table table) {
    const TableInfo& info = tableInfo(table);
    // The engine's page statistics walk the named b-tree in key order; only its leaves count.
    Statement s = db.prepare(QStringLiteral("SELECT pageno FROM dbstat(?1) WHERE name = ?2 AND pagetype = 'leaf' LIMIT %1")
                                 .arg(kSampleLeaves));
    s.bind(1, QString::fromLatin1(info.schemaName)).bind(2, QString::fromLatin1(info.sqlName) + QStringLiteral("_HISTORY"));
    int leaves = 0, following = 0;
    std::int64_t previous = -1;
    while (s.step()) {
        const std::int64_t page = s.integer(0);
        if (previous >= 0 && page > previous && page - previous <= kNearPages) ++following;
        previous = page;
        ++leaves;
    }
    if (leaves < kLeavesThatMatter) return std::nullopt;
    return double(following) / double(leaves - 1);
}

bool scattered(const Database& db) {
    for (Table t : {Table::LCData, Table::TotalLeakage}) {
        const auto share = inOrderShare(db, t);
        if (share && *share < kScatteredBelow) return true;
    }
    return false;
}

}  // namespace HistoryLayout

}  // namespace varnek::db
