#pragma once

#include "db/Records.h"
#include "evaluation/ManufacturerLookup.h"
#include "evaluation/Waveforms.h"

#include <optional>
#include <variant>

namespace varnek {

// The arithmetic of a resistive reading without the tables and without the user: the receive
// path and the re-evaluation of stored readings both go through these, so a stored reading
// re-evaluated with the data a fresh receive would use gets the same bits.

// Operating voltage to ground over rated voltage, as a 32-bit float.
float voltageRatio(int v, int mode, double ratedVoltage);

// Whether the operating voltage `v` (kV rms) is one the arrester may carry: 0.4 <= u <= 0.9 with
// its rated voltage as registered. A ratio that is not a number (no rated voltage) is not.
bool voltageInRange(int v, int mode, double ratedVoltage);

// The resistive third-harmonic current (µA peak) of the two waveforms: both analysed, the
// current's polarity aligned with the probe, the probe compensated, their third harmonics
// subtracted. Nothing when the probe has no fundamental or the result is not a number. Throws
// PPeriodException for a frequency code other than 50 or 60.
std::optional<float> resistiveThirdHarmonic(const Waveforms& waveforms, int frequency, int mode, bool highSerial);

// What the manufacturer data make of a third-harmonic current.
struct ResistiveValues {
    double recommended = 0;  // column 1
    float resCurrent = 0;
    float stdCond = 0;
};
enum class ConversionRefusal {
    ManufacturerDataNotCorrect,  // a factor of 0, a quotient or result that is not a number
    TypeMissing,                 // the type is not in the manufacturer data
};
using ConversionResult = std::variant<ResistiveValues, ConversionRefusal>;

// Converts `i3res` with the manufacturer data of the arrester's type at temperature t (°C) and
// operating voltage v (kV rms). The refusals come in the order the receive path tells them.
ConversionResult convertWithManufacturerData(const ManufacturerLookup& manufacturer, const db::ArresterRecord& arrester,
                                             int t, int v, float i3res);

}  // namespace varnek
