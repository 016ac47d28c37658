#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace varnek::demo {

// How an arrester fares over the two years of the demo history.
enum class Condition {
    Healthy,    // flat, well below the recommended maximum
    Ageing,     // climbing towards the maximum
    OverLimit,  // climbed past the maximum in the last months
};

// One sensor of the demo installation, before its serial number is chosen.
struct PlannedSensor {
    QString station;
    QString pos;
    QString phase;
    QString type;          // manufacturer type, VX-...
    int sysVoltage = 0;    // kV rms phase-to-phase
    double ratVoltage = 0; // Ur, kV rms
    double opVoltage = 0;  // Uc, kV rms
    std::int64_t firstSerial = 0;  // the station's sensors are numbered from here on
    QString arresterSerial;        // A_ID
    Condition condition = Condition::Healthy;
};

// Five stations, each with the arresters of one voltage level at one or two positions, three
// phases each. Every level runs at an operating voltage of 0.69..0.8 of the arresters' rated
// voltage, as utilities choose them. The seed picks which arresters age and which one has
// passed its maximum.
std::vector<PlannedSensor> demoPlant(std::uint64_t seed);

// Number of arresters the seed lets age (besides the one over its maximum).
inline constexpr int kAgeingCount = 3;

}  // namespace varnek::demo
