/*
 * Builds the demo installation from a fixed table of five voltage levels. Each position of each
 * level gets the phases R, S and T in table order, which gives 18 sensors that all start healthy.
 * A shuffle driven by the seed's "conditions" stream then marks one arrester over its limit and
 * kAgeingCount of them as ageing. The layout itself is the same for every seed; only the
 * conditions move.
 */
#include "DemoPlant.h"

#include "DemoRandom.h"

#include <algorithm>

namespace varnek::demo {

namespace {

struct Level {
    const char* station;
    std::vector<const char*> positions;
    const char* type;
    int sysVoltage;
    double ratVoltage;
    double opVoltage;
    std::int64_t firstSerial;
    int manufactured;  // year, for the arrester serial numbers
};

// Eastmoor's sensors are of the later series (serial numbers above 10510000, other channel scales).
const std::vector<Level> kLevels = {
    {"Northfield", {"T1", "L2"}, "VX-96", 132, 96, 77, 10200112, 2017},
    {"Eastmoor", {"T1"}, "VX-192", 230, 192, 154, 10520040, 2020},
    {"Millbrook", {"T2"}, "VX-120", 150, 120, 98, 10200310, 2018},
    {"Harwick", {"T1"}, "VX-24", 33, 24, 19.2, 10200455, 2016},
    {"Stonebridge", {"L1"}, "VX-36", 45, 36, 29, 10200580, 2019},
};

const char* const kPhases[] = {"R", "S", "T"};

}  // namespace

std::vector<PlannedSensor> demoPlant(std::uint64_t seed) {
    std::vector<PlannedSensor> plant;
    int lot = 0;
    for (const Level& level : kLevels) {
        for (const char* pos : level.positions) {
            for (const char* phase : kPhases) {
                PlannedSensor s;
                s.station = QString::fromLatin1(level.station);
                s.pos = QString::fromLatin1(pos);
                s.phase = QString::fromLatin1(phase);
                s.type = QString::fromLatin1(level.type);
                s.sysVoltage = level.sysVoltage;
                s.ratVoltage = level.ratVoltage;
                s.opVoltage = level.opVoltage;
                s.firstSerial = level.firstSerial;
                // The lot counter runs across all levels: the first Northfield arrester becomes
                // 96-17-04100, the next 96-17-04137.
                s.arresterSerial = QStringLiteral("%1-%2-%3")
                                       .arg(s.type.mid(3))
                                       .arg(level.manufactured % 100, 2, 10, QLatin1Char('0'))
                                       .arg(4100 + 37 * lot++, 5, 10, QLatin1Char('0'));
                plant.push_back(s);
            }
        }
    }

    // Shuffle the indices and hand out the conditions from the front.
    DemoRandom draw(seed, QStringLiteral("conditions"));
    std::vector<std::size_t> order(plant.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Shuffles the indices by swapping each slot, from the back, with the slot drawn by whole(0,
    // i). The first index then goes over the limit and the next three age.
    for (std::size_t i = order.size() - 1; i > 0; --i)
        std::swap(order[i], order[static_cast<std::size_t>(draw.whole(0, static_cast<int>(i)))]);
    plant[order[0]].condition = Condition::OverLimit;
    for (int i = 1; i <= kAgeingCount; ++i) plant[order[static_cast<std::size_t>(i)]].condition = Condition::Ageing;
    return plant;
}

}  // namespace varnek::demo
