#pragma once

#include "db/FleetQueries.h"
#include "db/PgConnection.h"

#include <functional>
#include <future>
#include <memory>

namespace varnek::db {

// The reads of the fleet evaluation on a fleet server's tables: the same rows as the local
// queries give on the same data (time stamps compare as text there too).
//
// All reads see one snapshot of the server, held from construction to destruction, so a sync
// landing meanwhile cannot give readings of a sensor the list of sensors did not have. With
// `another`, a second connection is opened that reads the total readings in the same snapshot
// while the first reads the resistive ones: the two largest reads take the time of the larger.
class ServerFleetQueries : public FleetReads {
public:
    using Connector = std::function<std::unique_ptr<PgConnection>()>;
    explicit ServerFleetQueries(PgConnection& server, Connector another = {});
    ~ServerFleetQueries() override;
    ServerFleetQueries(const ServerFleetQueries&) = delete;
    ServerFleetQueries& operator=(const ServerFleetQueries&) = delete;

    void sensors(const QString& station, const std::function<void(const Sensor&)>& each) const override;
    void resistiveTrendWindows(const QString& station, const QString& until, int trendYears,
                               const std::function<void(const ResistiveRow&)>& each) const override;
    void totalEnds(const QString& station, const QString& until,
                   const std::function<void(const TotalEnds&)>& each) const override;
    void surgeCounts(const QString& station, const QString& from, const QString& until, int highAmpere,
                     const std::function<void(const SurgeCount&)>& each) const override;

private:
    PgResult readTotals(PgConnection& connection, const QString& station, const QString& until) const;

    PgConnection& server_;
    Connector another_;
    QString snapshot_;
    // The total readings being read on the second connection, for this station and day.
    mutable std::future<PgResult> totals_;
    mutable QString totalsStation_, totalsUntil_;
};

}  // namespace varnek::db
