#pragma once

#include <QString>

#include <cstdint>

namespace varnek::sim {

// splitmix64 started from a number and a text folded into it: the same numbers on every platform,
// unlike the standard distributions, so generated readings and demo data are reproducible.
class SplitMix {
public:
    SplitMix(std::uint64_t start, const QString& text) : state_(start) {
        for (const QChar c : text) state_ = state_ * 131 + c.unicode();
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

private:
    std::uint64_t state_;
};

}  // namespace varnek::sim
