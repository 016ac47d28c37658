// The synthesised waveforms give the PC the resistive third harmonic the simulator promises.
// The PC's own harmonic analysis is run on the samples as the receive evaluation runs it.

#include "ExpectedReading.h"
#include "Harmonics.h"
#include "ReadingGenerator.h"
#include "SensorReading.h"
#include "Waveform.h"
#include "evaluation/HarmonicAnalysis.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace varnek::sim {
namespace {

// A named sensor, plus the resistive third harmonic in microamperes that its expectation must
// report.
struct WaveCase {
    const char* name;
    SensorSpec given;
    double requestedMicroAmp;  // < 0: no resistive third requested
};

// Builds a sensor spec from serial, frequency, mode and the two channels; all other fields keep
// their defaults.
SensorSpec sensor(const char* serial, int frequency, int mode, ChannelSpec current, ChannelSpec probe) {
    SensorSpec s;
    s.serial = QString::fromLatin1(serial);
    s.frequency = frequency;
    s.mode = mode;
    s.current = current;
    s.probe = probe;
    return s;
}

// A channel with an explicit fundamental and third harmonic, each given as a magnitude and a phase
// in degrees.
ChannelSpec channel(double f, double fPhase, double t, double tPhase) {
    ChannelSpec c;
    c.fundamental = f;
    c.fundamentalPhase = fPhase;
    c.third = t;
    c.thirdPhase = tPhase;
    return c;
}

// A channel with no explicit third harmonic but a resistive one; in the cases below, a resistive
// 0.06 is requested as 60 µA.
ChannelSpec resistive(double f, double fPhase, double r, double rPhase) {
    ChannelSpec c = channel(f, fPhase, 0, 0);
    c.resistiveThird = r;
    c.resistiveThirdPhase = rPhase;
    return c;
}

// What the receive evaluation computes: both analyses, polarity, compensation, difference.
double pcResistiveThirdMicroAmp(const SensorReading& r) {
    // The samples are narrowed to float, the type the PC's analysis takes.
    std::array<float, 50> current{};
    std::array<float, 50> probe{};
    for (std::size_t i = 0; i < 50; ++i) {
        current[i] = r.current[i];
        probe[i] = r.probe[i];
    }
    // Serials above 10510000 switch both channels to the high scale, which changes how counts
    // convert to current.
    const bool high = isHighSerial(r.given.serial);
    HarmonicComponents c = analyseHarmonics(current.data(), kCurrentChannel, r.given.frequency, high);
    HarmonicComponents p = analyseHarmonics(probe.data(), kProbeChannel, r.given.frequency, high);
    // Polarity is aligned before compensation, so an inverted current channel is turned first.
    alignPolarity(c, p);
    compensateProbe(c, p, r.given.mode == 3);
    // The factor of 2000 brings the difference magnitude to the microampere-peak scale of
    // i3resMicroAmpPeak, which the test compares it with.
    return phasorDifference(c, p).magnitude * 2.0F * 1000.0F;
}

class WaveformCases : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveformCases, PcFindsTheResistiveThirdHarmonicTheExpectationNames) {
    const WaveCase& c = GetParam();
    const SensorReading r = synthesiseReading(c.given);
    // The expectation reports both the nominal value and the value worked out again from the
    // rounded samples.
    const QJsonObject res = expectedReading(r, QDateTime::currentDateTime())
                                .value("expected").toObject().value("resistive").toObject();
    const double nominal = res.value("i3resMicroAmpPeak").toDouble();
    const double fromSamples = res.value("i3resFromSamplesMicroAmpPeak").toDouble();
    const double pc = pcResistiveThirdMicroAmp(r);

    // The explicit-harmonic case passes -1 and so skips the comparison with a requested value.
    if (c.requestedMicroAmp >= 0) {
        EXPECT_NEAR(nominal, c.requestedMicroAmp, 1e-6);
    }
    // Rounding the samples to whole counts moves the result by about a microampere at most.
    EXPECT_NEAR(fromSamples, nominal, 1.5);
    // The PC's float arithmetic agrees with the double-precision expectation.
    EXPECT_NEAR(pc, fromSamples, 0.01 + fromSamples * 1e-4);
    // No case may produce synthesis warnings.
    EXPECT_TRUE(r.warnings.isEmpty());
}

// The simulator's own analysis of the current samples must recover the fundamental and third
// harmonic it synthesised. The phase difference is wrapped so that angles on either side of ±180°
// compare as close.
TEST_P(WaveformCases, AnalysedChannelsMatchTheirNominalComponents) {
    const WaveCase& c = GetParam();
    const SensorReading r = synthesiseReading(c.given);
    const bool high = isHighSerial(c.given.serial);
    const Harmonics measured = analyseSamples(r.current, c.given.frequency, countsPerMilliAmp(CurrentChannel, high));
    const Harmonics nominal = nominalHarmonics(r.given.current);
    EXPECT_NEAR(measured.fundamentalMagnitude, nominal.fundamentalMagnitude, 1e-3);
    EXPECT_NEAR(wrapPhase(measured.fundamentalPhase - nominal.fundamentalPhase), 0.0, 2e-3);
    EXPECT_NEAR(measured.thirdMagnitude, nominal.thirdMagnitude, 1e-3);
}

// The cases cover both frequencies, modes 1 and 3, a high serial, inverted currents and an
// explicit third harmonic; each case's name field becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Sensors, WaveformCases,
    ::testing::Values(
        WaveCase{"ThreePhase50Hz", sensor("10500123", 50, 3, resistive(1.2, 80, 0.06, 30), channel(0.02, 78, 0.0006, -120)), 60.0},
        WaveCase{"SinglePhase60HzHighSerial",
                 sensor("10510007", 60, 1, resistive(0.9, -100, 0.045, -150), channel(0.015, -95, 0.0003, 10)), 45.0},
        // current wired the other way round: the PC turns it by 180° before subtracting
        WaveCase{"InvertedCurrent", sensor("10500200", 50, 3, resistive(1.0, 175, 0.08, 60), channel(0.03, -10, 0.0009, 33)), 80.0},
        WaveCase{"InvertedSinglePhase60Hz",
                 sensor("10500201", 60, 1, resistive(1.6, -90, 0.12, 100), channel(0.02, 95, 0.0005, -60)), 120.0},
        WaveCase{"ExplicitThirdHarmonic",
                 sensor("10500300", 50, 3, channel(1.1, 20, 0.05, 40), channel(0.025, 25, 0.0004, 170)), -1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// At 60 Hz a period is 30 samples, so θ steps by 2π/30. Each component enters as cos(kθ − phase),
// which is why a phase of -100° appears as +100°. The 0.5 tolerance allows for rounding to whole
// counts.
TEST(Waveform, SamplesFollowTheDocumentedFormula) {
    ChannelSpec c = channel(0.9, -100, 0.05, 40);
    c.offset = 30000;
    const Samples s = synthesise(c, 60, 2237.0);
    for (int j = 0; j < 50; ++j) {
        const double theta = 2 * std::numbers::pi * j / 30;
        const double x = 30000 + 2237 * (0.9 * std::cos(theta + 100 * std::numbers::pi / 180) +
                                         0.05 * std::cos(3 * theta - 40 * std::numbers::pi / 180));
        EXPECT_NEAR(s[static_cast<std::size_t>(j)], x, 0.5 + 1e-6) << "sample " << j;
    }
}

TEST(Waveform, SamplesOutsideTheConverterRangeAreClippedAndCounted) {
    ChannelSpec c = channel(300.0, 0, 0, 0);  // 96000 counts peak at 320 counts/mA
    int clipped = 0;
    // The number of clipped samples comes back through the optional pointer.
    const Samples s = synthesise(c, 50, 320.0, &clipped);
    EXPECT_GT(clipped, 0);
    // Samples are held to the 16-bit range from 0 to 65535.
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 65535);
    EXPECT_EQ(*std::min_element(s.begin(), s.end()), 0);
}

// At 50 Hz only the first 36 samples count. Half of them are 30000 and half 31600, so the integer
// mean is 30800 and the peak above it is 800 counts, which is 2.5 mA at 320 counts/mA.
TEST(TotalCurrent, PeakAboveIntegerMeanOverOnePeriod) {
    Samples s{};
    for (std::size_t i = 0; i < 50; ++i) s[i] = i % 2 == 0 ? 30000 : 31600;
    EXPECT_DOUBLE_EQ(totalCurrentPeak(s, 50, 320.0), 2.5);
    EXPECT_DOUBLE_EQ(totalCurrentPeak(s, 50, 2237.0), 800.0 / 2237.0);
    s[40] = 65000;  // outside the 36-sample period
    EXPECT_DOUBLE_EQ(totalCurrentPeak(s, 50, 320.0), 2.5);
}

TEST(ChannelScales, HighSerialSwitchesBothChannels) {
    // 10510000 is the last low serial and 10510001 the first high one.
    EXPECT_FALSE(isHighSerial(QStringLiteral("10510000")));
    EXPECT_TRUE(isHighSerial(QStringLiteral("10510001")));
    EXPECT_EQ(countsPerMilliAmp(CurrentChannel, false), 320.0);
    EXPECT_EQ(countsPerMilliAmp(ProbeChannel, false), 19500.0);
    EXPECT_EQ(countsPerMilliAmp(CurrentChannel, true), 2237.0);
    EXPECT_EQ(countsPerMilliAmp(ProbeChannel, true), 136237.0);
    // One period is 36 samples at 50 Hz and 30 samples at 60 Hz.
    EXPECT_EQ(samplesPerPeriod(50), 36);
    EXPECT_EQ(samplesPerPeriod(60), 30);
}

// With the defaults, an entry is a 50 Hz, mode 3 sensor at 132 system voltage and 120 rated
// voltage.
SetupEntry entry(const QString& serial, int lastSeq, std::array<int, 6> lastSurge, const char* frequency = "50", int mode = 3) {
    SetupEntry e;
    e.station = QStringLiteral("AB__T1__R__");
    e.serial = serial;
    e.systemVoltage = QStringLiteral("132");
    e.frequency = QString::fromLatin1(frequency);
    e.lastSurge = lastSurge;
    e.lastSeq = lastSeq;
    e.mode = mode;
    e.ratedVoltage = 120;
    return e;
}

// Forty generated sensors alternate between 50 and 60 Hz and mix modes 1 and 3. Each must come out
// the same for the same inputs and stay within plausible ranges.
TEST(GeneratedReadings, ArePlausibleAndRepeatable) {
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0, 0));
    int inverted = 0;
    int withSurges = 0;
    for (int n = 0; n < 40; ++n) {
        // Serials step by 37 from 10500100, so all forty stay below the high-serial threshold.
        const QString serial = QString::number(10500100 + n * 37);
        const SetupEntry e = entry(serial, 40 + n, {24, 5, 1, 8, 0, 0}, n % 2 ? "60" : "50", n % 3 ? 3 : 1);
        const SensorSpec s = generateSensor(e, n, now);
        SCOPED_TRACE(serial.toStdString());
        // The same entry, index and time give the same resistive third harmonic.
        EXPECT_EQ(generateSensor(e, n, now).current.resistiveThird, s.current.resistiveThird);
        EXPECT_EQ(s.serial, serial);
        EXPECT_EQ(s.frequency, n % 2 ? 60 : 50);
        EXPECT_EQ(s.mode, n % 3 ? 3 : 1);
        EXPECT_EQ(s.voltage, 132);
        EXPECT_GE(s.temperature, 5);
        EXPECT_LE(s.temperature, 30);

        const SensorReading r = synthesiseReading(s);
        const double i3 = pcResistiveThirdMicroAmp(r);
        EXPECT_GE(i3, 18.0);
        EXPECT_LE(i3, 152.0);
        const QJsonObject expected = expectedReading(r, now).value("expected").toObject();
        EXPECT_NEAR(expected.value("resistive").toObject().value("i3resMicroAmpPeak").toDouble(),
                    *s.current.resistiveThird * 2000.0 / 2.0, 1e-6);
        // Counted across all sensors to show that both polarities occur.
        inverted += expected.value("resistive").toObject().value("polarityInverted").toBool() ? 1 : 0;

        // every surge is new: after the last downloaded one, before now, numbered on from it
        const QJsonArray surges = expected.value("surges").toArray();
        EXPECT_EQ(surges.size(), static_cast<qsizetype>(s.surges.size()));
        withSurges += s.surges.empty() ? 0 : 1;
        for (const QJsonValue v : surges) {
            const QDateTime when = QDateTime::fromString(v.toObject().value("time").toString(), Qt::ISODate);
            EXPECT_GT(when, QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
            EXPECT_LT(when, now);
            // Generated surges are numbered on from the entry's lastSeq.
            EXPECT_GT(v.toObject().value("seqNr").toInt(), 40 + n);
        }
        EXPECT_TRUE(r.warnings.isEmpty());
    }
    EXPECT_GT(inverted, 0);
    EXPECT_LT(inverted, 40);
    // More than half of the sensors must have surges.
    EXPECT_GT(withSurges, 20);
}

// When no earlier download is recorded, surges must fall in the 30 days before now and be numbered
// from 1.
TEST(GeneratedReadings, ANeverDownloadedSensorGetsSurgesFromTheLastMonth) {
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0, 0));
    for (int n = 0; n < 10; ++n) {
        const SensorSpec s = generateSensor(entry(QString::number(10500001 + n), 0, {0, 0, 0, 0, 0, 0}), 0, now);
        for (const SurgeSpec& surge : s.surges) {
            EXPECT_GE(surge.seq, 1);
            // The year is the first time field times 100 plus the second, so 20 and 24 give 2024.
            const QDateTime when(QDate(surge.time[0] * 100 + surge.time[1], surge.time[2], surge.time[3]),
                                 QTime(surge.time[4], surge.time[5], surge.time[6]));
            EXPECT_GE(when, now.addDays(-30));
            EXPECT_LT(when, now);
        }
    }
}

}  // namespace
}  // namespace varnek::sim
