#include "evaluation/ManufacturerFactors.h"

namespace varnek {

namespace {

// The band edges are the literal constants 0.4 ... 0.9 (not sums of 0.1 steps), so a ratio that
// equals a stored edge lands in the same band as it always did.
constexpr std::array<double, 6> kVoltageEdges{0.4, 0.5, 0.6, 0.7, 0.8, 0.9};

}  // namespace

double interpolateTemperatureFactor(const TemperatureFactors& f, int t) {
    if (t < -10) return f[0];
    if (t < 0) return f[0] + (f[1] - f[0]) * (t + 10) * 0.1;
    for (std::size_t i = 0; i < 6; ++i) {
        const int low = 10 * static_cast<int>(i);
        if (t < low + 10) return f[i + 1] + (f[i + 2] - f[i + 1]) * (t - low) * 0.1;
    }
    return f[7];
}

double interpolateVoltageFactor(const VoltageFactors& f, double u) {
    if (u < kVoltageEdges[0]) return f[0];
    for (std::size_t i = 0; i < 5; ++i) {
        const double upper = kVoltageEdges[i + 1];
        if (u >= kVoltageEdges[i] && u < upper) return f[i] + (0.1 - (upper - u)) * (f[i + 1] - f[i]) / 0.1;
    }
    return f[5];
}

double temperatureFactor(const ManufacturerLookup& manufacturer, int t, const QString& type, bool third) {
    const auto row = manufacturer(type);
    if (!row) return 1.0;
    return interpolateTemperatureFactor(third ? row->thirdTempFactors() : row->resTempFactors(), t);
}

double voltageFactor(const ManufacturerLookup& manufacturer, double u, const QString& type, bool third) {
    const auto row = manufacturer(type);
    if (!row) return 1.0;
    return interpolateVoltageFactor(third ? row->thirdVoltageFactors() : row->resVoltageFactors(), u);
}

}  // namespace varnek
