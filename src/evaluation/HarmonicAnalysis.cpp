#include "evaluation/HarmonicAnalysis.h"

#include <cfloat>
#include <cmath>
#include <numbers>

// The stored readings depend on exact float rounding; refuse builds that would change it.
#if defined(__FAST_MATH__)
#error "The harmonic analysis must not be built with -ffast-math"
#endif
#if FLT_EVAL_METHOD != 0
#error "The harmonic analysis needs float arithmetic without excess precision"
#endif

namespace varnek {

namespace {

// The value of a full turn every stored reading was computed with. It is not 2*pi to double
// precision, and "correcting" it moves the last bits of every new reading.
constexpr double kFullTurn = 6.2831854;

constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Converter counts per milliampere.
double countsPerMilliampere(int channel, bool highSerial)
{
    if (channel == kCurrentChannel)
        return highSerial ? 2237.0 : 320.0;
    return highSerial ? 136237.0 : 19500.0;
}

// Mean of the first n samples: a float running sum in sample order, then one division.
float periodMean(const float* samples, int n)
{
    float sum = 0.0F;
    for (int j = 0; j < n; ++j)
        sum = sum + samples[j];
    return static_cast<float>(static_cast<double>(sum) / n);
}

struct Component {
    float magnitude;
    float phase;
};

// Correlates one period with cos and sin of harmonic k. The order of the terms and the float
// rounding of each accumulation are part of the result; do not vectorise or reorder.
Component correlate(const float* samples, int n, int k, float mean, double scale)
{
    float c = 0.0F;
    float s = 0.0F;
    float count = 0.0F;
    for (int j = 0; j < n; ++j) {
        count = count + 1.0F;
        const float theta = static_cast<float>(static_cast<double>(j) * kFullTurn * k / n);
        const float v = static_cast<float>((static_cast<double>(samples[j]) - mean) / scale);
        c = static_cast<float>(c + std::cos(static_cast<double>(theta)) * v);
        s = static_cast<float>(s + std::sin(static_cast<double>(theta)) * v);
    }
    const float re = static_cast<float>(static_cast<double>(c) / count);
    const float im = static_cast<float>(static_cast<double>(s) / count);
    const double re2 = static_cast<double>(re) * re;
    const double im2 = static_cast<double>(im) * im;
    return {static_cast<float>(std::sqrt(re2 + im2)),
            static_cast<float>(std::atan2(static_cast<double>(im), static_cast<double>(re)))};
}

}  // namespace

int samplesPerPeriod(int code)
{
    switch (code) {
    case kFrequencyCode60Hz:
        return 30;
    case kFrequencyCode50Hz:
        return 36;
    default:
        return -1;
    }
}

HarmonicComponents analyseHarmonics(const float* samples, int channel, int code, bool highSerial)
{
    const int n = samplesPerPeriod(code);
    if (n == -1)
        throw PPeriodException("error period");
    const double scale = countsPerMilliampere(channel, highSerial);
    const float mean = periodMean(samples, n);

    const Component first = correlate(samples, n, 1, mean, scale);
    const Component third = correlate(samples, n, 3, mean, scale);
    return {first.magnitude, first.phase, third.magnitude, third.phase};
}

bool alignPolarity(HarmonicComponents& current, const HarmonicComponents& probe)
{
    const float d = current.fundamentalPhase - probe.fundamentalPhase;
    const double distance = std::fabs(static_cast<double>(d));
    // Fold the difference into 0..pi and ask whether it exceeds a right angle.
    const bool inverted =
        distance > kHalfPi && (distance <= kPi || std::fabs(distance - kTwoPi) >= kHalfPi);
    if (!inverted)
        return false;
    // No wrapping into -pi..pi: the shifted phases are stored and shown as they are.
    current.fundamentalPhase = static_cast<float>(current.fundamentalPhase - kPi);
    current.thirdPhase = static_cast<float>(current.thirdPhase - kPi);
    return true;
}

bool compensateProbe(const HarmonicComponents& current, HarmonicComponents& probe, bool threePhase)
{
    if (probe.fundamentalMagnitude == 0.0F)
        return false;
    // Single-phase installations take the probe's third harmonic at full size, three-phase ones
    // at three quarters.
    const double factor = threePhase ? 0.75 : 1.0;
    probe.thirdMagnitude = static_cast<float>(
        static_cast<double>(probe.thirdMagnitude) * factor *
        (static_cast<double>(current.fundamentalMagnitude) / probe.fundamentalMagnitude));
    return true;
}

PhasorDifference phasorDifference(const HarmonicComponents& current, const HarmonicComponents& probe)
{
    const double aPhase = current.thirdPhase;
    const double bPhase = probe.thirdPhase;
    const float ax = static_cast<float>(std::cos(aPhase) * current.thirdMagnitude);
    const float bx = static_cast<float>(std::cos(bPhase) * probe.thirdMagnitude);
    const float ay = static_cast<float>(std::sin(aPhase) * current.thirdMagnitude);
    const float by = static_cast<float>(std::sin(bPhase) * probe.thirdMagnitude);
    const float x = ax - bx;
    const float y = ay - by;
    const double x2 = static_cast<double>(x) * x;
    const double y2 = static_cast<double>(y) * y;
    return {static_cast<float>(std::sqrt(x2 + y2)),
            static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)))};
}

int invertAboutMean(float* samples, int count, int code)
{
    const int n = samplesPerPeriod(code);
    if (n == -1)
        return -1;
    const float mean = periodMean(samples, n);
    for (int j = 0; j < count; ++j)
        samples[j] = mean - samples[j];
    return 0;
}

}  // namespace varnek
