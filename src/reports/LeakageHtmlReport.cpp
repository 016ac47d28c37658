/*
 * Builds the two leakage current HTML pages as Windows-1252 bytes: the saved report of the
 * selected mode and the mailed report of one resistive reading. Each page starts as a fixed list
 * of template lines whose <#NAME> tags are filled by a callback passed to expandTemplateLines. The
 * callbacks read the shared LeakageReportInput. For the mailed page they also read the harmonic
 * texts that mailHarmonicTexts computes beforehand from the reading's waveforms. Tag names are
 * compared without regard to case, and the arrester fields fall back to a default record when no
 * arrester is chosen.
 */
#include "reports/LeakageHtmlReport.h"

#include "reports/PictureName.h"
#include "reports/ReportFormat.h"
#include "reports/TemplateExpansion.h"
#include "reports/Windows1252.h"

#include <algorithm>

namespace varnek::reports {

namespace {

// Prefixes `blanks` spaces to a UTF-8 literal, so the mailed template keeps its indentation and
// its non-ASCII labels (°, µ) survive; indented(2, "<TBODY>") gives "  <TBODY>".
QString indented(int blanks, const char* text) { return QString(blanks, QLatin1Char(' ')) + QString::fromUtf8(text); }

// Tag names match regardless of case, so "title" and "TITLE" both select the title text.
bool is(const QString& name, const char* tag) { return name.compare(QLatin1String(tag), Qt::CaseInsensitive) == 0; }

const db::ArresterRecord& arresterOf(const LeakageReportInput& input) {
    // A function-local static default record stands in when no arrester is chosen, so callers can
    // always take a reference and every arrester field prints its default-constructed value.
    static const db::ArresterRecord none;
    return input.arrester ? *input.arrester : none;
}

// Text for the saved report's <#ARRESTER> tag: a table with station, position and phase, then a
// table of the arrester's ratings. In resistive mode with a non-empty history, a third table
// compares the highest converted value with the recommended maximum.
QString savedArresterTables(const LeakageReportInput& input) {
    const db::ArresterRecord& a = arresterOf(input);
    QString s;
    s += QStringLiteral("<TABLE BORDER=0><TBODY>");
    s += QStringLiteral("<TR><TD><B>Station:</B></TD> <TD> ") + a.station + QStringLiteral("</TD>");
    s += QStringLiteral("<TD><B>Position:</B> </TD> <TD>") + a.pos + QStringLiteral("</TD>");
    s += QStringLiteral("<TD><B>Phase:</B> </TD> <TD>") + a.phase + QStringLiteral("</TD></TR>");
    s += QStringLiteral("</TBODY></TABLE>");
    s += QStringLiteral("<TABLE BORDER=0><TBODY>");
    s += QStringLiteral("<TR><TD><B>Arrester identification:</B></TD> <TD> ") + a.staPosPha +
         QStringLiteral("</TD><TD></TD></TR>");
    // The label depends on the arrester's mode (phase-phase for mode 3, phase-ground otherwise),
    // written without a blank before the bracket.
    s += QStringLiteral("<TR><TD><B>") + systemVoltageLabel(a.mode) + QStringLiteral("</B></TD> <TD> ") +
         numberText(a.sysVoltage) + QStringLiteral("</TD><TD></TD></TR>");
    s += QStringLiteral("<TR><TD><B>Rated voltage (kVrms):</B></TD> <TD> ") + numberText(a.ratVoltage) +
         QStringLiteral("</TD><TD></TD></TR>");
    s += QStringLiteral("<TR><TD><B>Arrester type:</B></TD> <TD> ") + a.type + QStringLiteral("</TD><TD></TD></TR>");
    s += QStringLiteral("<TR><TD><B>Arrester serial number:</B></TD> <TD> ") + a.aId +
         QStringLiteral("</TD><TD></TD></TR>");
    s += QStringLiteral("<TR><TD><B>Continuous operating voltage (kVrms):</B> </TD> <TD>") + numberText(a.opVoltage) +
         QStringLiteral("</TD><TD></TD></TR>");
    s += QStringLiteral("<TR><TD><B>Sensor serial number:</B> </TD> <TD>") + QString::number(a.id) +
         QStringLiteral("</TD><TD></TD></TR>");
    s += QStringLiteral("</TBODY></TABLE>");

    // Skipped in total mode and for an empty resistive history, which also keeps front() below
    // from being called on an empty vector.
    if (input.resistive && !input.resistiveRows.empty()) {
        // Starting at 0 means a history whose stdCond values are all negative reports a highest
        // value of 0.0.
        double highest = 0;
        for (const db::LCDataRecord& row : input.resistiveRows) highest = std::max(highest, row.stdCond);
        // The recommended maximum is taken from the first (oldest) row only, even if later rows
        // carry another value.
        const double recommended = input.resistiveRows.front().recommended;
        // A zero maximum gives 0.0 instead of a division by zero. Example: highest 120 and
        // recommended 400 give 120 / 400 * 100 = 30.0, printed "30.0".
        const double percent = recommended == 0 ? 0.0 : highest / recommended * 100;
        s += QStringLiteral("<TABLE BORDER=0><TBODY>");
        s += QStringLiteral("<TR><TD><B>Maximum recommended in standard conditions (µApeak):</B></TD><TD> ") +
             oneDecimal(recommended) + QStringLiteral("</TD></TR>");
        s += QStringLiteral("<TR><TD><B>Highest measured value converted to standard conditions (µApeak):</B></TD><TD> ") +
             oneDecimal(highest) + QStringLiteral("</TD></TR>");
        s += QStringLiteral("<TR><TD><B>Highest measured value in percent of maximum recommended (%):</B></TD><TD> ") +
             oneDecimal(percent) + QStringLiteral("</TD></TR>");
        s += QStringLiteral("</TBODY></TABLE><P><P><P>");
    }
    return s;
}

// Text for the saved report's <#DATA> tag: one bordered history table of the selected mode, one
// row per record in the input's order. An empty history of that mode gives an empty text, so the
// tag leaves no empty table behind.
QString savedDataTable(const LeakageReportInput& input) {
    QString s;
    if (input.resistive) {
        if (input.resistiveRows.empty()) return {};
        s += QStringLiteral("<TABLE BORDER=1><TBODY>");
        s += QStringLiteral("<TR><TH>Date and time</TH><TH>Resistive current (µApeak)</TH>"
                            "<TH>Conv. to std. cond. (µApeak)</TH></TR>");
        // Resistive rows show the measured and the converted current, both with one decimal, in
        // µApeak.
        for (const db::LCDataRecord& row : input.resistiveRows)
            s += QStringLiteral("<TR><TD>") + reportDateTime(row.myDate) + QStringLiteral("</TD><TD align=right>") +
                 oneDecimal(row.resCurrent) + QStringLiteral("</TD><TD align=right>") + oneDecimal(row.stdCond) +
                 QStringLiteral("</TD></TR>");
    } else {
        if (input.totalRows.empty()) return {};
        s += QStringLiteral("<TABLE BORDER=1><TBODY>");
        s += QStringLiteral("<TR><TH>Date</TH><TH>Total leakage current (mApeak)</TH></TR>");
        // Total rows have a single current column, in mApeak.
        for (const db::TotalLeakageRecord& row : input.totalRows)
            s += QStringLiteral("<TR><TD>") + reportDateTime(row.myDate) + QStringLiteral("</TD><TD align=right>") +
                 oneDecimal(row.totCurrent) + QStringLiteral("</TD></TR>");
    }
    s += QStringLiteral("</TBODY></TABLE>");
    return s;
}

// Third harmonic as a percentage of the fundamental: part 0.5 over whole 10 gives 5.0, shown as
// "5.0 %".
QString percentText(float part, float whole) {
    // A flat channel has no fundamental to compare with: leave the field empty.
    if (whole == 0.0F) return {};
    const float percent = part / whole * 100.0F;
    const QString text = oneDecimal(percent);
    // oneDecimal gives an empty text for inf or nan, which then stays empty instead of becoming a
    // lone " %".
    return text.isEmpty() ? text : text + QStringLiteral(" %");
}

}  // namespace

// The saved page template, one entry per line, built once on first call. <#TITLE> appears twice,
// in the window title and in the heading, and the callback answers both with the same text.
const QStringList& saveReportTemplate() {
    static const QStringList lines{
        QStringLiteral("<HTML>"),
        QStringLiteral("<!--"),
        QStringLiteral(".xxlarge "),
        QStringLiteral("{ font-family: geneva,arial; font-size: 18pt; letter-spacing: 0pt; }"),
        QStringLiteral("-->"),
        QStringLiteral("<HEAD><TITLE><#TITLE></TITLE>"),
        QStringLiteral("<META http-equiv=Content-Type content=\"text/html; charset=windows-1252\">"),
        QStringLiteral("<META content=\"MSHTML 5.50.4134.600\" name=GENERATOR></HEAD>"),
        QStringLiteral("<BODY>"),
        QStringLiteral("<H1><#TITLE></H1>"),
        QStringLiteral("<P>"),
        QStringLiteral("<P>"),
        QStringLiteral("<P>"),
        QStringLiteral("<#ARRESTER>"),
        QStringLiteral("<#DATA>"),
        QStringLiteral("</BODY></HTML>"),
    };
    return lines;
}

const QStringList& mailReportTemplate() {
    // The mailed page template, built once on first call by the immediately invoked lambda; its
    // charset declaration matches the Windows-1252 bytes that mailedLeakageReport produces.
    static const QStringList lines = [] {
        QStringList l;
        l << indented(0, "<HTML>") << indented(0, "<HEAD><TITLE><#TITLE></TITLE>")
          << indented(0, "<META content=\"text/html; charset=windows-1252\" http-equiv=\"Content-Type\">")
          << indented(0, "</HEAD>") << indented(0, "<BODY>") << indented(0, "<H1><#TITLE></H1>");
        for (int i = 0; i < 3; ++i) l << indented(0, "<P>");
        l << indented(0, "<#ARRESTER>") << indented(0, "<TABLE cellPadding=0 width=\"100%\" border=0>")
          << indented(2, "<TBODY>");
        // Each pair becomes three lines: an opening <TR>, the label cell, and the value cell with
        // its tag, which also closes the row.
        const char* rows[][2] = {
            {"<TD><B>Date:</B></TD>", "<TD><#DATE></TD></TR>"},
            {"<TD><B>Arrester type:</B></TD>", "<TD><#TYPE></TD></TR>"},
            {"<TD><B>Arrester serial number:</B></TD>", "<TD><#ARRSERIAL></TD></TR>"},
            {"<TD><B>Sensor serial number:</B></TD>", "<TD><#SERIAL></TD></TR>"},
            {"<TD><B>Rated voltage (kVrms):</B></TD>", "<TD><#RAVOLT></TD></TR>"},
            {"<TD><B>Operating voltage (kVrms):</B></TD>", "<TD><#OPVOLT></TD></TR>"},
            {"<TD><B>Ambient temperature (°C):</B></TD>", "<TD><#TEMP></TD></TR>"},
            {"<TD><B>Resistive current (µApeak):</B></TD>", "<TD><#RESCURR></TD></TR>"},
            {"<TD><B>Converted to standard conditions (µApeak):</B></TD>", "<TD><#STDCOND></TD></TR>"},
            {"<TD><B>Maximum recommended in standard conditions (µApeak):</B></TD>", "<TD><#MAXREC></TD></TR>"},
        };
        for (const auto& row : rows) l << indented(8, "<TR>") << indented(10, row[0]) << indented(10, row[1]);
        l << indented(2, "</TBODY>") << indented(0, "</TABLE>");
        for (int i = 0; i < 5; ++i) l << indented(0, "<P>");
        // Chart block of the current channel. <#HARMONIC1> becomes a bare file name, so the image
        // is looked up beside the page. The fundamental and the third-harmonic percentage appear
        // below it.
        l << indented(0, "") << indented(0, "<TABLE cellPadding=0 width=\"100%\" border=0>") << indented(2, "<TBODY>")
          << indented(4, "<TR><TD align=middle>Total leakage current</TD></TR>")
          << indented(4, "<TR><TD align=middle><IMG src=<#HARMONIC1>></TD></TR>") << indented(4, "<TR><TD align=middle>")
          << indented(8, "<TABLE cellPadding=0 width=320 border=0>") << indented(8, "<TBODY>") << indented(9, "<TR>")
          << indented(9, "<TD width=160 align=middle>1st: <#TOTAL1></TD>")
          << indented(9, "<TD width=160 align=middle>3rd: <#TOTAL3></TD>") << indented(9, "</TR>")
          << indented(10, "</TBODY>") << indented(9, "</TABLE>") << indented(4, "</TD></TR>") << indented(0, "</TBODY>")
          << indented(0, "</TABLE>");
        for (int i = 0; i < 5; ++i) l << indented(0, "<P>");
        // The same block for the probe channel, with <#HARMONIC3>, <#PROBE1> and <#PROBE3>.
        l << indented(0, "") << indented(0, "<TABLE cellPadding=0 width=\"100%\" border=0>") << indented(2, "<TBODY>")
          << indented(4, "<TR><TD align=middle>Field probe current</TD></TR>")
          << indented(4, "<TR><TD align=middle><IMG src=<#HARMONIC3>></TD></TR>") << indented(4, "<TR><TD align=middle>")
          << indented(8, "<TABLE cellPadding=0 width=320 border=0>") << indented(9, "<TBODY>") << indented(9, "<TR>")
          << indented(9, "<TD width=160  align=middle>1st: <#PROBE1></TD>")
          << indented(9, "<TD width=160  align=middle>3rd: <#PROBE3></TD>") << indented(9, "</TR>")
          << indented(10, "</TBODY>") << indented(9, "</TABLE>") << indented(4, "</TD></TR>") << indented(0, "")
          << indented(2, "</TBODY>") << indented(0, "</TABLE>");
        for (int i = 0; i < 3; ++i) l << indented(0, "<P>");
        l << indented(0, "<#DATA>") << indented(0, "</P>") << indented(0, "</BODY></HTML>") << indented(0, " ");
        return l;
    }();
    return lines;
}

// Fills the saved template: the title names the selected mode, the arrester and data tags come
// from the helpers above, and any other tag gets an empty text. The result is encoded as
// Windows-1252, as the page's META declares.
QByteArray savedLeakageReport(const LeakageReportInput& input) {
    const QString text = expandTemplateLines(saveReportTemplate(), [&](const QString& name, const QString&) {
        if (is(name, "TITLE"))
            return input.resistive ? QStringLiteral("Report of resistive leakage current data")
                                   : QStringLiteral("Report of total leakage current data");
        if (is(name, "ARRESTER")) return savedArresterTables(input);
        if (is(name, "DATA")) return savedDataTable(input);
        return QString();
    });
    return toWindows1252(text);
}

// Analyses both channels of one reading at the mains frequency and formats the four texts shown
// under the charts. Example: a current fundamental magnitude of 6.15 gives total1 "12.3 mApeak". A
// probe fundamental of 0.0339 doubles to 0.0678, which times 1000 gives probe1 "67.8 µApeak".
MailHarmonicTexts mailHarmonicTexts(const Waveforms& waveforms, int frequency, bool highSerial) {
    const HarmonicComponents current = analyseHarmonics(waveforms.current.data(), kCurrentChannel, frequency, highSerial);
    const HarmonicComponents probe = analyseHarmonics(waveforms.probe.data(), kProbeChannel, frequency, highSerial);
    MailHarmonicTexts texts;
    // Both fundamentals are doubled before printing; only the probe value is then multiplied by
    // 1000, going with its µApeak label against the mApeak of the current channel.
    const float total1 = current.fundamentalMagnitude * 2.0F;
    float probe1 = probe.fundamentalMagnitude * 2.0F;
    probe1 = probe1 * 1000.0F;
    texts.total1 = oneDecimal(total1) + QStringLiteral(" mApeak");
    // The percentages divide the raw magnitudes, not the doubled ones; the ratio is the same
    // either way.
    texts.total3 = percentText(current.thirdMagnitude, current.fundamentalMagnitude);
    texts.probe1 = oneDecimal(probe1) + QStringLiteral(" µApeak");
    texts.probe3 = percentText(probe.thirdMagnitude, probe.fundamentalMagnitude);
    return texts;
}

// Fills the mailed template for input.resistiveRows[input.currentRow] and encodes it as
// Windows-1252.
QByteArray mailedLeakageReport(const LeakageReportInput& input, const MailHarmonicTexts& texts) {
    const db::ArresterRecord& a = arresterOf(input);
    // A currentRow outside resistiveRows, including any row of an empty history, counts as no
    // measurement rather than an out-of-range read.
    const bool hasMeasurement =
        input.currentRow >= 0 && input.currentRow < static_cast<int>(input.resistiveRows.size());
    // Without a measurement a default record is copied but never read, since every tag that uses
    // it is answered after the hasMeasurement check.
    const db::LCDataRecord measurement = hasMeasurement ? input.resistiveRows[input.currentRow] : db::LCDataRecord{};

    const QString text = expandTemplateLines(mailReportTemplate(), [&](const QString& name, const QString&) -> QString {
        if (is(name, "TITLE")) return QStringLiteral("Resistive leakage current data report");
        if (is(name, "ARRESTER"))
            return QStringLiteral("<TABLE BORDER=0><TBODY><TR><TD><B>Station:</B> ") + a.station +
                   QStringLiteral("</TD><TD><B>Position:</B> ") + a.pos + QStringLiteral("</TD><TD><B>Phase:</B> ") +
                   a.phase + QStringLiteral("</TD></TR></TBODY></TABLE>");
        // Title, arrester and the four harmonic texts are filled even without a measurement, so
        // they must stay above the hasMeasurement check below.
        if (is(name, "TOTAL1")) return texts.total1;
        if (is(name, "TOTAL3")) return texts.total3;
        if (is(name, "PROBE1")) return texts.probe1;
        if (is(name, "PROBE3")) return texts.probe3;
        // From here on every tag is blank without a measurement, including the arrester's type,
        // serial numbers and rated voltage.
        if (!hasMeasurement) return {};
        if (is(name, "DATE")) return dateTimeText(measurement.myDate);
        if (is(name, "TYPE")) return a.type;
        if (is(name, "ARRSERIAL")) return a.aId;
        if (is(name, "SERIAL")) return QString::number(a.id);
        if (is(name, "RAVOLT")) return numberText(a.ratVoltage);
        // The operating voltage is the one stored with the measurement, not the arrester's
        // continuous operating voltage.
        if (is(name, "OPVOLT")) return QString::number(measurement.voltage);
        if (is(name, "TEMP")) return QString::number(measurement.temp);
        if (is(name, "RESCURR")) return oneDecimal(measurement.resCurrent);
        if (is(name, "STDCOND")) return oneDecimal(measurement.stdCond);
        if (is(name, "MAXREC")) return oneDecimal(measurement.recommended);
        // The image names come from pictureName, the same names MailReportFiles records for the
        // chart files, so the page and its attachments agree.
        if (is(name, "HARMONIC1")) return pictureName(1, measurement);
        if (is(name, "HARMONIC3")) return pictureName(3, measurement);
        return {};
    });
    return toWindows1252(text);
}

}  // namespace varnek::reports
