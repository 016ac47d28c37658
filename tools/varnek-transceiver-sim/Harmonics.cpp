/*
 * Carries out the double-precision maths that Harmonics.h describes. analyseSamples runs a
 * single-bin DFT over the first period to get the fundamental and third harmonic of one channel.
 * resistiveThird combines the current and probe results through the polarity test and the
 * compensation factor. totalCurrentPeak stands apart and copies the PC's integer arithmetic.
 */
#include "Harmonics.h"

#include "Waveform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnek::sim {

double wrapPhase(double radians) {
    // std::remainder returns a value in [-pi, pi], and -pi is moved to pi; 3pi/2 becomes -pi/2.
    double r = std::remainder(radians, 2.0 * std::numbers::pi);
    if (r <= -std::numbers::pi) r += 2.0 * std::numbers::pi;
    return r;
}

bool polarityInverted(double currentFundamentalPhase, double probeFundamentalPhase) {
    const double d = std::fabs(wrapPhase(currentFundamentalPhase) - wrapPhase(probeFundamentalPhase));
    // The difference is folded into 0..pi, so phases of 170° and -170° are 20° apart and count as
    // not inverted.
    const double folded = d > std::numbers::pi ? 2.0 * std::numbers::pi - d : d;
    return folded > std::numbers::pi / 2.0;
}

double compensationFactor(int mode) { return mode == 3 ? 0.75 : 1.0; }

Harmonics analyseSamples(const Samples& samples, int frequency, double scale) {
    const int n = samplesPerPeriod(frequency);
    double mean = 0.0;
    // Only the first n samples, one period, are used, so n must not exceed the 50 samples held.
    for (int j = 0; j < n; ++j) mean += samples[static_cast<std::size_t>(j)];
    mean /= n;
    auto component = [&](int k) {
        std::complex<double> sum;
        for (int j = 0; j < n; ++j) {
            const double theta = 2.0 * std::numbers::pi * k * j / n;
            const double v = (samples[static_cast<std::size_t>(j)] - mean) / scale;
            sum += std::complex<double>(std::cos(theta) * v, std::sin(theta) * v);
        }
        // Dividing by n gives half the amplitude: a cosine of amplitude A yields A/2.
        return sum / static_cast<double>(n);
    };
    const std::complex<double> c1 = component(1);
    const std::complex<double> c3 = component(3);
    return {std::abs(c1), std::arg(c1), std::abs(c3), std::arg(c3)};
}

ResistiveThird resistiveThird(const Harmonics& current, const Harmonics& probe, int mode) {
    ResistiveThird r;
    r.inverted = polarityInverted(current.fundamentalPhase, probe.fundamentalPhase);
    // Only an exact zero is caught; a tiny fundamental still scales the probe's third harmonic up.
    if (probe.fundamentalMagnitude == 0.0) {
        r.defined = false;
        return r;
    }
    const double currentThirdPhase = current.thirdPhase - (r.inverted ? std::numbers::pi : 0.0);
    const double probeThird = probe.thirdMagnitude * compensationFactor(mode) *
                              (current.fundamentalMagnitude / probe.fundamentalMagnitude);
    const std::complex<double> d = std::polar(current.thirdMagnitude, currentThirdPhase) -
                                   std::polar(probeThird, probe.thirdPhase);
    r.magnitude = std::abs(d);
    r.phase = std::arg(d);
    return r;
}

double totalCurrentPeak(const Samples& samples, int frequency, double scale) {
    const int n = samplesPerPeriod(frequency);
    long sum = 0;
    int peak = 0;
    for (int j = 0; j < n; ++j) {
        sum += samples[static_cast<std::size_t>(j)];
        peak = std::max(peak, static_cast<int>(samples[static_cast<std::size_t>(j)]));
    }
    // Integer division truncates, so a sum of 1000 over 36 samples gives a mean of 27.
    const long mean = sum / n;
    return static_cast<double>(peak - mean) / scale;
}

}  // namespace varnek::sim
