/*
 * Tests three steps of the harmonic analysis separately, each on hand-built HarmonicComponents
 * whose fields are fundamental magnitude, fundamental phase, third magnitude and third phase, in
 * that order. alignPolarity turns the current's phases by pi when its fundamental lies more than a
 * right angle from the probe's. compensateProbe rescales only the probe's third-harmonic
 * magnitude. phasorDifference subtracts the two third-harmonic phasors. Each test checks both the
 * fields a step must change and those it must leave as they were.
 */
#include "evaluation/HarmonicAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace varnek {
namespace {

constexpr double kPi = std::numbers::pi;

// The value is computed in double and rounded to float once at the end, so 170 degrees becomes the
// float nearest 2.9671.
float radians(double degrees)
{
    return static_cast<float>(degrees * kPi / 180.0);
}

struct PolarityCase {
    double differenceDegrees;  // current fundamental minus probe fundamental
    // Whether alignPolarity should report a turn and shift both of the current's phases by pi.
    bool turned;
};

class Polarity : public ::testing::TestWithParam<PolarityCase> {};

TEST_P(Polarity, TurnsCurrentWhenFoldedAngleExceedsRightAngle)
{
    const PolarityCase& c = GetParam();
    // Split the difference so that both phases stay within -pi..pi.
    const HarmonicComponents probe{5.0F, radians(-c.differenceDegrees / 2), 0.2F, 1.25F};
    // A third phase of -2.5 ends near -5.64 after a turn, which is below -pi, so the check below
    // can tell that the result is not wrapped.
    const HarmonicComponents original{1.5F, radians(c.differenceDegrees / 2), 0.05F, -2.5F};
    HarmonicComponents current = original;

    // The return value reports whether the turn was made.
    EXPECT_EQ(alignPolarity(current, probe), c.turned);

    // Magnitudes stay bit-identical whether or not the current is turned.
    EXPECT_EQ(current.fundamentalMagnitude, original.fundamentalMagnitude);
    EXPECT_EQ(current.thirdMagnitude, original.thirdMagnitude);
    if (c.turned) {
        // Exactly pi less, rounded once; no wrapping back into -pi..pi.
        EXPECT_EQ(current.fundamentalPhase, static_cast<float>(original.fundamentalPhase - kPi));
        EXPECT_EQ(current.thirdPhase, static_cast<float>(original.thirdPhase - kPi));
        EXPECT_LT(current.thirdPhase, -kPi);
    } else {
        EXPECT_EQ(current.fundamentalPhase, original.fundamentalPhase);
        EXPECT_EQ(current.thirdPhase, original.thirdPhase);
    }
}

// The difference is folded into -180..180 before it is compared with 90. So 350 folds to -10 and
// is kept, 200 folds to -160 and turns, 265 folds to -95 and turns, and 275 folds to -85 and is
// kept.
INSTANTIATE_TEST_SUITE_P(Differences, Polarity,
                         ::testing::Values(PolarityCase{170, true}, PolarityCase{-170, true},
                                           PolarityCase{80, false}, PolarityCase{-80, false},
                                           PolarityCase{350, false}, PolarityCase{-350, false},
                                           PolarityCase{200, true}, PolarityCase{-200, true},
                                           PolarityCase{0, false}, PolarityCase{95, true},
                                           PolarityCase{265, true}, PolarityCase{275, false}));

TEST(CompensateProbe, ScalesThirdHarmonicByFundamentalRatioAndModeFactor)
{
    struct Case {
        bool threePhase;
        // The fundamental ratio is 2.0/0.5 = 4. Three-phase mode uses f = 0.75, giving 0.1*0.75*4
        // = 0.3, and single-phase mode uses f = 1, giving 0.4.
        float expected;  // 0.1 * f * (2.0 / 0.5)
    };
    for (const Case& c : {Case{true, 0.3F}, Case{false, 0.4F}}) {
        SCOPED_TRACE(c.threePhase);
        const HarmonicComponents current{2.0F, 0.3F, 0.08F, 1.0F};
        HarmonicComponents probe{0.5F, -0.4F, 0.1F, 2.0F};

        // Only probe.thirdMagnitude changes; the current is only read.
        EXPECT_TRUE(compensateProbe(current, probe, c.threePhase));

        EXPECT_FLOAT_EQ(probe.thirdMagnitude, c.expected);
        EXPECT_EQ(probe.fundamentalMagnitude, 0.5F);
        EXPECT_EQ(probe.fundamentalPhase, -0.4F);
        EXPECT_EQ(probe.thirdPhase, 2.0F);
    }
}

TEST(CompensateProbe, RefusesProbeWithoutFundamental)
{
    const HarmonicComponents current{2.0F, 0.3F, 0.08F, 1.0F};
    // A probe with no fundamental gives no ratio to scale by. The call is refused in both modes.
    HarmonicComponents probe{0.0F, 0.0F, 0.0F, 0.0F};
    EXPECT_FALSE(compensateProbe(current, probe, true));
    EXPECT_EQ(probe.thirdMagnitude, 0.0F);

    // A nonzero third magnitude shows that a refusal leaves the field as it was rather than
    // zeroing it.
    probe.thirdMagnitude = 0.25F;
    EXPECT_FALSE(compensateProbe(current, probe, false));
    EXPECT_EQ(probe.thirdMagnitude, 0.25F);
}

TEST(PhasorDifferenceTest, SubtractsThirdHarmonicPhasors)
{
    struct Case {
        float aMagnitude, aPhase, bMagnitude, bPhase;
        double magnitude, phase;
    };
    const float quarter = static_cast<float>(kPi / 2);
    // Each case is a minus b on third-harmonic phasors. In quadrature, 1 at 90 degrees minus 1 at
    // 0 degrees is (-1, 1), which has magnitude sqrt(2) and phase 3pi/4.
    const Case cases[] = {
        {2.0F, 0.0F, 0.5F, 0.0F, 1.5, 0.0},                       // in phase: sizes subtract
        {1.0F, 0.0F, 1.0F, 0.0F, 0.0, 0.0},                       // equal: nothing resistive
        {1.0F, quarter, 1.0F, 0.0F, std::sqrt(2.0), 3 * kPi / 4},  // quadrature
        {0.5F, 0.0F, 1.0F, static_cast<float>(kPi), 1.5, 0.0},   // opposite: sizes add
        {0.25F, -1.0F, 0.0F, 2.0F, 0.25, -1.0},                   // no probe harmonic
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aMagnitude << "/" << c.aPhase << " - " << c.bMagnitude
                                        << "/" << c.bPhase);
        // The fundamentals differ between a and b, yet they must not enter the result.
        const HarmonicComponents a{3.0F, 0.1F, c.aMagnitude, c.aPhase};
        const HarmonicComponents b{4.0F, 0.2F, c.bMagnitude, c.bPhase};
        const PhasorDifference d = phasorDifference(a, b);
        EXPECT_NEAR(d.magnitude, c.magnitude, 1e-6);
        // A zero-length difference has no meaningful angle, so its phase is not checked.
        if (c.magnitude > 0) {
            EXPECT_NEAR(d.phase, c.phase, 1e-6);
        }
    }
}

}  // namespace
}  // namespace varnek
