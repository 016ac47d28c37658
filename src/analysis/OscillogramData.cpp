/*
 * Recomputes what the oscillogram window shows from a stored waveform blob. The blob is decoded,
 * drawnWaveforms gives the samples and each channel's harmonic components, and the magnitudes and
 * ratios are formatted with one decimal. storedResultTexts formats the stored ResCurrent, StdCond
 * and percentage the same way.
 */
#include "analysis/OscillogramData.h"

#include "evaluation/DrawnWaveforms.h"
#include "reports/ReportFormat.h"

#include <cmath>

namespace varnek::analysis {

namespace {

// Single precision, as the rest of the evaluation computes. No number, no text.
QString ratioPercent(float part, float whole) {
    // A flat channel yields empty text instead of a division by zero.
    if (whole == 0.0F) return {};
    // The ratio is computed in double and then narrowed to float before formatting.
    const float percent = static_cast<float>(static_cast<double>(part) / static_cast<double>(whole) * 100.0);
    if (!std::isfinite(percent)) return {};
    return reports::oneDecimal(percent);
}

}  // namespace

std::optional<OscillogramData> analyseOscillogram(const QByteArray& measurements, int frequency, bool highSerial) {
    const auto decoded = decodeMeasurements(measurements);
    // A blob that cannot be decoded into waveforms gives no data at all.
    if (!decoded) return std::nullopt;
    const DrawnWaveforms drawn = drawnWaveforms(*decoded, frequency, highSerial);
    OscillogramData out;
    out.waveforms = drawn.samples;
    out.currentMirrored = drawn.currentMirrored;
    const HarmonicComponents& current = drawn.current;
    const HarmonicComponents& probe = drawn.probe;

    // For example, a fundamental magnitude of 0.6 gives "1.2". The probe line below also scales by
    // 1000, which turns 0.0006 into "1.2".
    out.current1st = reports::oneDecimal(static_cast<float>(2.0 * current.fundamentalMagnitude));
    out.current3rd = ratioPercent(current.thirdMagnitude, current.fundamentalMagnitude);
    out.probe1st = reports::oneDecimal(static_cast<float>(2.0 * 1000.0 * probe.fundamentalMagnitude));
    out.probe3rd = ratioPercent(probe.thirdMagnitude, probe.fundamentalMagnitude);
    return out;
}

StoredResultTexts storedResultTexts(double resCurrent, double stdCond, double recommended) {
    StoredResultTexts t;
    t.resCurrent = reports::oneDecimal(resCurrent);
    // ResCurrent is always formatted. StdCond and the percentage stay empty unless both inputs are
    // non-zero. For example, 50 and 200 give "50.0" and "25.0".
    if (stdCond != 0 && recommended != 0) {
        t.stdCond = reports::oneDecimal(stdCond);
        const double percent = stdCond / recommended * 100.0;
        if (std::isfinite(percent)) t.percent = reports::oneDecimal(percent);
    }
    return t;
}

}  // namespace varnek::analysis
