/*
 * Generates, from a seed, the surges each planned sensor counted from the day after the first
 * campaign to the day before the last. Each day may bring a thunderstorm that moves from station
 * to station in plant order, and switching surges on line sets that hit all three phases together.
 * After the days, a fixed sequence of heavy strokes is added on the first over-limit sensor and
 * its set. Finally each sensor's list is sorted, cut to one surge per second and numbered from a
 * random start. All draws come from one DemoRandom stream, so the loop order fixes the result for
 * a given seed.
 */
#include "SurgePlan.h"

#include "DemoRandom.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace varnek::demo {

namespace {

// Thunderstorms over the region a year, per month.
constexpr std::array<double, 12> kStormsPerMonth = {0.1, 0.1, 0.3, 0.7, 1.6, 2.6, 3.0, 2.6, 1.3, 0.5, 0.2, 0.1};
// Chance that a storm reaches each station it passes.
constexpr double kStormReachesStation = 0.6;
// Expected switching surges per line set and year; the daily chance is 5/365.
constexpr double kSwitchingPerYear = 5.0;

// Amplitude classes by roll: 1–50 gives 10 (50 %), 51–80 gives 100 (30 %), 81–94 gives 1000 (14
// %), 95–99 gives 5000 (5 %), 100 gives 10000 (1 %).
int strokeAmpere(DemoRandom& draw) {
    const int roll = draw.whole(1, 100);
    return roll <= 50 ? 10 : roll <= 80 ? 100 : roll <= 94 ? 1000 : roll <= 99 ? 5000 : 10000;
}

// Sensors at one station and position: the three phases of one set of arresters.
std::vector<int> sameSet(const std::vector<PlannedSensor>& plant, int index) {
    // Linear scan on station and position only; the result includes index itself.
    std::vector<int> out;
    for (std::size_t i = 0; i < plant.size(); ++i)
        if (plant[i].station == plant[static_cast<std::size_t>(index)].station &&
            plant[i].pos == plant[static_cast<std::size_t>(index)].pos)
            out.push_back(static_cast<int>(i));
    return out;
}

// A summer afternoon near the middle of the history: the 20th of July closest to it.
QDate heavyStrokeDay(const QDate& first, const QDate& last) {
    // Middle of the span at kHeavyStrokeAt: with 730 days between first and last it is 401 days
    // after first. Only a 20 July strictly between first and last counts; on a tie the earlier
    // year stays. If no such day exists, the middle itself is used.
    const QDate middle = first.addDays(static_cast<qint64>(kHeavyStrokeAt * static_cast<double>(first.daysTo(last))));
    QDate best;
    for (int year = first.year(); year <= last.year(); ++year) {
        const QDate july(year, 7, 20);
        if (july <= first || july >= last) continue;
        if (!best.isValid() || std::abs(july.daysTo(middle)) < std::abs(best.daysTo(middle))) best = july;
    }
    return best.isValid() ? best : middle;
}

}  // namespace

SurgePlan planSurges(std::uint64_t seed, const std::vector<PlannedSensor>& plant,
                     const std::vector<Campaign>& campaigns) {
    DemoRandom draw(seed, QStringLiteral("surges"));
    SurgePlan plan;
    plan.perSensor.resize(plant.size());
    // With fewer than two campaigns, every sensor gets an empty list, heavyStroke stays invalid
    // and heavySensor stays -1.
    if (campaigns.size() < 2) return plan;
    const QDate first = campaigns.front().day.addDays(1);
    const QDate last = campaigns.back().day.addDays(-1);

    auto add = [&plan](int sensor, const QDateTime& time, int ampere) {
        plan.perSensor[static_cast<std::size_t>(sensor)].push_back({time, ampere, 0});
    };

    for (QDate day = first; day <= last; day = day.addDays(1)) {
        // Storms a month spread over its days: in July 3.0/30.4 gives about a 10 % chance each
        // day.
        if (draw.chance(kStormsPerMonth[static_cast<std::size_t>(day.month() - 1)] / 30.4)) {
            const QDateTime start(day, QTime(draw.whole(12, 20), draw.whole(0, 59), draw.whole(0, 59)));
            QString station;
            QDateTime over = start;
            bool reached = false;
            for (std::size_t i = 0; i < plant.size(); ++i) {
                // Starting from an empty station makes the first sensor open a station. A new
                // station is detected by a change of name, so each station must lie together in
                // the plant; each new one is reached 10 to 40 minutes after the previous.
                if (plant[i].station != station) {
                    station = plant[i].station;
                    over = over.addSecs(draw.whole(10, 40) * 60);  // the storm moves on
                    reached = draw.chance(kStormReachesStation);
                }
                if (!reached) continue;
                const int roll = draw.whole(1, 100);
                // Strokes per reached sensor: 30 % none, 45 % one, 18 % two, 7 % three.
                const int strokes = roll <= 30 ? 0 : roll <= 75 ? 1 : roll <= 93 ? 2 : 3;
                for (int s = 0; s < strokes; ++s)
                    add(static_cast<int>(i), over.addSecs(s * draw.whole(60, 900) + draw.whole(0, 20)),
                        strokeAmpere(draw));
            }
        }
        for (std::size_t i = 0; i < plant.size(); ++i) {
            // Only line positions with phase R trigger, so each line set draws once a day; every
            // member then gets the same amplitude within a second.
            if (!plant[i].pos.startsWith(QLatin1Char('L')) || plant[i].phase != QLatin1String("R")) continue;
            if (!draw.chance(kSwitchingPerYear / 365.0)) continue;
            const QDateTime at(day, QTime(draw.whole(6, 21), draw.whole(0, 59), draw.whole(0, 59)));
            const int ampere = draw.chance(0.75) ? 10 : 100;
            for (int member : sameSet(plant, static_cast<int>(i))) add(member, at.addSecs(draw.whole(0, 1)), ampere);
        }
    }

    // The heavy stroke, with its neighbours and the strokes that followed it.
    const auto over = std::find_if(plant.begin(), plant.end(),
                                   [](const PlannedSensor& s) { return s.condition == Condition::OverLimit; });
    // Only the first over-limit sensor in plant order gets the heavy stroke.
    if (over != plant.end()) {
        plan.heavySensor = static_cast<int>(over - plant.begin());
        plan.heavyStroke = QDateTime(heavyStrokeDay(first, last), QTime(17, 42, 13));
        for (int member : sameSet(plant, plan.heavySensor)) {
            const bool hit = member == plan.heavySensor;
            // The hit sensor gets 10000 at the stroke, 1000 after 260 s and 10 after 611 s; its
            // neighbours get 5000, 100 and 10, each one or two seconds later.
            add(member, plan.heavyStroke.addSecs(hit ? 0 : 1), hit ? 10000 : 5000);
            add(member, plan.heavyStroke.addSecs(hit ? 260 : 262), hit ? 1000 : 100);
            add(member, plan.heavyStroke.addSecs(hit ? 611 : 613), 10);
        }
    }

    for (auto& surges : plan.perSensor) {
        std::sort(surges.begin(), surges.end(),
                  [](const PlannedSurge& a, const PlannedSurge& b) {
                      // Within a second the larger amplitude sorts first, so unique below keeps
                      // it.
                      return a.time != b.time ? a.time < b.time : a.ampere > b.ampere;
                  });
        // Two impulses in the same second are one to the sensor, with the larger amplitude.
        surges.erase(std::unique(surges.begin(), surges.end(),
                                 [](const PlannedSurge& a, const PlannedSurge& b) { return a.time == b.time; }),
                     surges.end());
        // Each sensor's numbers start at a random 20 to 600 and rise by one per surge.
        int seq = draw.whole(20, 600);
        for (PlannedSurge& s : surges) s.seqNr = seq++;
    }
    return plan;
}

}  // namespace varnek::demo
