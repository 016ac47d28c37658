#pragma once

#include "db/Records.h"

#include <QDateTime>

#include <cstdint>
#include <vector>

namespace varnek::db {
class Database;
}

namespace varnek::analysis {

// The surges a sensor counted strictly after `updated` (the arrester record's UPDATED): oldest
// first, and at equal times the larger amplitude class first.
std::vector<db::SurgeRecord> loadSurgeHistory(const db::Database& db, std::int64_t arrester, const QDateTime& updated);

}  // namespace varnek::analysis
