/*
 * Builds the saved surge report file. A fixed list of HTML lines carries two tags, `<#ARRESTER>`
 * and `<#DATA>`. `expandTemplateLines` replaces them with the arrester tables and the surge table,
 * and the text is then encoded as Windows-1252 bytes. That encoding is the charset the page's META
 * line declares.
 */
#include "reports/SurgeHtmlReport.h"

#include "reports/ReportFormat.h"
#include "reports/TemplateExpansion.h"
#include "reports/Windows1252.h"

namespace varnek::reports {

namespace {

// Case-insensitive match against a Latin-1 tag name, as the `TagHandler` contract asks, so
// `<#arrester>` and `<#ARRESTER>` both match.
bool is(const QString& name, const char* tag) { return name.compare(QLatin1String(tag), Qt::CaseInsensitive) == 0; }

QString arresterTables(const SurgeReportInput& input) {
    // When `input.arrester` holds nothing, `a` refers to this default record, so the tables are
    // still written with the record's default field values.
    static const db::ArresterRecord none;
    const db::ArresterRecord& a = input.arrester ? *input.arrester : none;
    // Every row helper closes the value cell and appends an empty third cell. The `head` argument
    // must therefore open the row and the value cell itself.
    const auto row = [](const QString& head, const QString& value) {
        return head + value + QStringLiteral("</TD><TD></TD></TR>");
    };
    QString s;
    s += QStringLiteral("<TABLE BORDER=0><TBODY>");
    s += QStringLiteral("<TR><TD><B>Station:</B></TD> <TD> ") + a.station + QStringLiteral("</TD>");
    s += QStringLiteral("<TD><B>Position:</B> </TD> <TD>") + a.pos + QStringLiteral("</TD>");
    s += QStringLiteral("<TD><B>Phase:</B> </TD> <TD>") + a.phase + QStringLiteral("</TD></TR>");
    s += QStringLiteral("</TBODY></TABLE>");
    s += QStringLiteral("<TABLE BORDER=0><TBODY>");
    s += row(QStringLiteral("<TR><TD><B>Arrester identification:</B></TD> <TD> "), a.staPosPha);
    s += row(QStringLiteral("<TR><TD><B>") + systemVoltageLabel(a.mode) + QStringLiteral("</B></TD> <TD> "),
             numberText(a.sysVoltage));
    s += row(QStringLiteral("<TR><TD><B>Rated voltage (kVrms):</B></TD> <TD> "), numberText(a.ratVoltage));
    s += row(QStringLiteral("<TR><TD><B>Arrester type:</B></TD> <TD> "), a.type);
    s += row(QStringLiteral("<TR><TD><B>Arrester serial number:</B></TD> <TD> "), a.aId);
    s += row(QStringLiteral("<TR><TD><B>Continuous operating voltage (kVrms):</B> </TD> <TD>"), numberText(a.opVoltage));
    s += row(QStringLiteral("<TR><TD><B>Sensor serial number:</B> </TD> <TD>"), QString::number(a.id));
    s += QStringLiteral("</TBODY></TABLE>");
    // Indexes 0 to 4 are the five amplitude classes, in the order of the labels written after
    // them.
    const auto& c = input.counts.counts;
    s += QStringLiteral("<P><P><B>Total number of impulses:   10-99A: </B>") + QString::number(c[0]) +
         QStringLiteral("<B>      100-999A: </B>") + QString::number(c[1]) +
         QStringLiteral("<B>      1000-4999A: </B>") + QString::number(c[2]) +
         QStringLiteral("<B>      5000-9999A: </B>") + QString::number(c[3]) +
         QStringLiteral("<B>      >10000A: </B>") + QString::number(c[4]);
    return s;
}

// Writes one row per surge, in the order of `input.surges`. When `amplitudeClassText` yields no
// value, the cell reads " Error amplitude" instead of a class.
QString surgeTable(const SurgeReportInput& input) {
    QString s = QStringLiteral("<P><P><P><TABLE BORDER=1><TBODY>");
    s += QStringLiteral("<TR><TH>Date and time</TH><TH>Amplitude(Apeak)</TH></TR>");
    for (const db::SurgeRecord& surge : input.surges)
        s += QStringLiteral("<TR><TD>") + reportDateTime(surge.myDate) + QStringLiteral("</TD><TD> ") +
             amplitudeClassText(surge.ampere).value_or(QStringLiteral(" Error amplitude")) +
             QStringLiteral("</TD></TR>");
    s += QStringLiteral("</TBODY></TABLE>");
    return s;
}

}  // namespace

// Built once and shared. Each entry becomes one line ending in CR LF, including the final empty
// entry, so the document ends with a blank line.
const QStringList& surgeReportTemplate() {
    static const QStringList lines{
        QStringLiteral("<HTML>"),
        QStringLiteral("<!--"),
        QStringLiteral(".xxlarge "),
        QStringLiteral("{ font-family: geneva,arial; font-size: 18pt; letter-spacing: 0pt; }"),
        QStringLiteral("-->"),
        QStringLiteral("<HEAD><TITLE>Report of surge counter data</TITLE>"),
        QStringLiteral("<META http-equiv=Content-Type content=\"text/html; charset=windows-1252\">"),
        QStringLiteral("<META content=\"MSHTML 5.50.4134.600\" name=GENERATOR></HEAD>"),
        QStringLiteral("<BODY>"),
        QStringLiteral("<H3>Report of surge counter data</H3>"),
        QStringLiteral("<P>"),
        QStringLiteral("<P>"),
        QStringLiteral("<P>"),
        QStringLiteral("<#ARRESTER>"),
        QStringLiteral("<#DATA>"),
        QStringLiteral("</BODY></HTML>"),
        QString(),
    };
    return lines;
}

QByteArray surgeHtmlReport(const SurgeReportInput& input) {
    // The handler ignores the tag parameters. Characters missing from the code page are written as
    // "?".
    const QString text = expandTemplateLines(surgeReportTemplate(), [&](const QString& name, const QString&) {
        if (is(name, "ARRESTER")) return arresterTables(input);
        if (is(name, "DATA")) return surgeTable(input);
        // Any other tag is replaced by nothing and disappears from the file.
        return QString();
    });
    return toWindows1252(text);
}

}  // namespace varnek::reports
