#pragma once

#include "SplitMix.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace varnek::demo {

// The simulator's splitmix64, seeded with the demo seed and a name, so that each part of the demo
// draws its own stream: changing how many numbers one part takes leaves the others as they were.
class DemoRandom : public sim::SplitMix {
public:
    DemoRandom(std::uint64_t seed, const QString& stream) : SplitMix(seed * 0x9E3779B97F4A7C15ULL + 0x5EED, stream) {}

    bool chance(double probability) { return between(0.0, 1.0) < probability; }
    // Normal with mean 0 (Box-Muller).
    double normal(double sigma) {
        const double u1 = 1.0 - between(0.0, 1.0);  // (0, 1]
        const double u2 = between(0.0, 1.0);
        return sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }
};

}  // namespace varnek::demo
