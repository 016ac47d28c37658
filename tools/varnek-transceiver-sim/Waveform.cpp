/*
 * Turns a channel description into 16-bit samples and supplies the scale facts the readings need.
 * samplesPerPeriod picks the sample count per cycle from the mains frequency, and
 * countsPerMilliAmp picks a scale from the channel and serial range. nominalHarmonics gives halved
 * amplitudes with phases in radians. resolveCurrentThird folds the probe's third harmonic into a
 * current channel's own. synthesise evaluates the fundamental plus the third harmonic over
 * SamplesPerChannel samples, rounding and clamping each one.
 */
#include "Waveform.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace varnek::sim {

namespace {
double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
}  // namespace

// 60 gives 30 samples per cycle; any other value gives 36.
int samplesPerPeriod(int frequency) { return frequency == 60 ? 30 : 36; }

bool isHighSerial(const QString& serial) {
    bool ok = false;
    // A serial that does not parse as a whole number counts as not high.
    const qlonglong n = serial.toLongLong(&ok);
    return ok && n > 10510000;
}

double countsPerMilliAmp(int channel, bool highSerial) {
    // CurrentChannel takes the first pair of constants and every other channel the second;
    // highSerial picks the larger of each pair.
    if (channel == CurrentChannel) return highSerial ? 2237.0 : 320.0;
    return highSerial ? 136237.0 : 19500.0;
}

Harmonics nominalHarmonics(const ChannelSpec& c) {
    // A negative amplitude is the same wave turned by 180°.
    const std::complex<double> f = std::polar(c.fundamental / 2.0, radians(c.fundamentalPhase));
    const std::complex<double> t = std::polar(c.third / 2.0, radians(c.thirdPhase));
    // A zero amplitude gets phase 0, because its argument carries no meaning.
    return {std::abs(f), std::abs(f) > 0 ? std::arg(f) : 0.0, std::abs(t), std::abs(t) > 0 ? std::arg(t) : 0.0};
}

ChannelSpec resolveCurrentThird(const ChannelSpec& current, const ChannelSpec& probe, int mode) {
    // Returned unchanged when there is no resistive third or the probe's fundamental is zero,
    // which would divide by zero.
    if (!current.resistiveThird || probe.fundamental == 0.0) return current;
    const bool inverted = polarityInverted(radians(current.fundamentalPhase), radians(probe.fundamentalPhase));
    // Scaled by the ratio of fundamentals. A current fundamental of 100 against a probe
    // fundamental of 50 doubles the compensated probe third.
    const double probeThird = probe.third * compensationFactor(mode) * current.fundamental / probe.fundamental;
    // Added as phasors, so the two thirds can reinforce or cancel according to their phases.
    std::complex<double> third = std::polar(probeThird, radians(probe.thirdPhase)) +
                                 std::polar(*current.resistiveThird, radians(current.resistiveThirdPhase));
    if (inverted) third = -third;
    ChannelSpec out = current;
    out.third = std::abs(third);
    out.thirdPhase = degrees(std::arg(third));
    return out;
}

Samples synthesise(const ChannelSpec& c, int frequency, double scale, int* clipped) {
    const int n = samplesPerPeriod(frequency);
    Samples out{};
    int clips = 0;
    for (int j = 0; j < SamplesPerChannel; ++j) {
        // Sample j lies at angle 2πj/n, so a 60 Hz channel repeats every 30 samples.
        const double theta = 2.0 * std::numbers::pi * j / n;
        const double v = c.offset + scale * (c.fundamental * std::cos(theta - radians(c.fundamentalPhase)) +
                                             c.third * std::cos(3.0 * theta - radians(c.thirdPhase)));
        double r = std::round(v);
        // With offset 32768, scale 1 and fundamental 40000, the peak 72768 is clamped to 65535 and
        // counted.
        if (r < 0.0 || r > 65535.0) {
            ++clips;
            r = r < 0.0 ? 0.0 : 65535.0;
        }
        out[static_cast<std::size_t>(j)] = static_cast<std::uint16_t>(r);
    }
    // Passing a null pointer skips the clip count.
    if (clipped) *clipped = clips;
    return out;
}

}  // namespace varnek::sim
