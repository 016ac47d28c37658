/*
 * Assembles the printed measurement report's texts from one optional resistive measurement and its
 * arrester. These are the title, the arrester block with the measurement's operating voltage
 * added, the value list, the note, and the full paths of Total.bmp and Probe.bmp in the picture
 * directory. Without a measurement every value is blank but the labels remain.
 */
#include "reports/MeasurementReportContent.h"

#include "reports/ReportFormat.h"

#include <QDir>

namespace varnek::reports {

MeasurementReportContent measurementReportContent(const MeasurementReportInput& input) {
    MeasurementReportContent c;
    c.title = QStringLiteral("Report of resistive leakage current display");
    c.arrester = arresterBlock(input.arrester, true);
    const QDir dir(input.pictureDir);
    c.totalPicture = dir.filePath(QStringLiteral("Total.bmp"));
    c.probePicture = dir.filePath(QStringLiteral("Probe.bmp"));

    const bool has = input.measurement.has_value();
    const db::LCDataRecord m = input.measurement.value_or(db::LCDataRecord{});
    const auto value = [has](const QString& text) { return has ? text : QString(); };
    // Inserted as the third row, which relies on arresterBlock returning at least two rows.
    c.arrester.rows.insert(c.arrester.rows.begin() + 2,
                           {QStringLiteral("Operating voltage phase-phase (kVrms):"), value(QString::number(m.voltage))});

    // The percentage only exists when both values do; single precision, as on the screen.
    QString percent;
    // Example: stdCond 120 over recommended 400 gives 30.0. A zero in either leaves the percentage
    // empty and keeps the default arresterValuesAtMm.
    if (has && m.recommended != 0 && m.stdCond != 0) {
        const float ratio = static_cast<float>(m.stdCond) / static_cast<float>(m.recommended) * 100.0F;
        percent = oneDecimal(ratio);
        c.arresterValuesAtMm = 131.2;
    }
    c.values = {
        {QStringLiteral("Maximum recommended in standard conditions (µApeak):"), value(numberText(m.recommended))},
        {QStringLiteral("Date and time"), value(dateTimeText(m.myDate))},
        {QStringLiteral("Resistive current (µApeak)"), value(oneDecimal(m.resCurrent))},
        {QStringLiteral("Conv. to std. cond. (µApeak)"), value(oneDecimal(m.stdCond))},
        {QStringLiteral("Ambient temperature (°C)"), value(QString::number(m.temp))},
        {QStringLiteral("Percent of maximum recommended (%)"), percent},
    };
    c.note = value(m.note);
    return c;
}

}  // namespace varnek::reports
