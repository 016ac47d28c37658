#pragma once

#include "DemoPlant.h"

#include <QDate>
#include <QDateTime>

#include <optional>
#include <vector>

namespace varnek::demo {

// One field trip: the transceiver visits every station on one working day, in the plant's order,
// and reads the sensors one after the other.
struct Campaign {
    QDate day;
    // Per sensor (plant order): when it was read, or nothing when it gave no reading that day.
    std::vector<std::optional<QDateTime>> readings;
};

// A campaign about every four weeks on a working day, from a little over two years before `end`
// until a few days before it. Every sensor is read at the first and at the last campaign.
std::vector<Campaign> planCampaigns(std::uint64_t seed, const QDate& end, const std::vector<PlannedSensor>& plant);

}  // namespace varnek::demo
