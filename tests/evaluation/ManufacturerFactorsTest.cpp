// Interpolation of the manufacturer's temperature and voltage factors: which band a value falls
// in, the end values outside the tables, and the choice between resistive and third-harmonic
// columns.
#include "EvaluationFixture.h"

#include "db/ManufacturerData.h"
#include "db/ManufacturerKeyCache.h"
#include "db/ManufacturerWriter.h"

#include <cmath>

namespace varnek::test {
namespace {

// Doubling values: an interpolation in the wrong band gives a visibly wrong number.
const TemperatureFactors kT{1, 2, 4, 8, 16, 32, 64, 128};
const VoltageFactors kP{1, 2, 4, 8, 16, 32};

struct TemperatureCase {
    int t;
    double expected;
};

TEST(TemperatureFactor, InterpolatesInTheRightBandAndHoldsTheEnds) {
    const TemperatureCase cases[] = {
        {-128, 1},   {-11, 1},  {-10, 1},  {-5, 1.5}, {-1, 1.9},  {0, 2},     {5, 3},    {9, 3.8},
        {10, 4},     {19, 7.6}, {20, 8},   {25, 12},  {35, 24},   {45, 48},   {50, 64},  {59, 121.6},
        {60, 128},   {65, 128}, {127, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(interpolateTemperatureFactor(kT, c.t), c.expected, 1e-12);
    }
    // The table values themselves come out unchanged at the grid temperatures.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(interpolateTemperatureFactor(kT, -10 + 10 * i), kT[static_cast<std::size_t>(i)]);
}

struct VoltageCase {
    double u;
    double expected;
};

TEST(VoltageFactor, InterpolatesInTheRightBandAndHoldsTheEnds) {
    const VoltageCase cases[] = {
        {0.0, 1},   {0.35, 1},  {0.45, 1.5}, {0.5, 2},  {0.55, 3},  {0.62, 4.8},
        {0.65, 6},  {0.75, 12}, {0.85, 24},  {0.9, 32}, {0.95, 32}, {5.0, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.u);
        EXPECT_NEAR(interpolateVoltageFactor(kP, c.u), c.expected, 1e-9);
    }
}

TEST(VoltageFactor, EdgesAreTheDoubleConstantsSoFloatRatiosNearThemStayInside) {
    // The 32-bit ratio nearest 0.9 lies just below the double 0.9: still interpolated, a hair
    // under the end value; the double 0.9 itself takes the end value exactly.
    const double justUnder = static_cast<float>(0.9);
    ASSERT_LT(justUnder, 0.9);
    EXPECT_EQ(interpolateVoltageFactor(kP, 0.9), 32.0);
    EXPECT_LT(interpolateVoltageFactor(kP, justUnder), 32.0);
    EXPECT_NEAR(interpolateVoltageFactor(kP, justUnder), 32.0, 1e-4);

    // Below 0.4 the first value exactly; the ratio nearest 0.4 as a float is above 0.4.
    EXPECT_EQ(interpolateVoltageFactor(kP, std::nextafter(0.4, 0.0)), 1.0);
    const double floatFour = static_cast<float>(0.4);
    ASSERT_GT(floatFour, 0.4);
    EXPECT_GT(interpolateVoltageFactor(kP, floatFour), 1.0);
    EXPECT_NEAR(interpolateVoltageFactor(kP, floatFour), 1.0, 1e-6);
}

TEST(ManufacturerFactors, PickTheThirdHarmonicOrResistiveColumnsOfTheType) {
    ManufacturerSpec given;
    given.resTemp = {9, 9, 9, 2, 4, 9, 9, 9};
    given.thirdTemp = {9, 9, 9, 3, 7, 9, 9, 9};
    given.resVoltage = {9, 9, 5, 6, 9, 9};
    given.thirdVoltage = {9, 9, 10, 20, 9, 9};
    const FixedManufacturer m{{{given.type, given}}};
    const auto lookup = m.lookup();

    EXPECT_NEAR(temperatureFactor(lookup, 25, given.type, false), 3.0, 1e-12);
    EXPECT_NEAR(temperatureFactor(lookup, 25, given.type, true), 5.0, 1e-12);
    EXPECT_NEAR(voltageFactor(lookup, 0.65, given.type, false), 5.5, 1e-9);
    EXPECT_NEAR(voltageFactor(lookup, 0.65, given.type, true), 15.0, 1e-9);
}

TEST(ManufacturerFactors, AnUnknownTypeGivesOne) {
    const FixedManufacturer m{{{QStringLiteral("VX-24"), ManufacturerSpec{}}}};
    for (bool third : {false, true}) {
        EXPECT_EQ(temperatureFactor(m.lookup(), 65, QStringLiteral("VX-99"), third), 1.0);
        EXPECT_EQ(voltageFactor(m.lookup(), 0.95, QStringLiteral("VX-99"), third), 1.0);
    }
}

TEST(ManufacturerFactors, ReadFromASealedManufacturerFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ozrdata.DB"));
    db::ManufacturerWriter writer;
    std::vector<double> numbers(static_cast<std::size_t>(writer.layout().columnCount() - 1), 1.0);
    numbers[0] = 640;  // column 1
    for (int i = 0; i < 8; ++i) numbers[static_cast<std::size_t>(16 + i)] = 2.0 * (i + 1);  // columns 17..24
    writer.addRow(QStringLiteral("VX-36"), numbers);
    writer.save(file, QStringLiteral("pw"), db::ManufacturerKdfLimits::minimum());

    const auto data = db::ManufacturerData::open(file, QStringLiteral("pw"));
    const ManufacturerLookup lookup = lookupIn(*data);
    ASSERT_TRUE(lookup(QStringLiteral("VX-36")).has_value());
    EXPECT_EQ(lookup(QStringLiteral("VX-36"))->recommended(), 640);
    EXPECT_NEAR(temperatureFactor(lookup, 25, QStringLiteral("VX-36"), true), 9.0, 1e-12);
    EXPECT_EQ(temperatureFactor(lookup, 25, QStringLiteral("VX-36"), false), 1.0);
    EXPECT_FALSE(lookup(QStringLiteral("vx-36")).has_value());
}

}  // namespace
}  // namespace varnek::test
