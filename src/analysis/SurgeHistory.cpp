/*
 * Reads one arrester's surge history through a Surges query on the given database, passing the
 * arrester id and the UPDATED bound on unchanged.
 */
#include "analysis/SurgeHistory.h"

#include "db/Surges.h"

namespace varnek::analysis {

std::vector<db::SurgeRecord> loadSurgeHistory(const db::Database& db, std::int64_t arrester, const QDateTime& updated) {
    return db::Surges(db).historyAfterUpdated(arrester, updated);
}

}  // namespace varnek::analysis
