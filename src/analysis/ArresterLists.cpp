/*
 * Answers each list by building an ArresterTable over the shared database and forwarding the call;
 * nothing is cached between calls.
 */
#include "analysis/ArresterLists.h"

#include "db/ArresterTable.h"

namespace varnek::analysis {

QStringList ArresterLists::stations() const { return db::ArresterTable(db_).stations(); }

QStringList ArresterLists::positions(const QString& station) const {
    return db::ArresterTable(db_).positions(station);
}

QStringList ArresterLists::phases(const QString& station, const QString& pos) const {
    return db::ArresterTable(db_).phases(station, pos);
}

}  // namespace varnek::analysis
