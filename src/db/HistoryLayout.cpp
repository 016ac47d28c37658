#include "db/HistoryLayout.h"

#include "db/Database.h"

namespace varnek::db {

namespace HistoryLayout {

namespace {

// The sample: enough pages to see the pattern, few enough to read in a moment even cold.
constexpr int kSampleLeaves = 2000;
// Below this many leaf pages (2 MB) the index is read in a moment however it lies.
constexpr int kLeavesThatMatter = 500;
// A compacted index has nearly all its leaves in a row (0.98 on a utility's database); one grown
// in place nearly none.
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
        if (page == previous + 1) ++following;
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
