#include "reports/TemplateExpansion.h"

#include <gtest/gtest.h>

using namespace varnek::reports;

namespace {

// Answers NAME (any case) with "[v]" and echoes parameters; other tags get nothing.
QString handler(const QString& name, const QString& params) {
    if (name.compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0)
        return params.isEmpty() ? QStringLiteral("[v]") : QStringLiteral("[v:%1]").arg(params);
    return {};
}

struct Case {
    const char* input;
    const char* expected;
};

}  // namespace

TEST(TemplateExpansion, ReplacesTagsAndCopiesEverythingElse) {
    const Case cases[] = {
        {"plain text", "plain text"},
        {"<#NAME>", "[v]"},
        {"a<#name>b<#Name>c", "a[v]b[v]c"},                    // names in any case, answered each time
        {"<#UNKNOWN>x", "x"},                                   // unanswered tags vanish
        {"<IMG src=<#NAME>>", "<IMG src=[v]>"},                 // "<" without "#" is text
        {"<B>bold</B> <#NAME >", "<B>bold</B> [v]"},            // blanks after the name
        {"<#NAME p1 p2>", "[v:p1 p2]"},                         // parameters reach the handler
        {"< #NAME>", "< #NAME>"},
        {"end <#NAME", "end <#NAME"},                           // unfinished tag stays
        {"µ°<#NAME>µ", "µ°[v]µ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandTemplate(QString::fromUtf8(c.input), handler), QString::fromUtf8(c.expected)) << c.input;
}

TEST(TemplateExpansion, DocumentEndsEveryLineWithCrLf) {
    EXPECT_EQ(templateDocument({QStringLiteral("<HTML>"), QString(), QStringLiteral(" ")}),
              QStringLiteral("<HTML>\r\n\r\n \r\n"));
    EXPECT_EQ(expandTemplateLines({QStringLiteral("<#NAME>"), QStringLiteral("x<#other>")}, handler),
              QStringLiteral("[v]\r\nx\r\n"));
}

TEST(TemplateExpansion, WithoutHandlerEveryTagVanishes) {
    EXPECT_EQ(expandTemplate(QStringLiteral("a<#NAME>b"), TagHandler()), QStringLiteral("ab"));
}
