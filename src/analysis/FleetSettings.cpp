#include "analysis/FleetSettings.h"

#include "base/ProgramSettings.h"

namespace varnek::analysis {

namespace {

// A setting that is missing, unreadable or not positive keeps its default: a zero threshold
// would silently turn every arrester "watch" or none.
template <typename T>
T positive(const ProgramSettings& settings, const char* key, T fallback) {
    bool ok = false;
    const QVariant v = settings.value(QString::fromLatin1(key));
    const double d = v.toDouble(&ok);
    if (!ok || !(d > 0)) return fallback;
    return static_cast<T>(d);
}

}  // namespace

FleetSettings FleetSettings::from(const ProgramSettings& settings) {
    FleetSettings s;
    s.watchYears = positive(settings, "Fleet/WatchYears", s.watchYears);
    s.phaseRatio = positive(settings, "Fleet/PhaseRatio", s.phaseRatio);
    s.overdueDays = positive(settings, "Fleet/OverdueDays", s.overdueDays);
    s.trendYears = positive(settings, "Fleet/TrendYears", s.trendYears);
    s.horizonYears = positive(settings, "Fleet/HorizonYears", s.horizonYears);
    return s;
}

}  // namespace varnek::analysis
