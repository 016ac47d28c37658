/*
 * Checks analyseHarmonics against synthetic waveforms whose fundamental and third-harmonic
 * amplitudes and phases are known. synthesize lays one period over the sample count of a frequency
 * code and rounds to whole counts. The parameterised suite compares the half-peak magnitudes and
 * phases with the values put in, within what that rounding allows. Other tests pin that only the
 * first period of the 50 samples is analysed, that a flat signal gives exact zeros, and that
 * unknown codes give a period of -1 and an exception. Further tests check that invertAboutMean
 * replaces each of the first count samples by the first-period mean minus that sample.
 */
#include "evaluation/HarmonicAnalysis.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace varnek {
namespace {

using Samples = std::array<float, kSamplesPerChannel>;

constexpr double kPi = std::numbers::pi;
// The middle of the 16-bit converter range, so cosines up to 32767 counts fit both ways.
constexpr float kMidScale = 32768.0F;

// Whole converter counts of offset + a1*cos(wt - phase1) + a3*cos(3wt - phase3), one period per
// `period` samples, continued over all 50 samples.
Samples synthesize(int period, double a1, double phase1, double a3, double phase3)
{
    Samples samples{};
    for (int j = 0; j < kSamplesPerChannel; ++j) {
        const double wt = 2.0 * kPi * j / period;
        // Rounded as a converter would deliver whole counts, then stored as float because the
        // analysis reads floats.
        samples[j] = static_cast<float>(
            std::round(kMidScale + a1 * std::cos(wt - phase1) + a3 * std::cos(3.0 * wt - phase3)));
    }
    return samples;
}

double angleBetween(double a, double b)
{
    // remainder folds the difference into [-pi, pi], so 3.0 and -3.0 are about 0.283 apart, not 6.
    return std::fabs(std::remainder(a - b, 2.0 * kPi));
}

struct WaveCase {
    std::string name;
    int code;
    int channel;
    bool highSerial;
    // The expected counts per milliampere for this channel and serial range.
    double countsPerMilliampere;
    double a1, phase1, a3, phase3;  // peak counts and radians
};

class SyntheticWaveform : public ::testing::TestWithParam<WaveCase> {};

// Rounding to whole counts moves a correlation sum by at most half a count, so magnitudes may be
// off by 0.5/scale mA and phases by about that much relative to the magnitude.
TEST_P(SyntheticWaveform, GivesHalfPeakMilliampereAndPhase)
{
    const WaveCase& c = GetParam();
    // The period comes from the code, so exactly one cycle of the fundamental spans that code's
    // analysis window.
    const Samples samples = synthesize(samplesPerPeriod(c.code), c.a1, c.phase1, c.a3, c.phase3);

    const HarmonicComponents h = analyseHarmonics(samples.data(), c.channel, c.code, c.highSerial);

    // 0.6 leaves a little margin over the half-count bound. At 320 counts per mA this is 0.001875
    // mA.
    const double magnitudeTolerance = 0.6 / c.countsPerMilliampere;
    // Half of the peak: 10000 counts at 320 counts per mA gives 10000 / 2 / 320 = 15.625 mA.
    EXPECT_NEAR(h.fundamentalMagnitude, c.a1 / 2.0 / c.countsPerMilliampere, magnitudeTolerance);
    EXPECT_NEAR(h.thirdMagnitude, c.a3 / 2.0 / c.countsPerMilliampere, magnitudeTolerance);
    // The phase error shrinks with amplitude: for a1 = 10000 the limit is 1.2e-4 + 1e-5 rad.
    EXPECT_LT(angleBetween(h.fundamentalPhase, c.phase1), 1.2 / c.a1 + 1e-5);
    // A third harmonic of zero amplitude has no meaningful phase, so its phase is checked only
    // when one is present.
    if (c.a3 > 0) {
        EXPECT_LT(angleBetween(h.thirdPhase, c.phase3), 1.2 / c.a3 + 1e-5);
    }
    for (float phase : {h.fundamentalPhase, h.thirdPhase}) {
        EXPECT_GE(phase, -kPi);
        EXPECT_LE(phase, kPi);
    }
}

// The amplitudes are round multiples of the scale. HighSerialCurrent's 4474 is 2 x 2237, so it
// expects 1 mA.
INSTANTIATE_TEST_SUITE_P(
    Table, SyntheticWaveform,
    ::testing::Values(
        // A pure cosine of A counts on the current channel is A/640 mA half peak.
        WaveCase{"PureCosine50Hz", 50, kCurrentChannel, false, 320, 10000, 0.0, 0, 0},
        WaveCase{"PureCosine60Hz", 60, kCurrentChannel, false, 320, 10000, 0.0, 0, 0},
        WaveCase{"Phases50Hz", 50, kCurrentChannel, false, 320, 6400, kPi / 3, 640, -2.0},
        WaveCase{"NearHalfTurn60Hz", 60, kCurrentChannel, false, 320, 3200, 3.0, 320, -3.0},
        WaveCase{"Probe50Hz", 50, kProbeChannel, false, 19500, 28000, -2.5, 2800, 1.0},
        WaveCase{"Probe60Hz", 60, kProbeChannel, false, 19500, 19500, 0.5, 975, 2.5},
        WaveCase{"HighSerialCurrent", 50, kCurrentChannel, true, 2237, 4474, 1.0, 447.4, -0.3},
        WaveCase{"HighSerialProbe60Hz", 60, kProbeChannel, true, 136237, 27247.4, -1.5, 1362, 0.2}),
    [](const auto& info) { return info.param.name; });

TEST(AnalysisWindow, UsesExactlyTheFirstPeriod)
{
    for (int code : {kFrequencyCode50Hz, kFrequencyCode60Hz}) {
        SCOPED_TRACE(code);
        const int n = samplesPerPeriod(code);
        // Channel 0 with frequency codes from the constants; the same waveform serves both
        // periods.
        const Samples original = synthesize(n, 5000, 0.7, 400, 1.9);
        const HarmonicComponents reference = analyseHarmonics(original.data(), 0, code, false);

        Samples changedTail = original;
        // Alternating full-scale extremes after the period are strong content, yet the results
        // must not change at all.
        for (int j = n; j < kSamplesPerChannel; ++j)
            changedTail[j] = (j % 2 == 0) ? 0.0F : 65535.0F;
        const HarmonicComponents tail = analyseHarmonics(changedTail.data(), 0, code, false);
        EXPECT_EQ(tail.fundamentalMagnitude, reference.fundamentalMagnitude);
        EXPECT_EQ(tail.fundamentalPhase, reference.fundamentalPhase);
        EXPECT_EQ(tail.thirdMagnitude, reference.thirdMagnitude);
        EXPECT_EQ(tail.thirdPhase, reference.thirdPhase);

        Samples changedLast = original;
        // Changing the last in-window sample must show, which proves the window reaches sample
        // n-1.
        changedLast[n - 1] += 1000.0F;
        const HarmonicComponents last = analyseHarmonics(changedLast.data(), 0, code, false);
        EXPECT_NE(last.fundamentalMagnitude, reference.fundamentalMagnitude);
    }
}

TEST(AnalysisWindow, ConstantWaveformHasNoComponents)
{
    for (int code : {kFrequencyCode50Hz, kFrequencyCode60Hz}) {
        for (float level : {0.0F, 32768.0F, 65535.0F}) {
            for (int channel : {kCurrentChannel, kProbeChannel}) {
                SCOPED_TRACE(testing::Message() << code << " " << level << " " << channel);
                Samples samples{};
                samples.fill(level);
                // All three levels, including both ends of the range, must give exact zeros. This
                // includes the phases, which have no direction to report.
                const HarmonicComponents h = analyseHarmonics(samples.data(), channel, code, true);
                EXPECT_EQ(h.fundamentalMagnitude, 0.0F);
                EXPECT_EQ(h.fundamentalPhase, 0.0F);
                EXPECT_EQ(h.thirdMagnitude, 0.0F);
                EXPECT_EQ(h.thirdPhase, 0.0F);
            }
        }
    }
}

TEST(FrequencyCode, PeriodLengths)
{
    // The character literals '2' and '<' have the values 50 and 60, the same codes the other tests
    // pass as numbers.
    EXPECT_EQ(samplesPerPeriod('2'), 36);
    EXPECT_EQ(samplesPerPeriod('<'), 30);
}

TEST(FrequencyCode, OtherCodesAreErrorPeriod)
{
    Samples samples = synthesize(36, 5000, 0.0, 0, 0);
    const Samples untouched = samples;
    // Values next to the valid codes, the byte's ends and a negative value.
    for (int code : {0, 1, 49, 51, 59, 61, 255, -50}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(samplesPerPeriod(code), -1);
        try {
            analyseHarmonics(samples.data(), 0, code, false);
            ADD_FAILURE() << "no exception";
        } catch (const PPeriodException& e) {
            EXPECT_STREQ(e.what(), "error period");
        }
        // On a bad code invertAboutMean reports -1. Together with the check below, this shows that
        // neither call changed the samples.
        EXPECT_EQ(invertAboutMean(samples.data(), kSamplesPerChannel, code), -1);
        EXPECT_EQ(samples, untouched);
    }
}

TEST(InvertAboutMean, MirrorsAboutTheMeanOfTheFirstPeriod)
{
    struct Case {
        int code;
        int count;
        float mean;  // of 1000 + j over the period
    };
    // 1000..1035 (36 samples) average 1017.5, and 1000..1029 (30) average 1014.5. With a count of
    // 10 the mean still covers the whole period.
    for (const Case& c : {Case{50, 50, 1017.5F}, Case{60, 50, 1014.5F}, Case{50, 10, 1017.5F}}) {
        SCOPED_TRACE(testing::Message() << c.code << " count " << c.count);
        Samples samples{};
        for (int j = 0; j < kSamplesPerChannel; ++j)
            samples[j] = 1000.0F + static_cast<float>(j);

        EXPECT_EQ(invertAboutMean(samples.data(), c.count, c.code), 0);

        for (int j = 0; j < kSamplesPerChannel; ++j) {
            const float original = 1000.0F + static_cast<float>(j);
            // Samples from count onward keep their values.
            EXPECT_EQ(samples[j], j < c.count ? c.mean - original : original) << "sample " << j;
        }
    }
}

TEST(InvertAboutMean, TurnsTheFundamentalByHalfATurn)
{
    // Mean minus sample negates the alternating part, so both magnitudes stay the same and both
    // phases turn by pi.
    Samples samples = synthesize(36, 5000, 0.4, 500, -1.0);
    const HarmonicComponents before = analyseHarmonics(samples.data(), 0, 50, false);
    ASSERT_EQ(invertAboutMean(samples.data(), kSamplesPerChannel, 50), 0);
    const HarmonicComponents after = analyseHarmonics(samples.data(), 0, 50, false);

    EXPECT_FLOAT_EQ(after.fundamentalMagnitude, before.fundamentalMagnitude);
    EXPECT_FLOAT_EQ(after.thirdMagnitude, before.thirdMagnitude);
    EXPECT_NEAR(angleBetween(after.fundamentalPhase, before.fundamentalPhase), kPi, 1e-5);
    EXPECT_NEAR(angleBetween(after.thirdPhase, before.thirdPhase), kPi, 1e-5);
}

}  // namespace
}  // namespace varnek
