#include "evaluation/ResistiveConversion.h"

#include "evaluation/ManufacturerFactors.h"

#include <cmath>

namespace varnek {

// Numeric contract, as for the harmonic analysis: every value marked float below is rounded to
// a 32-bit float once, when it is stored, and evaluated in double from its inputs before that.
// The manufacturer factors and columns stay double (they are reals in the table). Stored
// readings carry exactly these roundings; a change here makes new readings disagree with them.

float voltageRatio(int v, int mode, double ratedVoltage) {
    return static_cast<float>(static_cast<double>(v) / std::sqrt(static_cast<double>(mode)) / ratedVoltage);
}

bool voltageInRange(int v, int mode, double ratedVoltage) {
    const float u = voltageRatio(v, mode, ratedVoltage);
    // Written so that a ratio that is not a number (no rated voltage) is out of range too.
    return !(u > 0.9 || !(u >= 0.4));
}

std::optional<float> resistiveThirdHarmonic(const Waveforms& waveforms, int frequency, int mode, bool highSerial) {
    HarmonicComponents current = analyseHarmonics(waveforms.current.data(), kCurrentChannel, frequency, highSerial);
    HarmonicComponents probe = analyseHarmonics(waveforms.probe.data(), kProbeChannel, frequency, highSerial);
    alignPolarity(current, probe);
    // A probe without a fundamental gives no scale for its third harmonic, and a result that is
    // not a number cannot be stored.
    if (!compensateProbe(current, probe, mode == 3)) return std::nullopt;
    const PhasorDifference d = phasorDifference(current, probe);
    const float i3res = static_cast<float>(static_cast<double>(d.magnitude) * 2.0 * 1000.0);
    if (!std::isfinite(i3res)) return std::nullopt;
    return i3res;
}

ConversionResult convertWithManufacturerData(const ManufacturerLookup& manufacturer, const db::ArresterRecord& arrester,
                                             int t, int v, float i3res) {
    constexpr auto kWrong = ConversionRefusal::ManufacturerDataNotCorrect;
    // The conversion uses the rated voltage in whole kV, truncated.
    const double ratedVoltage = std::trunc(arrester.ratVoltage);
    const QString& type = arrester.type;

    const double tr3 = temperatureFactor(manufacturer, t, type, true);
    const double tr = temperatureFactor(manufacturer, t, type, false);

    const float u = voltageRatio(v, arrester.mode, ratedVoltage);
    // A rated voltage under 1 kV truncates to 0 and leaves no ratio to look up.
    if (!std::isfinite(u)) return kWrong;
    const double pu3 = voltageFactor(manufacturer, u, type, true);
    const double pu = voltageFactor(manufacturer, u, type, false);

    if (tr == 0.0 || pu == 0.0) return kWrong;
    const float k = static_cast<float>(tr3 / tr * pu3 / pu);
    if (!std::isfinite(k)) return kWrong;

    const auto row = manufacturer(type);
    if (!row) return ConversionRefusal::TypeMissing;
    const double f1 = row->recommended();
    const double f16 = row->thirdStd();
    // Column 16 of 0 would make the current infinite; that is a fault of the manufacturer data.
    if (f16 == 0.0) return kWrong;

    ResistiveValues values;
    values.recommended = f1;
    values.resCurrent = static_cast<float>(f1 / f16 * static_cast<double>(i3res) * static_cast<double>(k));
    values.stdCond = static_cast<float>(static_cast<double>(values.resCurrent) * tr * pu);
    if (!std::isfinite(values.resCurrent) || !std::isfinite(values.stdCond)) return kWrong;
    return values;
}

}  // namespace varnek
