#pragma once

#include "evaluation/Waveforms.h"
#include "reports/MailedReport.h"
#include "reports/ReportInputs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace varnek::reports {

// The four harmonic texts of the mailed report, named after their tags.
struct MailHarmonicTexts {
    QString total1;  // fundamental of the current channel, "12.3 mApeak"
    QString total3;  // its third harmonic in percent of the fundamental, "4.5 %"
    QString probe1;  // fundamental of the probe channel, "67.8 µApeak"
    QString probe3;  // its third harmonic in percent, "1.2 %"
};

// What "Mail Report" leaves behind: the report for the mail window, and how the page refers to
// its pictures and what it says of the reading.
struct MailReportFiles {
    MailedReport report;
    QString picture1Name;  // file names only, as the page refers to them: pictureName(1, ...)
    QString picture3Name;  // and pictureName(3, ...)
    MailHarmonicTexts texts;
};

// The two page templates, one entry per line.
const QStringList& saveReportTemplate();
const QStringList& mailReportTemplate();

// The saved leakage report of the selected mode, as the bytes of the file.
QByteArray savedLeakageReport(const LeakageReportInput& input);

// Harmonic texts of one reading. Throws PPeriodException for a frequency other than 50 or 60.
// A flat channel (zero fundamental) gets an empty percentage instead of a division by zero.
MailHarmonicTexts mailHarmonicTexts(const Waveforms& waveforms, int frequency, bool highSerial);

// The mailed report of input.resistiveRows[input.currentRow], as the bytes of "report.htm".
QByteArray mailedLeakageReport(const LeakageReportInput& input, const MailHarmonicTexts& texts);

}  // namespace varnek::reports
