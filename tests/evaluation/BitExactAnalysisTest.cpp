// Pins the float rounding of the evaluation chain. The readings in the database were produced
// with a particular sequence of 32-bit roundings; a refactor that reorders a sum, keeps an
// accumulator in double or rounds a product early changes the last bits of new readings and
// makes them disagree with the old ones. The expected bits come from a literal, step-by-step
// re-derivation below, with every rounding written out as a cast.
#include "ReadingFixture.h"
#include "evaluation/HarmonicAnalysis.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace varnek {
namespace {

using Bits = std::array<std::uint32_t, 4>;

// Checks analyseHarmonics, invertAboutMean, and the receipt chain of alignPolarity,
// compensateProbe and phasorDifference against literal re-derivations, comparing results bit for
// bit. bitsOf turns the four floats of a HarmonicComponents into their 32-bit patterns, so a
// difference in the last bit, or between +0 and -0, fails EXPECT_EQ. literalAnalysis is the
// reference: each float rounding is an explicit cast over double arithmetic, and a Deviation
// switches on one wrong variant. The tests run over four code and serial configurations, both
// fixture waveforms and both channels. FixtureDetectsEveryDeviation shows that the fixture data
// reacts to each variant.
Bits bitsOf(const HarmonicComponents& h)
{
    return {std::bit_cast<std::uint32_t>(h.fundamentalMagnitude),
            std::bit_cast<std::uint32_t>(h.fundamentalPhase),
            std::bit_cast<std::uint32_t>(h.thirdMagnitude),
            std::bit_cast<std::uint32_t>(h.thirdPhase)};
}

// Ways of getting the arithmetic subtly wrong, for showing that the fixture notices them.
struct Deviation {
    bool reverseOrder = false;        // sum j from N-1 down to 0
    bool doubleAccumulators = false;  // keep C and S in double
    bool roundedProducts = false;     // round cos(theta)*v to float before adding
    bool exactFullTurn = false;       // 2*pi instead of 6.2831854
    bool doubleAngle = false;         // theta not rounded to float
    bool floatSquares = false;        // re*re + im*im in float arithmetic
};

// Returns the magnitude and phase of the first and third harmonic. It takes the mean of the first
// N samples, centres each sample on it, divides by s, and correlates the result with cos and sin
// of j·turn·k/N. Code 50 gives N = 36 and any other code 30; channel and highSerial together pick
// one of the four divisors.
HarmonicComponents literalAnalysis(const float* x, int channel, int code, bool highSerial,
                                   Deviation dev = {})
{
    const int N = code == 50 ? 36 : 30;
    double s = 0;
    if (channel == 0)
        s = highSerial ? 2237.0 : 320.0;
    else
        s = highSerial ? 136237.0 : 19500.0;

    // The sum is rounded to float after each addition, so the order of the samples affects its
    // last bits.
    float sum = 0.0F;
    for (int j = 0; j < N; j++)
        sum = (float)((double)sum + (double)x[j]);
    const float mean = (float)((double)sum / (double)N);

    float result[4];
    const int ks[2] = {1, 3};
    for (int h = 0; h < 2; h++) {
        const int k = ks[h];
        // n is counted up in float one step at a time and ends equal to N; dividing by n rather
        // than by N is part of the pinned sequence.
        float C = 0.0F, S = 0.0F, n = 0.0F;
        double Cd = 0.0, Sd = 0.0;
        for (int step = 0; step < N; step++) {
            const int j = dev.reverseOrder ? N - 1 - step : step;
            n = (float)((double)n + 1.0);
            const double turn = dev.exactFullTurn ? 2.0 * std::numbers::pi : 6.2831854;
            double theta = (double)j * turn * (double)k / (double)N;
            // The angle is rounded to float and widened again before cos and sin see it.
            if (!dev.doubleAngle)
                theta = (double)(float)theta;
            // For example, channel 0 on a low serial divides the centred sample by 320.
            const float v = (float)(((double)x[j] - (double)mean) / s);
            double cv = std::cos(theta) * (double)v;
            double sv = std::sin(theta) * (double)v;
            if (dev.roundedProducts) {
                cv = (double)(float)cv;
                sv = (double)(float)sv;
            }
            if (dev.doubleAccumulators) {
                Cd = Cd + cv;
                Sd = Sd + sv;
            } else {
                // The product stays in double, and only the running sum is rounded to float.
                C = (float)((double)C + cv);
                S = (float)((double)S + sv);
            }
        }
        if (dev.doubleAccumulators) {
            C = (float)Cd;
            S = (float)Sd;
        }
        // Each mean is rounded to float on its own before it is squared.
        const float re = (float)((double)C / (double)n);
        const float im = (float)((double)S / (double)n);
        if (dev.floatSquares) {
            const float re2 = (float)((double)re * (double)re);
            const float im2 = (float)((double)im * (double)im);
            result[2 * h] = (float)std::sqrt((double)(float)((double)re2 + (double)im2));
        } else {
            result[2 * h] = (float)std::sqrt((double)re * (double)re + (double)im * (double)im);
        }
        // atan2 gives the phase between -π and π, from im and re as rounded floats.
        result[2 * h + 1] = (float)std::atan2((double)im, (double)re);
    }
    // Fundamental magnitude and phase come first, then the third harmonic, in the order bitsOf
    // reads them.
    return {result[0], result[1], result[2], result[3]};
}

struct Configuration {
    int code;
    bool highSerial;
};
// Codes 50 and 60, each with both serial ranges; together with two waveforms and two channels, a
// test covers 16 analyses.
constexpr Configuration kConfigurations[] = {{50, false}, {50, true}, {60, false}, {60, true}};

const float* fixtureWaveform(int index)
{
    // Index 0 gives the current waveform; any other index gives the probe waveform.
    return index == 0 ? test::kFixtureCurrent.data() : test::kFixtureProbe.data();
}

TEST(BitExact, AnalysisMatchesLiteralDerivation)
{
    for (const Configuration& c : kConfigurations) {
        for (int waveform : {0, 1}) {
            for (int channel : {0, 1}) {
                SCOPED_TRACE(testing::Message() << c.code << " high " << c.highSerial << " waveform "
                                                << waveform << " channel " << channel);
                const float* x = fixtureWaveform(waveform);
                // std::array compares element by element, so one differing bit in any of the four
                // values fails.
                EXPECT_EQ(bitsOf(analyseHarmonics(x, channel, c.code, c.highSerial)),
                          bitsOf(literalAnalysis(x, channel, c.code, c.highSerial)));
            }
        }
    }
}

// Guards the guard: each deviation changes at least one bit somewhere in the fixture's analyses,
// so the comparison above would catch it.
TEST(BitExact, FixtureDetectsEveryDeviation)
{
    // Each entry switches on exactly one deviation, so the index in a failure message names it: 0
    // is reverseOrder and 5 is floatSquares.
    const Deviation deviations[] = {
        {.reverseOrder = true},
        {.doubleAccumulators = true},
        {.roundedProducts = true},
        {.exactFullTurn = true},
        {.doubleAngle = true},
        {.floatSquares = true},
    };
    int index = 0;
    for (const Deviation& dev : deviations) {
        bool detected = false;
        for (const Configuration& c : kConfigurations) {
            for (int waveform : {0, 1}) {
                for (int channel : {0, 1}) {
                    const float* x = fixtureWaveform(waveform);
                    // Compares the deviated reference with the plain reference, not with
                    // analyseHarmonics, so this measures whether the fixture can tell them apart;
                    // once a deviation is detected, || skips the remaining analyses.
                    detected = detected || bitsOf(literalAnalysis(x, channel, c.code, c.highSerial, dev)) !=
                                               bitsOf(literalAnalysis(x, channel, c.code, c.highSerial));
                }
            }
        }
        EXPECT_TRUE(detected) << "deviation " << index;
        ++index;
    }
}

TEST(BitExact, ReceiptChainMatchesLiteralDerivation)
{
    for (const Configuration& c : kConfigurations) {
        for (bool threePhase : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.code << " high " << c.highSerial << " 3ph " << threePhase);
            const float* xc = test::kFixtureCurrent.data();
            const float* xp = test::kFixtureProbe.data();

            HarmonicComponents current = analyseHarmonics(xc, 0, c.code, c.highSerial);
            HarmonicComponents probe = analyseHarmonics(xp, 1, c.code, c.highSerial);
            // The production order is polarity first, then compensation, then the difference of
            // the third harmonics.
            const bool turned = alignPolarity(current, probe);
            ASSERT_TRUE(compensateProbe(current, probe, threePhase));
            const PhasorDifference d = phasorDifference(current, probe);

            // The same chain, literally.
            HarmonicComponents a = literalAnalysis(xc, 0, c.code, c.highSerial);
            HarmonicComponents b = literalAnalysis(xp, 1, c.code, c.highSerial);
            // The phase difference is rounded to float before its absolute value is taken.
            const float diff = (float)((double)a.fundamentalPhase - (double)b.fundamentalPhase);
            const double absDiff = std::fabs((double)diff);
            const double pi = std::numbers::pi;
            // Inverts when the phases are more than π/2 apart without being close across the ±π
            // wrap. A difference of 3.0 inverts, since 3.0 > 1.571 and 3.0 ≤ π. A difference of
            // 5.0 does not, since |5.0 − 2π| ≈ 1.28 < π/2.
            const bool invert = absDiff > pi / 2 && (absDiff <= pi || std::fabs(absDiff - 2 * pi) >= pi / 2);
            if (invert) {
                // Turning the current by π shifts both of its phases and leaves the magnitudes
                // unchanged.
                a.fundamentalPhase = (float)((double)a.fundamentalPhase - pi);
                a.thirdPhase = (float)((double)a.thirdPhase - pi);
            }
            const double f = threePhase ? 0.75 : 1.0;
            // The probe's third harmonic is scaled to the current's fundamental and, for
            // three-phase, by 0.75 more. With fundamentals 2.0 and 4.0 and threePhase set, the
            // factor is 0.75 × 0.5 = 0.375.
            b.thirdMagnitude = (float)((double)b.thirdMagnitude * f *
                                       ((double)a.fundamentalMagnitude / (double)b.fundamentalMagnitude));
            // Both third-harmonic phasors in Cartesian form; their difference x, y gives the
            // expected magnitude and phase.
            const float p1 = (float)(std::cos((double)a.thirdPhase) * (double)a.thirdMagnitude);
            const float p2 = (float)(std::cos((double)b.thirdPhase) * (double)b.thirdMagnitude);
            const float p3 = (float)(std::sin((double)a.thirdPhase) * (double)a.thirdMagnitude);
            const float p4 = (float)(std::sin((double)b.thirdPhase) * (double)b.thirdMagnitude);
            const float x = (float)((double)p1 - (double)p2);
            const float y = (float)((double)p3 - (double)p4);
            const float magnitude = (float)std::sqrt((double)x * (double)x + (double)y * (double)y);
            const float phase = (float)std::atan2((double)y, (double)x);

            // The fixture's current channel is opposite to its probe.
            EXPECT_TRUE(turned);
            EXPECT_EQ(turned, invert);
            EXPECT_EQ(bitsOf(current), bitsOf(a));
            EXPECT_EQ(bitsOf(probe), bitsOf(b));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(d.magnitude), std::bit_cast<std::uint32_t>(magnitude));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(d.phase), std::bit_cast<std::uint32_t>(phase));
            // Rules out a degenerate result in which the compensated probe cancels the current
            // entirely.
            EXPECT_GT(magnitude, 0.0F);
        }
    }
}

TEST(BitExact, InvertAboutMeanMatchesLiteralDerivation)
{
    for (int code : {50, 60}) {
        SCOPED_TRACE(code);
        // Non-integral samples, so that the float sum and the subtraction both round.
        std::array<float, kSamplesPerChannel> samples{};
        for (int j = 0; j < kSamplesPerChannel; ++j)
            samples[j] = test::kFixtureCurrent[j] + 0.1F * static_cast<float>(j);
        std::array<float, kSamplesPerChannel> expected = samples;
        // The mean uses only the first N samples (36 for code 50, otherwise 30), but every sample
        // of the channel is reflected about it.
        const int N = code == 50 ? 36 : 30;
        float sum = 0.0F;
        for (int j = 0; j < N; j++)
            sum = (float)((double)sum + (double)expected[j]);
        const float mean = (float)((double)sum / (double)N);
        for (int j = 0; j < kSamplesPerChannel; j++)
            expected[j] = (float)((double)mean - (double)expected[j]);

        // The call must return 0 and changes the samples in place.
        ASSERT_EQ(invertAboutMean(samples.data(), kSamplesPerChannel, code), 0);
        for (int j = 0; j < kSamplesPerChannel; ++j)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(samples[j]), std::bit_cast<std::uint32_t>(expected[j])) << j;
    }
}

}  // namespace
}  // namespace varnek
