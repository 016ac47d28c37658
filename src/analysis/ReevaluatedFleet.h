#pragma once

#include "analysis/FleetRow.h"
#include "analysis/FleetSettings.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

namespace varnek::db {
class Database;
}

namespace varnek::analysis {

// The fleet judged twice: on the stored values, and on the values a re-evaluation would store,
// so the user sees before applying it what it does to the statuses ("2 sensors from "ok" to
// "replace"").
//
// The would-be values are kept compactly (32 bytes a reading), up to kLimit readings; beyond that
// the comparison is not made, so a dry run over millions of changed readings keeps its memory.
class ReevaluatedFleet {
public:
    static constexpr std::size_t kLimit = 2'000'000;

    // A reading's new StdCond and Recommended (MyDate as stored). False once there were more than
    // kLimit: the comparison is then unavailable.
    bool add(std::int64_t serial, const QString& myDate, double stdCond, double recommended);
    bool available() const { return !overflow_; }
    std::size_t size() const { return values_.size(); }

    // How many sensors go from one status to another.
    struct Shift {
        FleetStatus from = FleetStatus::NoData;
        FleetStatus to = FleetStatus::NoData;
        int sensors = 0;
    };
    // The shifts, most urgent new status first; empty when no status changes (or unavailable).
    std::vector<Shift> compare(const db::Database& db, const QDate& asOf, const FleetSettings& settings);

    // "No sensor's fleet status would change." or "The fleet status of 3 sensors would change:
    // 2 from "ok" to "replace", 1 from "watch" to "ok"."
    static QString describe(const std::vector<Shift>& shifts);

    struct Value {
        std::int64_t serial = 0;
        std::int64_t stamp = 0;  // MyDate's digits as a number, yyyyMMddHHmmss
        double stdCond = 0;
        double recommended = 0;
    };

private:
    std::vector<Value> values_;
    bool sorted_ = true;
    bool overflow_ = false;
};

}  // namespace varnek::analysis
