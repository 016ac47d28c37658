#include "ReportFixture.h"

#include "reports/PictureName.h"
#include "reports/ReportFormat.h"
#include "reports/Windows1252.h"

#include <gtest/gtest.h>

#include <limits>

using namespace varnek;
using namespace varnek::reports;
using namespace varnek::reports::test;

TEST(ReportFormat, OneDecimal) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {25.5, "25.5"},          {51.0, "51.0"},        {0.0, "0.0"},
        {12.34, "12.3"},         {30.06, "30.1"},       {0.04, "0.0"},
        {-0.04, "0.0"},          {-12.36, "-12.4"},     {9.96, "10.0"},
        {0.96, "1.0"},           {123456.78, "123456.8"},
        {1234567.89, "1234568.0"},                      // only 7 significant digits are kept
        {12345678.9, "1.234568E7"},                     // more than 7 integer digits: exponent form
        {1e10, "1E10"},
        {std::numeric_limits<double>::infinity(), ""},  // never "inf" or "nan" in a report
        {std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(oneDecimal(c.value), QLatin1String(c.text)) << c.value;
}

// Stored values are 32-bit floats written into reals: the float nearest 1.05 lies just below it.
// One rounding from that value keeps it below the boundary; rounding first to 7 significant
// digits ("1.050000") and then to one decimal would push it over.
TEST(ReportFormat, OneDecimalRoundsOnceFromTheStoredValue) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0499999523162842, "1.0"},             // float(1.05), a stored TotCurrent
        {static_cast<double>(0.35F), "0.3"},     // 0.3499999940...
        {static_cast<double>(2.45F), "2.5"},     // 2.4500000477...: just above, up
        {474.2999268 / 360 * 100, "131.7"},      // 131.74998: a percentage of Recommended
        {static_cast<double>(474.2999268F / 360.0F * 100.0F), "131.7"},  // the same in single precision
        {12345.649999999, "12345.6"},
        {-0.0499999, "0.0"},
        {-3.149999, "-3.1"},
        {0.25, "0.3"},                           // an exact tie goes away from zero
        {-0.25, "-0.3"},
        {999999.95, "999999.9"},                 // 999999.94999999995...: below the tie
        {999999.96, "1000000.0"},
        {1234567.4999999, "1234567.0"},
        {9999999.5, "1E7"},                      // rounds to eight integer digits
    };
    for (const auto& c : cases) EXPECT_EQ(oneDecimal(c.value), QLatin1String(c.text)) << c.value;
}

TEST(ReportFormat, FieldTexts) {
    EXPECT_EQ(numberText(132.0), QStringLiteral("132"));
    EXPECT_EQ(numberText(96.5), QStringLiteral("96.5"));
    EXPECT_EQ(numberText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(numberText(std::optional<double>()), QString());
    EXPECT_EQ(reportDateTime(at(2004, 3, 17, 14, 5, 9)), QStringLiteral("2004-03-17 14:05:09"));
    EXPECT_EQ(reportDateTime(at(2004, 3, 17)), QStringLiteral("2004-03-17 00:00:00"));
    EXPECT_EQ(systemVoltageLabel(3), QStringLiteral("System voltage phase-phase(kVrms):"));
    EXPECT_EQ(systemVoltageLabel(1), QStringLiteral("System voltage phase-ground(kVrms):"));
    EXPECT_EQ(spacedSystemVoltageLabel(3), QStringLiteral("System voltage phase-phase (kVrms):"));
}

TEST(ReportFormat, DateTimeTextLeavesOutMidnight) {
    useFixedLocale();
    EXPECT_EQ(dateTimeText(at(2004, 3, 17, 14, 5, 9)), QStringLiteral("17/03/2004 14:05:09"));
    EXPECT_EQ(dateTimeText(at(2004, 3, 17)), QStringLiteral("17/03/2004"));
}

TEST(PictureName, KindSensorDateAndTime) {
    const db::LCDataRecord afternoon = resistiveRow(at(2004, 3, 17, 14, 5, 9), 1, 1, 1);
    const db::LCDataRecord midnight = resistiveRow(at(2004, 3, 17), 1, 1, 1);
    const db::LCDataRecord morning = resistiveRow(at(2004, 3, 17, 0, 0, 1), 1, 1, 1);
    EXPECT_EQ(pictureName(1, afternoon), QStringLiteral("harm1_10510123_03-17-200414-05-09.bmp"));
    EXPECT_EQ(pictureName(3, afternoon), QStringLiteral("harm3_10510123_03-17-200414-05-09.bmp"));
    EXPECT_EQ(pictureName(2, afternoon), QStringLiteral("default_10510123_03-17-200414-05-09.bmp"));
    EXPECT_EQ(pictureName(1, midnight), QStringLiteral("harm1_10510123_03-17-2004.bmp"));
    EXPECT_EQ(pictureName(1, morning), QStringLiteral("harm1_10510123_03-17-200400-00-01.bmp"));
}

TEST(Windows1252, SingleBytesForTheReportCharacters) {
    EXPECT_EQ(toWindows1252(QStringLiteral("µA °C")), QByteArray("\xB5" "A \xB0" "C"));
    EXPECT_EQ(toWindows1252(QStringLiteral("€–")), QByteArray("\x80\x96"));
    EXPECT_EQ(toWindows1252(QStringLiteral("Ω")), QByteArray("?"));
    EXPECT_EQ(fromWindows1252(QByteArray("\xB5\x80")), QStringLiteral("µ€"));
}
