/*
 * Checks that composeStaPosPha builds an 11-character key from station, position and phase. In the
 * examples, station and position each become three characters and a '_', and phase becomes three
 * characters. Shorter parts are padded with '_' and longer ones are cut, so "Oslo" gives "Osl_"
 * and "RST1" gives "RST".
 */
#include "db/StaPosPha.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* station;
    const char* pos;
    const char* phase;
    const char* expected;
};

class StaPosPhaTest : public ::testing::TestWithParam<Case> {};

TEST_P(StaPosPhaTest, ComposesElevenCharacters) {
    const Case& c = GetParam();
    // Each case's strings go in as UTF-8. The length check counts QString characters, not bytes,
    // so "Väs" and "Ö 1" each count as three.
    const QString result = varnek::db::composeStaPosPha(QString::fromUtf8(c.station),
                                                        QString::fromUtf8(c.pos),
                                                        QString::fromUtf8(c.phase));
    EXPECT_EQ(result, QString::fromUtf8(c.expected));
    EXPECT_EQ(result.size(), 11);
}

INSTANTIATE_TEST_SUITE_P(Examples, StaPosPhaTest,
                         ::testing::Values(Case{"AB", "T1", "R", "AB__T1__R__"},
                                           Case{"Oslo", "L12", "S", "Osl_L12_S__"},
                                           Case{"A", "T1", "RST1", "A___T1__RST"},
                                           Case{"", "", "", "___________"},
                                           Case{"Väst", "Ö 1", "T", "Väs_Ö 1_T__"}));

}  // namespace
