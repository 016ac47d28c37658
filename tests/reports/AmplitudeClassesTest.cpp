/*
 * Tests how surge amplitudes map onto five classes starting at 10, 100, 1000, 5000 and 10000, how
 * they are counted, and how the list lines are padded. Only an amplitude equal to a class bound
 * has a class text. Any other value, such as 250, gives no class text, and amplitudeClassOrNumber
 * prints it as a plain number.
 */
#include "ReportFixture.h"

#include "reports/AmplitudeClasses.h"

#include <gtest/gtest.h>

using namespace varnek;
using namespace varnek::reports;
using namespace varnek::reports::test;

TEST(AmplitudeClasses, TextsAndCounts) {
    EXPECT_EQ(amplitudeClassText(10), QStringLiteral("10-99"));
    EXPECT_EQ(amplitudeClassText(10000), QStringLiteral(">10000"));
    EXPECT_FALSE(amplitudeClassText(250).has_value());
    EXPECT_EQ(amplitudeClassOrNumber(250), QStringLiteral("250"));
    EXPECT_EQ(amplitudeClassOrNumber(5000), QStringLiteral("5000-9999"));

    std::vector<db::SurgeRecord> surges = surgeInput().surges;  // 1000, 10, 250, 10000
    surges.push_back(surge(at(2004, 4, 1), 10, 5));
    // Fixture amplitudes 1000, 10, 250 and 10000 plus the added 10 give two in 10-99, one in
    // 1000-4999 and one in >10000. The 250 is counted nowhere, and an empty list gives all zeros.
    EXPECT_EQ(countAmplitudeClasses(surges).counts, (std::array<int, 5>{2, 0, 1, 0, 1}));
    EXPECT_EQ(countAmplitudeClasses({}).counts, (std::array<int, 5>{}));
}

TEST(AmplitudeClasses, ListLinesPadTheLabels) {
    // Lines follow class order, and each label is padded with spaces before its count. The
    // expected strings fix that spacing byte for byte, including a two-digit count.
    const QStringList lines = amplitudeClassLines(AmplitudeClassCounts{{3, 0, 12, 1, 0}});
    const QStringList expected{
        QStringLiteral("10-99                      3"),   QStringLiteral("100-999                  0"),
        QStringLiteral("1000-4999              12"),      QStringLiteral("5000-9999              1"),
        QStringLiteral(">10000                   0"),
    };
    EXPECT_EQ(lines, expected);
}
