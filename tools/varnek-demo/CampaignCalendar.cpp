#include "CampaignCalendar.h"

#include "DemoRandom.h"

namespace varnek::demo {

namespace {

constexpr int kHistoryDays = 790;  // the first campaign: two years and a campaign or two
constexpr int kLastCampaignGap = 4;  // at least this many days before the end
constexpr int kInterval = 28;       // days; one plot page shows about a year
constexpr double kMissedReading = 0.025;

// Weekends move to the nearest working day.
QDate workingDay(QDate day) {
    if (day.dayOfWeek() == 6) return day.addDays(-1);
    if (day.dayOfWeek() == 7) return day.addDays(1);
    return day;
}

}  // namespace

std::vector<Campaign> planCampaigns(std::uint64_t seed, const QDate& end, const std::vector<PlannedSensor>& plant) {
    DemoRandom draw(seed, QStringLiteral("campaigns"));
    std::vector<QDate> days;
    const QDate lastAllowed = end.addDays(-kLastCampaignGap);
    for (QDate planned = end.addDays(-kHistoryDays); planned <= lastAllowed; planned = planned.addDays(kInterval)) {
        const QDate day = workingDay(planned.addDays(draw.whole(-3, 3)));
        if (day <= lastAllowed && (days.empty() || day > days.back())) days.push_back(day);
    }

    std::vector<Campaign> campaigns;
    for (std::size_t k = 0; k < days.size(); ++k) {
        Campaign c{days[k], {}};
        const bool everyone = k == 0 || k + 1 == days.size();
        QDateTime at(days[k], QTime(8, 0));
        at = at.addSecs(draw.whole(0, 30) * 60);
        const PlannedSensor* previous = nullptr;
        for (const PlannedSensor& s : plant) {
            if (previous && previous->station != s.station)
                at = at.addSecs(draw.whole(35, 70) * 60);  // the drive to the next station
            else if (previous && previous->pos != s.pos)
                at = at.addSecs(draw.whole(8, 15) * 60);
            else if (previous)
                at = at.addSecs(draw.whole(120, 300));
            previous = &s;
            if (!everyone && draw.chance(kMissedReading))
                c.readings.emplace_back();
            else
                c.readings.emplace_back(at.addSecs(draw.whole(0, 59)));
        }
        campaigns.push_back(std::move(c));
    }
    return campaigns;
}

}  // namespace varnek::demo
