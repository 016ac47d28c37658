#pragma once

#include "db/Database.h"
#include "db/Records.h"

#include <optional>
#include <vector>

namespace varnek::db {

// Registered sensors in `arrester.DB`.
class ArresterTable {
public:
    explicit ArresterTable(const Database& db) : db_(db) {}

    std::optional<ArresterRecord> findById(std::int64_t id) const;
    std::optional<ArresterRecord> findByStationPosPhase(const QString& station, const QString& pos,
                                                        const QString& phase) const;
    // All records in ascending ID.
    std::vector<ArresterRecord> all() const;

    // Appends a record; a used ID throws DbError "Key violation.".
    void insert(const ArresterRecord& record) const;
    // Replaces the record stored under `oldId` (which may differ from record.id).
    void update(std::int64_t oldId, const ArresterRecord& record) const;
    void remove(std::int64_t id) const;

    static ArresterRecord fromRow(const Statement& row);

private:
    const Database& db_;
};

}  // namespace varnek::db
