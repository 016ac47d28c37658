#pragma once

#include <QString>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace varnek::demo {

// splitmix64 seeded with the demo seed and a name, so that each part of the demo draws its own
// stream: changing how many numbers one part takes leaves the others as they were. The standard
// distributions are not used because they differ between library implementations.
class DemoRandom {
public:
    DemoRandom(std::uint64_t seed, const QString& stream) : state_(seed * 0x9E3779B97F4A7C15ULL + 0x5EED) {
        for (const QChar c : stream) state_ = state_ * 131 + c.unicode();
    }

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high).
    double between(double low, double high) {
        return low + (high - low) * static_cast<double>(next() >> 11) / 9007199254740992.0;
    }
    // Uniform whole number in [low, high].
    int whole(int low, int high) {
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool chance(double probability) { return between(0.0, 1.0) < probability; }
    // Normal with mean 0 (Box-Muller).
    double normal(double sigma) {
        const double u1 = 1.0 - between(0.0, 1.0);  // (0, 1]
        const double u2 = between(0.0, 1.0);
        return sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }

private:
    std::uint64_t state_;
};

}  // namespace varnek::demo
