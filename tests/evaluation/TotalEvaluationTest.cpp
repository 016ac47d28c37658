// Total leakage readings: integer mean and peak over one period, the two scales, and the
// TOTALLEAKAGETEMP record.
#include "EvaluationFixture.h"

#include "db/Statement.h"
#include "evaluation/TotalEvaluation.h"

namespace varnek::test {
namespace {

using Button = Prompter::Button;

// Puts `low` at even positions and `high` at odd ones, so an even-length window holds as many of
// each and its mean is exactly their midpoint, e.g. 30800 for 30000 and 31600.
Samples alternating(int low, int high) {
    Samples s{};
    for (std::size_t j = 0; j < s.size(); ++j) s[j] = static_cast<std::uint16_t>(j % 2 ? high : low);
    return s;
}

TEST(TotalLeakagePeak, MeanIsTruncatedAndOnlyThePeriodCounts) {
    Samples s = alternating(30000, 31600);
    // The 36-sample period holds 18 samples of each value: (18 · 30000 + 18 · 31600) / 36 = 30800.
    EXPECT_EQ(totalLeakagePeak(s, 50).mean, 30800);
    EXPECT_EQ(totalLeakagePeak(s, 50).peak, 31600);

    // A larger sample after the period changes nothing: position 40 at 50 Hz, 32 at 60 Hz.
    s[40] = 65535;
    EXPECT_EQ(totalLeakagePeak(s, 50).peak, 31600);
    s[32] = 65000;
    EXPECT_EQ(totalLeakagePeak(s, 60).peak, 31600);
    // Index 32 lies inside the 36-sample period at 50 Hz, so the same sample that 60 Hz ignores
    // becomes the 50 Hz peak.
    EXPECT_EQ(totalLeakagePeak(s, 50).peak, 65000);

    // 35 samples of 0 and one of 71 over 36: mean 1.97 truncates to 1.
    Samples t{};
    t[0] = 71;
    EXPECT_EQ(totalLeakagePeak(t, 50).mean, 1);
    EXPECT_EQ(totalLeakagePeak(t, 50).peak, 71);
    // Over 30 samples (60 Hz): 71 / 30 = 2.
    EXPECT_EQ(totalLeakagePeak(t, 60).mean, 2);
}

TEST(TotalLeakageCurrent, ScalesByTheSerialNumber) {
    struct Case {
        Samples samples;
        int code;
        bool high;
        float expected;
    };
    Samples flat{};
    flat.fill(32000);
    // Each expected value is peak minus mean times a scale. For alternating 30000/31600 that is
    // 800 at both 50 Hz and 60 Hz, giving 800 × 0.003125 = 2.5 on the low scale and 800 / 2237 on
    // the high one. A flat signal has peak equal to mean and gives 0.
    const Case cases[] = {
        {alternating(30000, 31600), 50, false, static_cast<float>(800 * 0.003125)},  // 2.5 mA
        {alternating(30000, 31600), 50, true, static_cast<float>(800 * (1.0 / 2237.0))},
        {alternating(30000, 31600), 60, false, 2.5F},
        {flat, 50, false, 0.0F},
        {alternating(30000, 31600), 45, false, 0.0F},  // no period at an unknown frequency
    };
    // Each failure is labelled with the frequency code and the scale of its case.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << (c.high ? " high" : ""));
        EXPECT_EQ(totalLeakageCurrent(c.samples, c.code, c.high), c.expected);
    }
    // The high-scale result is checked again with a tolerance, since 800 / 2237 is only about
    // 0.35762.
    EXPECT_EQ(totalLeakageCurrent(alternating(30000, 31600), 50, false), 2.5F);
    EXPECT_NEAR(totalLeakageCurrent(alternating(30000, 31600), 50, true), 0.35762, 1e-5);
}

// One TOTALLEAKAGETEMP row, with its fields in the column order that stored() selects.
struct StoredTotal {
    std::int64_t arrester;
    QString myDate;
    int temp;
    int voltage;
    double totCurrent;
    int tempId;
};

class TotalEvaluationTest : public DatabaseFixture {
protected:
    // Returns every stored row in insertion order (rowid), with the integer columns narrowed to
    // int.
    std::vector<StoredTotal> stored() const {
        db::Statement s = db->prepare(QStringLiteral(
            "SELECT Arrester, MyDate, Temp, Voltage, TotCurrent, TempID FROM TOTALLEAKAGETEMP ORDER BY rowid"));
        std::vector<StoredTotal> out;
        while (s.step())
            out.push_back({s.integer(0), s.text(1), static_cast<int>(s.integer(2)), static_cast<int>(s.integer(3)),
                           s.real(4), static_cast<int>(s.integer(5))});
        return out;
    }

    // A total reading whose current gives peak minus mean = 800, which is 2.5 on the low scale.
    static RecordSpec totalRecord(const QByteArray& serial) {
        RecordSpec r;
        r.serial = serial;
        r.voltage = 66;
        r.temperature = -7;
        r.current = alternating(30000, 31600);
        r.probe.fill(0xEEEE);  // not part of a total reading
        return r;
    }
};

TEST_F(TotalEvaluationTest, StoresThePeakAboveTheMean) {
    addArrester(arrester(10500001));
    // TempID 4 reaches the stored row unchanged.
    ASSERT_TRUE(evaluateTotalRecord(context(), recordData(totalRecord("10500001")), 4));
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].arrester, 10500001);
    EXPECT_EQ(rows[0].myDate, QStringLiteral("2024-06-15 10:30:05"));
    EXPECT_EQ(rows[0].temp, -7);
    EXPECT_EQ(rows[0].voltage, 66);
    EXPECT_EQ(rows[0].totCurrent, 2.5);
    EXPECT_EQ(rows[0].tempId, 4);
    EXPECT_TRUE(prompter.asked().empty());
}

// Serial 10510000 still takes the low scale and 10510001 the high one. The expected values are
// narrowed to float first, so the stored current carries float precision.
TEST_F(TotalEvaluationTest, TheScaleChangesAboveSerial10510000) {
    addArrester(arrester(10510000));
    addArrester(arrester(10510001));
    ASSERT_TRUE(evaluateTotalRecord(context(), recordData(totalRecord("10510000")), 1));
    ASSERT_TRUE(evaluateTotalRecord(context(), recordData(totalRecord("10510001")), 2));
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].totCurrent, static_cast<double>(static_cast<float>(800 * 0.003125)));
    EXPECT_EQ(rows[1].totCurrent, static_cast<double>(static_cast<float>(800 * (1.0 / 2237.0))));
}

TEST_F(TotalEvaluationTest, FrequencyComesFromTheArresterOrIs50Hz) {
    // A peak at sample 32 is inside a 50 Hz period and outside a 60 Hz one.
    RecordSpec r = totalRecord("10500001");
    r.current.fill(30000);
    r.current[32] = 30320;

    // With 60 passed to arrester(), this arrester's period is 30 samples, and all of them are
    // 30000. Peak then equals mean, so the stored current is 0.
    addArrester(arrester(10500001, 3, 100, 60));
    ASSERT_TRUE(evaluateTotalRecord(context(), recordData(r), 1));
    r.serial = "10500002";  // not registered: 50 Hz, and no message
    ASSERT_TRUE(evaluateTotalRecord(context(), recordData(r), 2));

    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].totCurrent, 0.0);
    // 320 / 36 truncates to 8, which leaves 312 × 0.003125 = 0.975.
    EXPECT_NEAR(rows[1].totCurrent, (320 - 320 / 36) * 0.003125, 1e-6);  // peak 30320, mean 30008
    EXPECT_EQ(rows[1].arrester, 10500002);
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(TotalEvaluationTest, ABrokenTimestampIsAskedAbout) {
    const std::vector<std::string> question{
        "error|Total leakage measurement: Erraneous timestamp. Do you want to use computer time instead?|Yes,No"};
    RecordSpec r = totalRecord("10500001");
    // Changing this stamp byte makes the timestamp unusable, and the evaluation then asks the user
    // a yes/no question.
    r.stamp[3] = 32;

    answer({Button::No});
    // Refusing computer time drops the record: the call returns false and nothing is stored.
    EXPECT_FALSE(evaluateTotalRecord(context(), recordData(r), 1));
    EXPECT_EQ(messages(), question);
    EXPECT_EQ(count(db::Table::TotalLeakageTemp), 0);

    answer({Button::Yes});
    EXPECT_TRUE(evaluateTotalRecord(context(), recordData(r), 1));
    EXPECT_EQ(messages(), question);
    ASSERT_EQ(stored().size(), 1U);
    // The stored date is the computer time that the test context supplies, not the date in the
    // record.
    EXPECT_EQ(stored()[0].myDate, QStringLiteral("2025-01-02 03:04:05"));
}

TEST_F(TotalEvaluationTest, ARecordThatCannotBeKeyedIsAnError) {
    // A serial that is not a number and a record cut to 200 bytes both fail, with no row stored
    // and no question asked.
    EXPECT_FALSE(evaluateTotalRecord(context(), recordData(totalRecord("12-45")), 1));
    EXPECT_FALSE(evaluateTotalRecord(context(), recordData(totalRecord("10500001")).left(200), 1));
    EXPECT_EQ(count(db::Table::TotalLeakageTemp), 0);
    EXPECT_TRUE(prompter.asked().empty());
}

}  // namespace
}  // namespace varnek::test
