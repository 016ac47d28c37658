#include "reports/PictureName.h"

namespace varnek::reports {

QString pictureName(int kind, const db::LCDataRecord& measurement) {
    QString name = kind == 1 ? QStringLiteral("harm1_") : kind == 3 ? QStringLiteral("harm3_") : QStringLiteral("default_");
    name += QString::number(measurement.arrester) + QLatin1Char('_');
    const QDateTime& when = measurement.myDate;
    name += when.date().toString(QStringLiteral("MM-dd-yyyy"));
    // A reading taken exactly at midnight carries no time in its name.
    if (when.time() != QTime(0, 0)) name += when.time().toString(QStringLiteral("HH-mm-ss"));
    return name + QStringLiteral(".bmp");
}

}  // namespace varnek::reports
