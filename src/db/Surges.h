#pragma once

#include "db/Records.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace varnek::db {

class Database;

// A surge of the receive session waiting to be saved.
struct PendingSurge {
    QString myDate;  // as stored, so equal dates compare equal as text
    int ampere = 0;
    int seqNr = 0;
};

// A surge is the same surge when its sequence number and date (as stored) agree.
using SurgeKeys = std::set<std::pair<int, QString>>;

// The surges: SURGE2 (saved), SURGE2LAST (the first surge of each sensor's last download) and
// SURGE2TEMP (the current receive session's, under the receive number of their grid row).
class Surges {
public:
    explicit Surges(const Database& db) : db_(db) {}

    // The surges a sensor counted strictly after `after` (its UPDATED; an invalid time hides
    // nothing): oldest first, and at equal times the larger amplitude class first.
    std::vector<SurgeRecord> historyAfterUpdated(std::int64_t serial, const QDateTime& after) const;
    // The keys of every saved surge of the sensor.
    SurgeKeys savedKeys(std::int64_t serial) const;
    void add(std::int64_t serial, const PendingSurge& surge) const;
    void removeSensor(std::int64_t serial) const;

    // The sensor's SURGE2LAST row, if it has one (its date null when none is stored).
    std::optional<SurgeLastRecord> last(std::int64_t serial) const;
    // Makes `first` the sensor's last downloaded surge: its first SURGE2LAST row is changed, or
    // one is added.
    void rememberLast(std::int64_t serial, const PendingSurge& first) const;

    // The sensor's temporary surges of one receive row, last arrived first.
    std::vector<PendingSurge> pending(std::int64_t serial, int receiveNo) const;
    // Whether the receive row already holds the sensor's surge with that sequence number.
    bool hasTemporary(std::int64_t serial, int seqNr, int receiveNo) const;
    void addTemporary(const SurgeTempRecord& surge) const;

private:
    const Database& db_;
};

}  // namespace varnek::db
