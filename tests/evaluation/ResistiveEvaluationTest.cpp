// A resistive reading from record bytes to its LCDATATEMP record: the stored numbers with their
// exact float roundings, and every way the evaluation refuses a reading.
#include "EvaluationFixture.h"

#include "db/Statement.h"
#include "evaluation/HarmonicAnalysis.h"
#include "evaluation/ResistiveEvaluation.h"
#include "evaluation/Waveforms.h"

#include <bit>
#include <cmath>
#include <functional>

namespace varnek::test {
namespace {

using Button = Prompter::Button;

// Prompts are recorded as kind|text|buttons, in the order they were shown.
const std::string kVoltageMessage = "error|System voltage out of range.|OK";
const std::string kTimestampMessage =
    "error|Resistive leakage measurement: Erraneous timestamp. Do you want to use computer time instead?|Yes,No";
const std::string kNotRegistered = "info|Sensor ID not in database|OK";
const std::string kTypeMissing = "info|Arrester type not present in database|OK";
const std::string kDataWrong = "error|Manufacturer data not correct|OK";

// One LCDATATEMP row, with its columns read by name.
struct StoredReading {
    std::int64_t arrester;
    QString myDate;
    int temp;
    int voltage;
    double resCurrent;
    double stdCond;
    double recommended;
    QByteArray measurements;
    int tempId;
};

// Rows come back in rowid order, which is the order of insertion.
std::vector<StoredReading> temporaryReadings(const db::Database& db) {
    db::Statement s = db.prepare(QStringLiteral("SELECT * FROM LCDATATEMP ORDER BY rowid"));
    std::vector<StoredReading> out;
    while (s.step())
        out.push_back({s.integer(QStringLiteral("Arrester")), s.text(QStringLiteral("MyDate")),
                       static_cast<int>(s.integer(QStringLiteral("Temp"))),
                       static_cast<int>(s.integer(QStringLiteral("Voltage"))), s.real(QStringLiteral("ResCurrent")),
                       s.real(QStringLiteral("StdCond")), s.real(QStringLiteral("Recommended")),
                       s.blob(QStringLiteral("Measurements")), static_cast<int>(s.integer(QStringLiteral("TempID")))});
    return out;
}

// Raw counts are converted to float without scaling or offset.
Waveforms asFloats(const RecordSpec& r) {
    Waveforms w;
    for (std::size_t i = 0; i < 50; ++i) {
        w.current[i] = r.current[i];
        w.probe[i] = r.probe[i];
    }
    return w;
}

// The conversion written out step by step, every 32-bit rounding as a cast.
struct Expected {
    float i3res;
    float k;
    float resCurrent;
    float stdCond;
};

// Serials above 10510000 select the high analysis. The current is analysed as channel 0 and the
// probe as channel 1, then the steps run in the order align, compensate, subtract, with
// three-phase compensation only for mode 3.
Expected literalChain(const RecordSpec& r, int mode, double ratVoltage, int frequency, const ManufacturerSpec& m) {
    const bool high = std::stoll(r.serial.toStdString()) > 10510000;
    Waveforms w = asFloats(r);
    HarmonicComponents cur = analyseHarmonics(w.current.data(), 0, frequency, high);
    HarmonicComponents pro = analyseHarmonics(w.probe.data(), 1, frequency, high);
    alignPolarity(cur, pro);
    compensateProbe(cur, pro, mode == 3);
    const PhasorDifference d = phasorDifference(cur, pro);
    Expected e{};
    // Doubling turns the half peak into a peak, and multiplying by 1000 turns mA into µA, as the
    // worked numbers below show. The result is rounded to float.
    e.i3res = (float)((double)d.magnitude * 2.0 * 1000.0);
    const double tr3 = interpolateTemperatureFactor(m.thirdTemp, r.temperature);
    const double tr = interpolateTemperatureFactor(m.resTemp, r.temperature);
    // The voltage divided by sqrt(mode), then by the rated voltage with its fraction cut off,
    // gives for example 108/sqrt(3)/100 = 0.6235. The value is rounded to float before
    // interpolation.
    const float u = (float)((double)r.voltage / std::sqrt((double)mode) / std::trunc(ratVoltage));
    const double pu3 = interpolateVoltageFactor(m.thirdVoltage, (double)u);
    const double pu = interpolateVoltageFactor(m.resVoltage, (double)u);
    e.k = (float)(tr3 / tr * pu3 / pu);
    // With the default data, recommended/thirdStd is 600/240 = 2.5.
    e.resCurrent = (float)(m.recommended / m.thirdStd * (double)e.i3res * (double)e.k);
    e.stdCond = (float)((double)e.resCurrent * tr * pu);
    return e;
}

// The stored real holds a float's exact value, so converting it back to float gives that float's
// bits with no further rounding.
std::uint32_t bitsOf(double storedFloat) { return std::bit_cast<std::uint32_t>(static_cast<float>(storedFloat)); }

class ResistiveEvaluationTest : public DatabaseFixture {};

TEST_F(ResistiveEvaluationTest, StoresTheConvertedReadingWithItsWaveforms) {
    addArrester(arrester(10500001, 3, 100));
    const RecordSpec r;  // 108 kV three-phase on 100 kV rated: u = 0.6235; 25 °C
    // The last argument becomes the stored TempID.
    ASSERT_TRUE(evaluateResistiveRecord(context(), recordData(r), 3));
    EXPECT_TRUE(prompter.asked().empty());

    const auto rows = temporaryReadings(*db);
    ASSERT_EQ(rows.size(), 1U);
    const StoredReading& s = rows[0];
    EXPECT_EQ(s.arrester, 10500001);
    EXPECT_EQ(s.myDate, QStringLiteral("2024-06-15 10:30:05"));
    EXPECT_EQ(s.temp, 25);
    EXPECT_EQ(s.voltage, 108);
    EXPECT_EQ(s.tempId, 3);
    EXPECT_EQ(s.recommended, 600.0);

    // The physics, roughly: the probe's third harmonic (0.05 mA half peak) scaled by
    // 0.75 x 1.875 / 0.41026 stands at right angles to the current's (0.1 mA), so
    // I3res = 2000 x sqrt(0.1² + 0.17139²) = 396.9 µA peak. Then x 600/240, and the factors at
    // 25 °C (third 0.975, resistive 0.955) and u = 0.6235 (third 1.1912, resistive 1.1147).
    const double i3res = 2000.0 * std::hypot(0.1, 0.05 * 0.75 * 1.875 / (16000.0 / 19500.0 / 2.0));
    const double tr3 = 0.975, tr = 0.955;
    const double u = 108.0 / std::sqrt(3.0) / 100.0;
    const double pu3 = 1.25 - (u - 0.6) * 2.5, pu = 1.15 - (u - 0.6) * 1.5;
    const double stdCond = 2.5 * i3res * tr3 * pu3;
    // The rough calculation only has to agree to within 0.2% of stdCond. The exact agreement is
    // checked next.
    EXPECT_NEAR(s.stdCond, stdCond, stdCond * 2e-3);
    EXPECT_NEAR(s.resCurrent, stdCond / (tr * pu), stdCond * 2e-3);

    // Exactly: the float roundings of every step.
    const Expected e = literalChain(r, 3, 100, 50, ManufacturerSpec{});
    EXPECT_EQ(bitsOf(s.resCurrent), std::bit_cast<std::uint32_t>(e.resCurrent));
    EXPECT_EQ(bitsOf(s.stdCond), std::bit_cast<std::uint32_t>(e.stdCond));
    EXPECT_EQ(s.resCurrent, static_cast<double>(e.resCurrent));  // stored as the float's value
    EXPECT_EQ(s.stdCond, static_cast<double>(e.stdCond));

    // The raw counts, unscaled, current channel first.
    ASSERT_EQ(s.measurements.size(), 400);
    const auto w = decodeMeasurements(s.measurements);
    ASSERT_TRUE(w.has_value());
    const Waveforms raw = asFloats(r);
    EXPECT_EQ(w->current, raw.current);
    EXPECT_EQ(w->probe, raw.probe);
}

TEST_F(ResistiveEvaluationTest, TheStoredBitsDependOnEachRounding) {
    // Guards the exact checks: at 39 °C each of these slips (a value kept in double that is
    // rounded to float, or the reverse) changes the stored current of this reading.
    addArrester(arrester(10500001, 3, 100));
    RecordSpec r;
    r.temperature = 39;
    // The mode comes from the registered arrester (3 here). The final argument is only the TempID,
    // which is why the chain below uses mode 3.
    ASSERT_TRUE(evaluateResistiveRecord(context(), recordData(r), 1));
    const auto rows = temporaryReadings(*db);
    ASSERT_EQ(rows.size(), 1U);
    const Expected e = literalChain(r, 3, 100, 50, ManufacturerSpec{});
    ASSERT_EQ(bitsOf(rows[0].resCurrent), std::bit_cast<std::uint32_t>(e.resCurrent));
    ASSERT_EQ(bitsOf(rows[0].stdCond), std::bit_cast<std::uint32_t>(e.stdCond));

    const ManufacturerSpec m;
    const double tr3 = interpolateTemperatureFactor(m.thirdTemp, 39);
    const double tr = interpolateTemperatureFactor(m.resTemp, 39);
    const double exactU = 108.0 / std::sqrt(3.0) / 100.0;
    // u rounded through float, as the chain does.
    const double floatU = (float)exactU;
    const double pu3 = interpolateVoltageFactor(m.thirdVoltage, floatU);
    const double pu = interpolateVoltageFactor(m.resVoltage, floatU);
    const double exactI3res = (double)e.i3res;  // rounded; the unrounded one comes from the phasor
    Waveforms w = asFloats(r);
    // Serial 10500001 is not above 10510000, so the normal analysis is used.
    HarmonicComponents cur = analyseHarmonics(w.current.data(), 0, 50, false);
    HarmonicComponents pro = analyseHarmonics(w.probe.data(), 1, 50, false);
    alignPolarity(cur, pro);
    compensateProbe(cur, pro, true);
    const double unroundedI3res = (double)phasorDifference(cur, pro).magnitude * 2.0 * 1000.0;

    // Slip: k is kept in double instead of being rounded to float.
    const float kInDouble = (float)(2.5 * exactI3res * (tr3 / tr * pu3 / pu));
    // Slip: the voltage factors are interpolated at the unrounded u.
    const float uInDouble = (float)(2.5 * exactI3res *
                                    (double)(float)(tr3 / tr * interpolateVoltageFactor(m.thirdVoltage, exactU) /
                                                    interpolateVoltageFactor(m.resVoltage, exactU)));
    // Slip: I3res is used before it is rounded to float.
    const float i3resInDouble = (float)(2.5 * unroundedI3res * (double)e.k);
    // Slip: tr and pu are rounded to float before stdCond is formed.
    const float factorsInFloat = (float)((double)e.resCurrent * (double)(float)tr * (double)(float)pu);

    // If any slip produced the same bits, the exact checks could not catch that mistake.
    EXPECT_NE(std::bit_cast<std::uint32_t>(kInDouble), bitsOf(rows[0].resCurrent));
    EXPECT_NE(std::bit_cast<std::uint32_t>(uInDouble), bitsOf(rows[0].resCurrent));
    EXPECT_NE(std::bit_cast<std::uint32_t>(i3resInDouble), bitsOf(rows[0].resCurrent));
    EXPECT_NE(std::bit_cast<std::uint32_t>(factorsInFloat), bitsOf(rows[0].stdCond));
}

struct ChainCase {
    const char* name;
    QByteArray serial;
    int mode;
    double ratVoltage;
    int voltage;
    int frequency;
    int temperature;
};

class ResistiveChainTest : public DatabaseFixture, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ResistiveChainTest, FollowsTheFloatChainForEachInstallation) {
    const ChainCase& c = GetParam();
    RecordSpec r;
    r.serial = c.serial;
    r.voltage = c.voltage;
    r.temperature = c.temperature;
    // The period passed to cosineSamples is 30 for a 60 Hz arrester and 36 otherwise.
    const int period = c.frequency == 60 ? 30 : 36;
    r.current = cosineSamples(32768, 1200, 64, 0, period);
    r.probe = cosineSamples(32768, 16000, 1950, std::numbers::pi / 2, period);
    // The arrester is registered under the serial's numeric value, with the case's mode, rated
    // voltage and frequency.
    addArrester(arrester(std::stoll(c.serial.toStdString()), c.mode, c.ratVoltage, c.frequency));

    ASSERT_TRUE(evaluateResistiveRecord(context(), recordData(r), 1));
    const auto rows = temporaryReadings(*db);
    ASSERT_EQ(rows.size(), 1U);
    const Expected e = literalChain(r, c.mode, c.ratVoltage, c.frequency, ManufacturerSpec{});
    EXPECT_EQ(bitsOf(rows[0].resCurrent), std::bit_cast<std::uint32_t>(e.resCurrent));
    EXPECT_EQ(bitsOf(rows[0].stdCond), std::bit_cast<std::uint32_t>(e.stdCond));
}

// u is 0.6235 in the three-phase cases and 0.62 for SinglePhase. 99.9 kV is cut to 99 in the
// ratio. ColdAndLowRatio sits at u = 0.4, the lowest ratio accepted, at -20 °C. HighSerial takes
// the high analysis.
INSTANTIATE_TEST_SUITE_P(
    Installations, ResistiveChainTest,
    ::testing::Values(ChainCase{"ThreePhase", "10500001", 3, 100, 108, 50, 25},
                      ChainCase{"SinglePhase", "10500001", 1, 100, 62, 50, 25},
                      ChainCase{"HighSerial", "10510001", 3, 100, 108, 50, 25},
                      ChainCase{"SixtyHertz", "10500001", 3, 100, 108, 60, 25},
                      ChainCase{"RatedVoltageTruncated", "10500001", 3, 99.9, 108, 50, -5},
                      ChainCase{"ColdAndLowRatio", "10500001", 1, 100, 40, 50, -20}),
    [](const auto& info) { return std::string(info.param.name); });

// change edits the arrester, the manufacturer data and the record before setup. answers are
// consumed in order, one per prompt. messages lists the expected prompts in order.
struct FailureCase {
    const char* name;
    std::function<void(db::ArresterRecord&, ManufacturerSpec&, RecordSpec&)> change;
    bool registered;
    std::deque<Button> answers;
    bool result;
    std::vector<std::string> messages;
};

class ResistiveFailureTest : public DatabaseFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ResistiveFailureTest, ShowsItsMessagesAndStoresOnlyAcceptedReadings) {
    const FailureCase& c = GetParam();
    db::ArresterRecord a = arrester(10500001, 3, 100);
    ManufacturerSpec m;
    RecordSpec r;
    c.change(a, m, r);
    if (c.registered) addArrester(a);
    // The table is replaced with the possibly edited spec under its own type, so an arrester whose
    // type was changed finds no row.
    manufacturer.rows = {{m.type, m}};
    answer(c.answers);

    EXPECT_EQ(evaluateResistiveRecord(context(), recordData(r), 2), c.result);
    EXPECT_EQ(messages(), c.messages);
    // Exactly one temporary row when the reading is accepted, and none otherwise.
    EXPECT_EQ(count(db::Table::LCDataTemp), c.result ? 1 : 0);
}

const auto kNoChange = [](db::ArresterRecord&, ManufacturerSpec&, RecordSpec&) {};

// For the voltage prompt, Ok refuses the reading, while None, a dismissed prompt, lets evaluation
// continue. A ratio of 0.39 or 0.91 is out of range. A serial containing a letter is reported as
// unregistered. Zero resistive factors or a zero third-harmonic standard give the data-wrong
// message. For a bad time stamp, Yes takes computer time and No refuses. Each refusal leaves
// nothing stored.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ResistiveFailureTest,
    ::testing::Values(
        // 100 kV three-phase on 60 kV rated: u = 0.962.
        FailureCase{"VoltageHighConfirmed",
                    [](auto& a, auto&, auto& r) { a.ratVoltage = 60; r.voltage = 100; }, true, {Button::Ok},
                    false, {kVoltageMessage}},
        FailureCase{"VoltageHighDismissed",
                    [](auto& a, auto&, auto& r) { a.ratVoltage = 60; r.voltage = 100; }, true, {Button::None},
                    true, {kVoltageMessage}},
        FailureCase{"VoltageLow", [](auto& a, auto&, auto& r) { a.mode = 1; r.voltage = 39; }, true, {Button::Ok},
                    false, {kVoltageMessage}},
        // u = 0.4 and 0.9 as floats lie inside the accepted range; 0.91 does not.
        FailureCase{"VoltageAtLowerEdge", [](auto& a, auto&, auto& r) { a.mode = 1; r.voltage = 40; }, true, {},
                    true, {}},
        FailureCase{"VoltageAtUpperEdge", [](auto& a, auto&, auto& r) { a.mode = 1; r.voltage = 90; }, true, {},
                    true, {}},
        FailureCase{"VoltageOverUpperEdge", [](auto& a, auto&, auto& r) { a.mode = 1; r.voltage = 91; }, true,
                    {Button::Ok}, false, {kVoltageMessage}},
        // No rated voltage: the ratio is no number, which is out of range as well.
        FailureCase{"NoRatedVoltage", [](auto& a, auto&, auto& r) { a.ratVoltage = 0; r.voltage = 0; }, true,
                    {Button::Ok}, false, {kVoltageMessage}},
        // 0.5 kV passes the check once dismissed, then truncates to 0 kV for the conversion,
        // which would divide by zero.
        FailureCase{"RatedVoltageUnderOneKilovolt", [](auto& a, auto&, auto& r) { a.mode = 1; a.ratVoltage = 0.5; r.voltage = 0; },
                    true, {Button::None, Button::Ok}, false, {kVoltageMessage, kDataWrong}},
        FailureCase{"SensorNotRegistered", kNoChange, false, {}, false, {kNotRegistered}},
        FailureCase{"SerialNotANumber", [](auto&, auto&, auto& r) { r.serial = "1050O001"; }, true, {}, false,
                    {kNotRegistered}},
        FailureCase{"TypeMissing", [](auto& a, auto&, auto&) { a.type = QStringLiteral("VX-99"); }, true, {},
                    false, {kTypeMissing}},
        FailureCase{"ResistiveTemperatureFactorZero", [](auto&, auto& m, auto&) { m.resTemp.fill(0); }, true, {},
                    false, {kDataWrong}},
        FailureCase{"ResistiveVoltageFactorZero", [](auto&, auto& m, auto&) { m.resVoltage.fill(0); }, true, {},
                    false, {kDataWrong}},
        FailureCase{"ThirdHarmonicStandardZero", [](auto&, auto& m, auto&) { m.thirdStd = 0; }, true, {}, false,
                    {kDataWrong}},
        FailureCase{"TimestampRefused", [](auto&, auto&, auto& r) { r.stamp[2] = 13; }, true, {Button::No}, false,
                    {kTimestampMessage}},
        FailureCase{"TimestampReplaced", [](auto&, auto&, auto& r) { r.stamp[2] = 13; }, true, {Button::Yes}, true,
                    {kTimestampMessage}},
        // After the voltage message was dismissed, the time stamp is still checked.
        FailureCase{"VoltageThenTimestamp",
                    [](auto& a, auto&, auto& r) { a.ratVoltage = 60; r.voltage = 100; r.stamp[4] = 24; }, true,
                    {Button::None, Button::No}, false, {kVoltageMessage, kTimestampMessage}},
        // A dead probe gives no scale for its third harmonic: refused, nothing stored.
        FailureCase{"FlatProbe", [](auto&, auto&, auto& r) { r.probe.fill(32768); }, true, {}, false, {kDataWrong}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResistiveEvaluationTest, AcceptedComputerTimeIsStoredToTheSecond) {
    addArrester(arrester(10500001));
    RecordSpec r;
    // This date does not exist, so the time-stamp prompt is shown.
    r.stamp = {20, 24, 2, 30, 10, 0, 0};  // 30 February
    answer({Button::Yes});
    ASSERT_TRUE(evaluateResistiveRecord(context(), recordData(r), 1));
    // The stored date is the time supplied by the fixture's clock, written in the same layout as
    // record dates and cut to whole seconds.
    EXPECT_EQ(temporaryReadings(*db).at(0).myDate, QStringLiteral("2025-01-02 03:04:05"));
}

TEST_F(ResistiveEvaluationTest, AnUnknownFrequencyCodeIsNotHandledHere) {
    // The frequency 45 is neither 50 nor 60.
    addArrester(arrester(10500001, 3, 100, 45));
    // This failure comes out as an exception rather than a prompt, and nothing is stored.
    EXPECT_THROW(evaluateResistiveRecord(context(), recordData(RecordSpec{}), 1), PPeriodException);
    EXPECT_EQ(count(db::Table::LCDataTemp), 0);
}

TEST_F(ResistiveEvaluationTest, ACutOffRecordIsAnError) {
    addArrester(arrester(10500001));
    // 221 bytes are one short of a whole record. The call returns false without showing any
    // prompt.
    EXPECT_FALSE(evaluateResistiveRecord(context(), recordData(RecordSpec{}).left(221), 1));
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_EQ(count(db::Table::LCDataTemp), 0);
}

TEST_F(ResistiveEvaluationTest, EachReadingOfASessionGetsItsOwnRecord) {
    addArrester(arrester(10500001));
    addArrester(arrester(10510007));
    RecordSpec second;
    second.serial = "10510007";
    // Each call stores its own row under the TempID it is given, in call order.
    ASSERT_TRUE(evaluateResistiveRecord(context(), recordData(RecordSpec{}), 1));
    ASSERT_TRUE(evaluateResistiveRecord(context(), recordData(second), 2));
    const auto rows = temporaryReadings(*db);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].arrester, 10500001);
    EXPECT_EQ(rows[0].tempId, 1);
    EXPECT_EQ(rows[1].arrester, 10510007);
    EXPECT_EQ(rows[1].tempId, 2);
    // The high-serial scales make the same counts a different current.
    EXPECT_NE(rows[0].resCurrent, rows[1].resCurrent);
}

}  // namespace
}  // namespace varnek::test
