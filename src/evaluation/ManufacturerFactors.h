#pragma once

#include "db/ManufacturerLayout.h"
#include "evaluation/ManufacturerLookup.h"

#include <QString>

#include <array>

namespace varnek {

using TemperatureFactors = std::array<double, db::ManufacturerLayout::kTemperatureCount>;
using VoltageFactors = std::array<double, db::ManufacturerLayout::kVoltageCount>;

// Factor at temperature t (°C) from the factors at -10, 0, 10, ..., 60 °C: the end values outside
// that range, linear in between.
double interpolateTemperatureFactor(const TemperatureFactors& factors, int t);

// Factor at the voltage ratio u (p.u.) from the factors at 0.4, 0.5, ..., 0.9: the end values
// outside that range, linear in between.
double interpolateVoltageFactor(const VoltageFactors& factors, double u);

// The manufacturer's factor that brings a current measured at t (°C) to +20 °C, for the
// third-harmonic current (`third`) or the resistive current. 1.0 when the type is not there.
double temperatureFactor(const ManufacturerLookup& manufacturer, int t, const QString& type, bool third);

// The same for the voltage ratio u (operating voltage to ground over rated voltage).
double voltageFactor(const ManufacturerLookup& manufacturer, double u, const QString& type, bool third);

}  // namespace varnek
