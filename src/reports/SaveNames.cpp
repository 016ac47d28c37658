/*
 * Builds the default file names for saving the three report kinds. Each name is made of a fixed
 * prefix, the arrester's station, position and phase, and the ISO day of the newest reading. The
 * parts and the suffix are handed to SaveLocations::fileName.
 */
#include "reports/SaveNames.h"

#include "base/SaveLocations.h"

#include <QStringList>

namespace varnek::reports {

namespace {

QStringList arresterParts(const std::optional<db::ArresterRecord>& arrester) {
    // Without an arrester no parts are added, so the name holds only the prefix and the day.
    if (!arrester) return {};
    return {arrester->station, arrester->pos, arrester->phase};
}

// An invalid date-time, such as the result for an empty list, gives an empty day.
QString day(const QDateTime& when) { return when.isValid() ? when.date().toString(Qt::ISODate) : QString(); }

template <typename Rows>
QDateTime newest(const Rows& rows) {
    QDateTime last;
    for (const auto& r : rows)
        if (!last.isValid() || r.myDate > last) last = r.myDate;
    return last;
}

}  // namespace

QString leakageFileName(const LeakageReportInput& input, const QString& suffix) {
    // Only the selected mode's history decides the day.
    const QDateTime last = input.resistive ? newest(input.resistiveRows) : newest(input.totalRows);
    return SaveLocations::fileName(QStringList{QStringLiteral("leakage")} + arresterParts(input.arrester) << day(last), suffix);
}

QString measurementFileName(const MeasurementReportInput& input, const QString& suffix) {
    const QDateTime when = input.measurement ? input.measurement->myDate : QDateTime();
    return SaveLocations::fileName(QStringList{QStringLiteral("oscillogram")} + arresterParts(input.arrester) << day(when), suffix);
}

QString surgeFileName(const SurgeReportInput& input, const QString& suffix) {
    return SaveLocations::fileName(QStringList{QStringLiteral("surge")} + arresterParts(input.arrester) << day(newest(input.surges)),
                                   suffix);
}

}  // namespace varnek::reports
