#include "analysis/OscillogramData.h"
#include "evaluation/PPeriodException.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnek::analysis {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Counts around mid-scale: a fundamental of `peak1` (one period per 36 samples, 50 Hz) and a third
// harmonic of `peak3`, both in phase with sample 0; `sign` -1 turns the whole wave over.
std::array<float, kSamplesPerChannel> wave(double peak1, double peak3, double sign = 1) {
    std::array<float, kSamplesPerChannel> w{};
    for (int j = 0; j < kSamplesPerChannel; ++j)
        w[j] = static_cast<float>(32768.0 + sign * (peak1 * std::cos(kTwoPi * j / 36) + peak3 * std::cos(3 * kTwoPi * j / 36)));
    return w;
}

QByteArray blob(const std::array<float, kSamplesPerChannel>& current, const std::array<float, kSamplesPerChannel>& probe) {
    Waveforms w;
    w.current = current;
    w.probe = probe;
    return encodeMeasurements(w);
}

TEST(Oscillogram, HarmonicFieldsOfAKnownWaveform) {
    // Current: 3200 counts / 320 per mA = 10 mA peak with 5 % third; probe: 1950 counts / 19500 per
    // mA = 100 µA peak with 10 % third.
    const auto data = analyseOscillogram(blob(wave(3200, 160), wave(1950, 195)), 50, false);
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->currentMirrored);
    EXPECT_EQ(data->current1st, "10.0");
    EXPECT_EQ(data->current3rd, "5.0");
    EXPECT_EQ(data->probe1st, "100.0");
    EXPECT_EQ(data->probe3rd, "10.0");
    EXPECT_EQ(data->waveforms.current, wave(3200, 160));
}

TEST(Oscillogram, CurrentOppositeToTheProbeIsMirroredAboutItsMean) {
    const auto current = wave(3200, 160, -1);
    const auto data = analyseOscillogram(blob(current, wave(1950, 195)), 50, false);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->currentMirrored);
    float mean = 0;
    for (int j = 0; j < 36; ++j) mean += current[j];
    mean /= 36;
    for (int j = 0; j < kSamplesPerChannel; ++j) EXPECT_FLOAT_EQ(data->waveforms.current[j], mean - current[j]) << j;
    // The magnitudes do not depend on the polarity.
    EXPECT_EQ(data->current1st, "10.0");
    EXPECT_EQ(data->current3rd, "5.0");
}

TEST(Oscillogram, HighSerialSensorsUseTheirOwnScales) {
    // 2237 counts per mA on the current channel: 22370 counts peak is 10 mA.
    const auto data = analyseOscillogram(blob(wave(22370, 0), wave(13623.7, 0)), 50, true);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->current1st, "10.0");
    EXPECT_EQ(data->probe1st, "100.0");
}

TEST(Oscillogram, FlatChannelGivesAnEmptyPercentageNotInfinity) {
    const auto data = analyseOscillogram(blob(wave(3200, 160), wave(0, 0)), 50, false);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->probe1st, "0.0");
    EXPECT_EQ(data->probe3rd, "");
    EXPECT_EQ(data->current3rd, "5.0");
}

TEST(Oscillogram, DamagedBlobOrFrequency) {
    EXPECT_FALSE(analyseOscillogram(QByteArray(399, '\0'), 50, false));
    EXPECT_THROW(analyseOscillogram(blob(wave(1, 0), wave(1, 0)), 55, false), PPeriodException);
}

TEST(StoredResults, PercentageOnlyWhenBothValuesAreNonZero) {
    struct Case {
        double res, std, rec;
        StoredResultTexts expected;
    };
    const Case cases[] = {
        {12.34, 25.5, 50, {"12.3", "25.5", "51.0"}},
        {12.34, 25.5, 0, {"12.3", "", ""}},
        {12.34, 0, 50, {"12.3", "", ""}},
    };
    for (const Case& c : cases) {
        const auto t = storedResultTexts(c.res, c.std, c.rec);
        EXPECT_EQ(t.resCurrent, c.expected.resCurrent);
        EXPECT_EQ(t.stdCond, c.expected.stdCond);
        EXPECT_EQ(t.percent, c.expected.percent);
    }
}

}  // namespace
}  // namespace varnek::analysis
