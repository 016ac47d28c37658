#pragma once

#include "db/FleetQueries.h"

namespace varnek::db {

class PgConnection;

// The reads of the fleet evaluation on a fleet server's tables: the same rows as the local
// queries give on the same data (time stamps compare as text there too).
class ServerFleetQueries : public FleetReads {
public:
    explicit ServerFleetQueries(PgConnection& server) : server_(server) {}
    void sensors(const QString& station, const std::function<void(const Sensor&)>& each) const override;
    void resistiveTrendWindows(const QString& station, const QString& until, int trendYears,
                               const std::function<void(const ResistiveRow&)>& each) const override;
    void totalEnds(const QString& station, const QString& until,
                   const std::function<void(const TotalEnds&)>& each) const override;
    void surgeCounts(const QString& station, const QString& from, const QString& until, int highAmpere,
                     const std::function<void(const SurgeCount&)>& each) const override;

private:
    PgConnection& server_;
};

}  // namespace varnek::db
