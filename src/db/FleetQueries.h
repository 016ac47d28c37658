#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace varnek::db {

class Database;

// The set-wide reads of the fleet evaluation: every chosen sensor's readings and surges shown
// (later than its UPDATED), each in one query along the history indexes. A null `station` chooses
// every sensor. Time bounds are stored time stamps ("yyyy-MM-dd HH:mm:ss"); rows are handed to a
// callback as they come, since there may be hundreds of thousands.
class FleetReads {
public:
    virtual ~FleetReads() = default;
    struct Sensor {
        std::int64_t id = 0;
        QString station;
        QString pos;
        QString phase;
        QString staPosPha;
        QString type;
    };
    struct ResistiveRow {
        std::int64_t id = 0;
        QString myDate;
        double stdCond = 0;
        double recommended = 0;
    };
    struct TotalEnds {
        std::int64_t id = 0;
        double firstTotCurrent = 0;
        QString lastDate;
        double lastTotCurrent = 0;
    };
    struct SurgeCount {
        std::int64_t id = 0;
        int surges = 0;
        int high = 0;
    };

    virtual void sensors(const QString& station, const std::function<void(const Sensor&)>& each) const = 0;
    // Of each sensor with a resistive reading up to `until`: the readings from `trendYears` years
    // (and a day) before its last one up to that one, grouped by sensor, in no particular order.
    virtual void resistiveTrendWindows(const QString& station, const QString& until, int trendYears,
                                       const std::function<void(const ResistiveRow&)>& each) const = 0;
    // Of each sensor with a total reading up to `until`: its first and last one.
    virtual void totalEnds(const QString& station, const QString& until,
                           const std::function<void(const TotalEnds&)>& each) const = 0;
    // Of each sensor with surges from `from` to `until`: their count, and that of those of
    // `highAmpere` and above.
    virtual void surgeCounts(const QString& station, const QString& from, const QString& until, int highAmpere,
                             const std::function<void(const SurgeCount&)>& each) const = 0;
};

// The reads on the local tables.
class FleetQueries : public FleetReads {
public:
    explicit FleetQueries(const Database& db) : db_(db) {}
    void sensors(const QString& station, const std::function<void(const Sensor&)>& each) const override;
    void resistiveTrendWindows(const QString& station, const QString& until, int trendYears,
                               const std::function<void(const ResistiveRow&)>& each) const override;
    void totalEnds(const QString& station, const QString& until,
                   const std::function<void(const TotalEnds&)>& each) const override;
    void surgeCounts(const QString& station, const QString& from, const QString& until, int highAmpere,
                     const std::function<void(const SurgeCount&)>& each) const override;

private:
    const Database& db_;
};

}  // namespace varnek::db
