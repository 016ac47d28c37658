/*
 * Maps the stored Ampere lower bounds to class labels and counts surges per class. kClassLines and
 * kAmplitudeClasses share one index, so a class's label and count live at the same position.
 */
#include "reports/AmplitudeClasses.h"

namespace varnek::reports {

namespace {

struct ClassLine {
    const char* text;
    // The blanks differ per label, so the counts line up under one another in the class list.
    int padding;  // blanks between the label and the count in the class list
};

constexpr std::array<ClassLine, 5> kClassLines{{
    {"10-99", 22},
    {"100-999", 18},
    {"1000-4999", 14},
    {"5000-9999", 14},
    {">10000", 19},
}};

// Only an exact lower bound matches: 1000 gives index 2 ("1000-4999"), while 1500 gives -1.
int classIndex(int ampere) {
    for (std::size_t i = 0; i < kAmplitudeClasses.size(); ++i)
        if (kAmplitudeClasses[i] == ampere) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::optional<QString> amplitudeClassText(int ampere) {
    const int i = classIndex(ampere);
    if (i < 0) return std::nullopt;
    return QString::fromLatin1(kClassLines[i].text);
}

QString amplitudeClassOrNumber(int ampere) {
    return amplitudeClassText(ampere).value_or(QString::number(ampere));
}

// Values that are no class, such as 1500, are skipped rather than placed in the nearest class.
AmplitudeClassCounts countAmplitudeClasses(const std::vector<db::SurgeRecord>& surges) {
    AmplitudeClassCounts result;
    for (const db::SurgeRecord& surge : surges) {
        const int i = classIndex(surge.ampere);
        if (i >= 0) ++result.counts[i];
    }
    return result;
}

// Counts 3 at index 0 give "10-99", then 22 blanks, then "3".
QStringList amplitudeClassLines(const AmplitudeClassCounts& counts) {
    QStringList lines;
    for (std::size_t i = 0; i < kClassLines.size(); ++i)
        lines << QString::fromLatin1(kClassLines[i].text) + QString(kClassLines[i].padding, QLatin1Char(' ')) +
                     QString::number(counts.counts[i]);
    return lines;
}

}  // namespace varnek::reports
