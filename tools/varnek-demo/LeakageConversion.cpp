/*
 * Caches manufacturer rows per type and uses one gain to turn a resistive third-harmonic current
 * into a standard-condition current, and back again.
 */
#include "LeakageConversion.h"

#include "DemoError.h"

#include "evaluation/ManufacturerFactors.h"

#include <cmath>

namespace varnek::demo {

LeakageConversion::LeakageConversion(ManufacturerLookup manufacturer) : manufacturer_(std::move(manufacturer)) {}

const std::optional<db::ManufacturerRow>& LeakageConversion::row(const QString& type) const {
    auto it = rows_.find(type);
    // Missing types are cached too, so the manufacturer lookup runs once per type whatever its
    // answer.
    if (it == rows_.end()) it = rows_.emplace(type, manufacturer_(type)).first;
    return it->second;
}

ManufacturerLookup LeakageConversion::lookup() const {
    return [this](const QString& type) { return row(type); };
}

double LeakageConversion::recommended(const QString& type) const {
    const auto& r = row(type);
    if (!r) throw DemoError(QStringLiteral("The manufacturer data has no arrester type %1").arg(type));
    return r->recommended();
}

double LeakageConversion::gain(const Conditions& c) const {
    const auto& r = row(c.type);
    if (!r || r->thirdStd() == 0.0)
        throw DemoError(QStringLiteral("The manufacturer data has no usable arrester type %1").arg(c.type));
    const ManufacturerLookup rows = lookup();
    // For 132 kV, mode 3 and Ur 96 this gives u ≈ 132 / 1.732 / 96 ≈ 0.79, rounded to float
    // precision.
    const double u = static_cast<float>(c.voltage / std::sqrt(static_cast<double>(c.mode)) / std::trunc(c.ratVoltage));
    return r->recommended() / r->thirdStd() * temperatureFactor(rows, c.temperature, c.type, true) *
           voltageFactor(rows, u, c.type, true);
}

double LeakageConversion::standardCurrent(const Conditions& c, double i3res) const { return i3res * gain(c); }

// Dividing by the same gain makes this the inverse of standardCurrent under equal conditions.
double LeakageConversion::thirdHarmonicFor(const Conditions& c, double stdCond) const { return stdCond / gain(c); }

}  // namespace varnek::demo
