/*
 * Compares fleet statuses on the stored values with those a re-evaluation would store. add
 * collects the would-be values, possibly out of order, and notes whether they stayed ordered.
 * compare sorts them once by serial and then by stamp, and evaluates the fleet twice: directly and
 * through WouldBeReads. WouldBeReads swaps in the would-be StdCond and Recommended for matching
 * readings by binary search. The status pairs that differ are counted, and describe turns them
 * into one sentence. After an overflow the values are cleared and compare returns nothing.
 */
#include "analysis/ReevaluatedFleet.h"

#include "analysis/FleetEvaluation.h"
#include "db/FleetQueries.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace varnek::analysis {

namespace {

// Non-digits are skipped, so for example "12:34" gives 1234.
std::int64_t stampOf(const QString& myDate) {
    std::int64_t n = 0;
    for (const QChar c : myDate)
        if (c.isDigit()) n = n * 10 + (c.unicode() - u'0');
    return n;
}

// Orders by serial and then by stamp. Both the sort and lower_bound use this ordering, so they
// must agree.
bool earlier(const ReevaluatedFleet::Value& a, const ReevaluatedFleet::Value& b) {
    return a.serial != b.serial ? a.serial < b.serial : a.stamp < b.stamp;
}

// The local tables with the re-evaluated readings' values in place of the stored ones.
class WouldBeReads final : public db::FleetReads {
public:
    // Only a reference to the values is kept; compare builds this object as a temporary while
    // values_ lives on.
    WouldBeReads(const db::Database& db, const std::vector<ReevaluatedFleet::Value>& values) : stored_(db), values_(values) {}

    void sensors(const QString& station, const std::function<void(const Sensor&)>& each) const override {
        stored_.sensors(station, each);
    }
    void resistiveTrendWindows(const QString& station, const QString& until, int trendYears,
                               const std::function<void(const ResistiveRow&)>& each) const override {
        stored_.resistiveTrendWindows(station, until, trendYears, [&](const ResistiveRow& row) {
            // The key carries row.id as the serial. The binary search needs values_ sorted by
            // earlier, which compare ensures before building this object.
            const ReevaluatedFleet::Value key{row.id, stampOf(row.myDate), 0, 0};
            const auto found = std::lower_bound(values_.begin(), values_.end(), key, earlier);
            // A reading with no would-be value passes through unchanged.
            if (found == values_.end() || found->serial != key.serial || found->stamp != key.stamp) return each(row);
            ResistiveRow changed = row;
            // Only StdCond and Recommended are replaced; every other field is the stored one.
            changed.stdCond = found->stdCond;
            changed.recommended = found->recommended;
            each(changed);
        });
    }
    void totalEnds(const QString& station, const QString& until,
                   const std::function<void(const TotalEnds&)>& each) const override {
        stored_.totalEnds(station, until, each);
    }
    void surgeCounts(const QString& station, const QString& from, const QString& until, int highAmpere,
                     const std::function<void(const SurgeCount&)>& each) const override {
        stored_.surgeCounts(station, from, until, highAmpere, each);
    }

private:
    db::FleetQueries stored_;
    const std::vector<ReevaluatedFleet::Value>& values_;
};

}  // namespace

bool ReevaluatedFleet::add(std::int64_t serial, const QString& myDate, double stdCond, double recommended) {
    // Once overflowed, every later add fails.
    if (overflow_) return false;
    // When kLimit values are already held, the next add clears them all, so compare returns
    // nothing from then on.
    if (values_.size() >= kLimit) {
        overflow_ = true;
        values_ = {};
        return false;
    }
    const Value v{serial, stampOf(myDate), stdCond, recommended};
    // Tracks whether appends arrive in order, so compare sorts only when they did not.
    if (!values_.empty() && !earlier(values_.back(), v)) sorted_ = false;
    values_.push_back(v);
    return true;
}

std::vector<ReevaluatedFleet::Shift> ReevaluatedFleet::compare(const db::Database& db, const QDate& asOf,
                                                                const FleetSettings& settings) {
    if (overflow_ || values_.empty()) return {};
    if (!sorted_) {
        std::sort(values_.begin(), values_.end(), earlier);
        sorted_ = true;
    }
    std::unordered_map<std::int64_t, FleetStatus> before;
    // Records each sensor's status on the stored values, keyed by id.
    for (const FleetRow& row : evaluateFleet(db, asOf, settings)) before.emplace(row.id, row.status);
    std::map<std::pair<FleetStatus, FleetStatus>, int> counts;
    for (const FleetRow& row : evaluateFleet(WouldBeReads(db, values_), asOf, settings)) {
        const auto was = before.find(row.id);
        // Sensors missing from the stored evaluation, or whose status is unchanged, are not
        // counted.
        if (was != before.end() && was->second != row.status) ++counts[{was->second, row.status}];
    }
    std::vector<Shift> shifts;
    for (const auto& [key, n] : counts) shifts.push_back({key.first, key.second, n});
    // Shifts are ordered by the new status's enum order. The stable sort keeps the map's order by
    // old status among equal new statuses.
    std::stable_sort(shifts.begin(), shifts.end(), [](const Shift& a, const Shift& b) { return a.to < b.to; });
    return shifts;
}

QString ReevaluatedFleet::describe(const std::vector<Shift>& shifts) {
    if (shifts.empty()) return QStringLiteral("No sensor's fleet status would change.");
    int total = 0;
    QStringList parts;
    for (const Shift& s : shifts) {
        total += s.sensors;
        parts << QStringLiteral("%1 from \"%2\" to \"%3\"").arg(s.sensors).arg(statusText(s.from), statusText(s.to));
    }
    // "sensor" is used only when the total is exactly 1.
    return QStringLiteral("The fleet status of %1 %2 would change: %3.")
        .arg(total)
        .arg(total == 1 ? QStringLiteral("sensor") : QStringLiteral("sensors"), parts.join(QStringLiteral(", ")));
}

}  // namespace varnek::analysis
