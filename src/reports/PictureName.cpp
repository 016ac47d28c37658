#include "reports/PictureName.h"

#include <QFileInfo>
#include <QRegularExpression>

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

std::optional<PictureReading> readingOfPictureName(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:harm1|harm3|default)_(\d+)_(\d\d)-(\d\d)-(\d{4})(?:(\d\d)-(\d\d)-(\d\d))?\.bmp$)"));
    const QRegularExpressionMatch m = pattern.match(QFileInfo(fileName).fileName());
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(4).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = m.captured(5).isEmpty()
                           ? QTime(0, 0)
                           : QTime(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return PictureReading{m.captured(1).toLongLong(), QDateTime(date, time)};
}

}  // namespace varnek::reports
