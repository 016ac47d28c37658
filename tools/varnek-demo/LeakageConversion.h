#pragma once

#include "evaluation/ManufacturerLookup.h"

#include <QString>

#include <map>
#include <optional>

namespace varnek::demo {

// The manufacturer conversion of the receive evaluation, run backwards: which resistive
// third-harmonic current a sensor must measure so that the program finds a chosen current in
// standard conditions. Rows are looked up once per type.
//   StdCond = F1 / F16 * I3res * Tr3(t) * Pu3(u),   u = V / sqrt(mode) / trunc(Ur)
class LeakageConversion {
public:
    explicit LeakageConversion(ManufacturerLookup manufacturer);

    // A lookup that answers from the cache; valid as long as this object.
    ManufacturerLookup lookup() const;

    // Column 1 of the type; throws DemoError when the type is missing.
    double recommended(const QString& type) const;

    struct Conditions {
        QString type;
        double ratVoltage = 0;
        int mode = 3;
        int temperature = 20;  // °C
        int voltage = 0;       // kV rms, as the sensor reports it
    };
    // µA peak in standard conditions for a resistive third harmonic of `i3res` µA peak.
    double standardCurrent(const Conditions& c, double i3res) const;
    // The inverse: µA peak of resistive third harmonic for `stdCond` µA peak.
    double thirdHarmonicFor(const Conditions& c, double stdCond) const;

private:
    const std::optional<db::ManufacturerRow>& row(const QString& type) const;
    double gain(const Conditions& c) const;

    ManufacturerLookup manufacturer_;
    mutable std::map<QString, std::optional<db::ManufacturerRow>> rows_;
};

}  // namespace varnek::demo
