#pragma once

#include "db/Records.h"
#include "transceiver/SetupEntry.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace varnek::db {
class Database;
}

namespace varnek::setup {

// What the setup window reads from the measurement database: the registered stations,
// positions and phases that its boxes offer, the last downloaded surge of a sensor, and the
// rows of the printed list. Every value from outside is bound.
class SetupArresterQuery {
public:
    explicit SetupArresterQuery(const db::Database& db) : db_(db) {}

    QStringList stations() const;
    QStringList positions(const QString& station) const;
    // The arresters registered at this position of this station, one per phase.
    std::vector<SetupArrester> arrestersAt(const QString& station, const QString& pos) const;
    // The arrester with this serial number, as the setup list needs it.
    std::optional<SetupArrester> arrester(std::int64_t id) const;
    // Its surge2last.DB row, if it has one.
    std::optional<SetupLastSurge> lastSurge(std::int64_t id) const;
    const db::Database& database() const { return db_; }
    // One arrester.DB row per entry, in list order, doubles included; an entry whose arrester
    // is no longer registered has no row.
    std::vector<db::ArresterRecord> reportRows(const QStringList& entryTexts) const;

private:
    const db::Database& db_;
};

}  // namespace varnek::setup
