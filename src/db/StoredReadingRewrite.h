#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace varnek::db {

class Database;

// A saved resistive reading with what its evaluation used and gave.
struct StoredResistive {
    std::int64_t rowid = 0;
    std::int64_t arrester = 0;
    QString myDate;  // as stored
    int temp = 0;
    int voltage = 0;
    double resCurrent = 0;
    double stdCond = 0;
    double recommended = 0;
    QByteArray measurements;
    std::optional<std::int64_t> version;  // the maker data version recorded for it
};

// Walks LCDATA in row order, a slice at a time, so a pass over millions of readings holds one
// slice in memory; and writes new values back by row number. The statements are prepared once.
class StoredReadingRewrite {
public:
    explicit StoredReadingRewrite(const Database& db);
    ~StoredReadingRewrite();
    StoredReadingRewrite(const StoredReadingRewrite&) = delete;
    StoredReadingRewrite& operator=(const StoredReadingRewrite&) = delete;

    // The highest row number, 0 for an empty table.
    std::int64_t lastRow() const;
    // Up to `limit` readings after row `after`, in row order.
    std::vector<StoredResistive> slice(std::int64_t after, int limit);
    void setValues(std::int64_t rowid, double resCurrent, double stdCond, double recommended);
    void setVersion(std::int64_t arrester, const QString& myDate, std::int64_t version);

private:
    struct Statements;
    const Database& db_;
    Statements* s_;
};

}  // namespace varnek::db
