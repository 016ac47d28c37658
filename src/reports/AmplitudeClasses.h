#pragma once

#include "db/Records.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace varnek::reports {

// The five amplitude classes a sensor reports, by the lower bound stored in `Ampere`.
inline constexpr std::array<int, 5> kAmplitudeClasses{10, 100, 1000, 5000, 10000};

// Surges per class, in the order of kAmplitudeClasses.
struct AmplitudeClassCounts {
    std::array<int, 5> counts{};
    bool operator==(const AmplitudeClassCounts&) const = default;
};

// "10-99" ... ">10000" for the five class values, nothing for any other value.
std::optional<QString> amplitudeClassText(int ampere);

// The class text, or the stored number itself when it is no class (as the grids show it).
QString amplitudeClassOrNumber(int ampere);

// Counts the surges of each class; other values are counted nowhere.
AmplitudeClassCounts countAmplitudeClasses(const std::vector<db::SurgeRecord>& surges);

// The five lines of the surge window's class list, e.g. "10-99                      3".
QStringList amplitudeClassLines(const AmplitudeClassCounts& counts);

}  // namespace varnek::reports
