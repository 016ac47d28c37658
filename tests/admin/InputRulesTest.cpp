/*
 * Table tests of the free input rules: which characters a field may hold, how numbers are shown,
 * how voltage texts are parsed, and how lists are merged.
 */
#include "admin/InputRules.h"

#include <gtest/gtest.h>

using namespace varnek::admin;

namespace {

TEST(InputRulesTest, OnlyDigitsAndLatinLettersPassTheCharacterRule) {
    const std::pair<QString, int> cases[] = {
        {"AB1", -1}, {"", -1}, {"azAZ09", -1}, {"AB-1", 2}, {"A B", 1}, {"Åre", 0},
        {"T1'", 2},  {"R\t", 1}, {"x_y", 1},  {"ÄB", 0},  {"1/2", 1},
    };
    // The result is the index of the first character outside A-Z, a-z and 0-9, or -1 if none.
    // "AB-1" gives 2, and accented letters such as "Å" give 0.
    for (const auto& [text, refused] : cases) EXPECT_EQ(firstRefusedCharacter(text), refused) << text.toStdString();
}

TEST(InputRulesTest, NumbersShowInTheirShortestForm) {
    const std::pair<double, QString> cases[] = {
        {132, "132"}, {132.5, "132.5"}, {0.1, "0.1"}, {76.25, "76.25"}, {-3, "-3"}, {1e-7, "1e-07"},
    };
    // Whole values drop their decimals (132 shows "132"), and very small ones switch to exponent
    // form, so 1e-7 shows "1e-07".
    for (const auto& [value, text] : cases) EXPECT_EQ(numberText(value), text);
}

TEST(InputRulesTest, ParsingVoltageTexts) {
    struct Case {
        QString text;
        std::optional<double> value;
        QString error;
    };
    // Blank or all-space text is no value and no error, and surrounding spaces are trimmed. Texts
    // with units, letters or "inf" give no value and a message quoting the text.
    const Case cases[] = {
        {"132", 132.0, ""},
        {" 48 ", 48.0, ""},
        {"132.5", 132.5, ""},
        {"", std::nullopt, ""},
        {"   ", std::nullopt, ""},
        {"abc", std::nullopt, "'abc' is not a valid number."},
        {"12kV", std::nullopt, "'12kV' is not a valid number."},
        {"inf", std::nullopt, "'inf' is not a valid number."},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(parseNumber(c.text, &error), c.value) << c.text.toStdString();
        EXPECT_EQ(error, c.error);
    }
}

TEST(InputRulesTest, MergeAddsOnlyTextsNotYetPresent) {
    // The first list keeps its order, and from the second list only texts not yet present are
    // added once each. Here "96" and the second "120" and "145" are skipped, and the empty text is
    // dropped.
    EXPECT_EQ(mergeDistinct({"120", "96"}, {"96", "", "145", "120", "145"}), (QStringList{"120", "96", "145"}));
}

}  // namespace
