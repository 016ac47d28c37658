/*
 * Builds the fleet health report twice over: as an HTML page and as the bytes of its saved file.
 * fleetReportHtml collects the page line by line: a head declaring windows-1252, the title, the
 * as-of day and station, the summary, a table whose header and cells come from the fleet column
 * functions, and a legend filled in with the thresholds from the settings. fleetReportFile takes
 * that page, turns characters the code page lacks into references, changes LF to CR LF and only
 * then encodes it, so no character reaches the encoder that it cannot hold.
 */
#include "analysis/FleetHtmlReport.h"

#include "analysis/FleetColumns.h"
#include "reports/Windows1252.h"

namespace varnek::analysis {

namespace {

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

QString stationText(const QString& station) {
    return station.isEmpty() ? QStringLiteral("All stations") : station;
}

// Characters the code page holds stay as they are; others become "&#N;", so no name is lost.
QString codePageSafe(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // ASCII is the same in Windows-1252, so it needs no check.
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        char32_t code = c.unicode();
        // A surrogate pair is joined into one code point and always written as a reference. For
        // example, U+1F600 becomes "&#128512;".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        } else if (reports::fromWindows1252(reports::toWindows1252(QString(c))) == QString(c)) {
            out += c;
            continue;
        }
        // A decimal reference of the code point, which a browser reads back as the same character.
        out += QStringLiteral("&#%1;").arg(static_cast<quint32>(code));
    }
    return out;
}

}  // namespace

QString fleetReportTitle() { return QStringLiteral("Report of fleet health"); }

QString fleetStatusColour(FleetStatus status) {
    switch (status) {
    case FleetStatus::Replace: return QStringLiteral("#f2a7a7");
    case FleetStatus::Watch: return QStringLiteral("#ffd97a");
    case FleetStatus::Ok: return QStringLiteral("#bfe3c0");
    case FleetStatus::NoData: return QStringLiteral("#dcdcdc");
    }
    // Reached only for a value outside the four statuses; it gives a plain white background.
    return QStringLiteral("#ffffff");
}

QString fleetReportHtml(const FleetReportInput& input) {
    const FleetSettings& s = input.settings;
    QStringList lines;
    // The charset named here has to match the encoding fleetReportFile writes.
    lines << QStringLiteral("<html>")
          << QStringLiteral("<head>")
          << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">")
          << QStringLiteral("<title>%1</title>").arg(fleetReportTitle())
          // Values stay on one line; titles may wrap.
          << QStringLiteral("<style type=\"text/css\">td { white-space: nowrap; }</style>")
          << QStringLiteral("</head>")
          << QStringLiteral("<body>")
          << QStringLiteral("<h2>%1</h2>").arg(fleetReportTitle())
          << QStringLiteral("<p><b>As of:</b> %1 &nbsp;&nbsp; <b>Station:</b> %2</p>")
                 .arg(input.asOf.toString(Qt::ISODate), escaped(stationText(input.station)))
          << QStringLiteral("<p>%1</p>").arg(escaped(fleetSummary(input.rows, input.asOf)))
          << QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">");
    QString header = QStringLiteral("<thead><tr>");
    for (const QString& title : fleetHeader())
        header += QStringLiteral("<th bgcolor=\"#e8e8e8\">%1</th>").arg(escaped(title));
    lines << header + QStringLiteral("</tr></thead>") << QStringLiteral("<tbody>");
    for (const FleetRow& r : input.rows) {
        QString row = QStringLiteral("<tr>");
        // Cells are written in FleetColumn order, from 0 to kFleetColumnCount - 1.
        for (int c = 0; c < kFleetColumnCount; ++c) {
            const auto column = static_cast<FleetColumn>(c);
            QString attributes;
            // The status cell gets its colour and numeric cells are aligned right; the other cells
            // get no attributes.
            if (column == FleetColumn::Status)
                attributes += QStringLiteral(" bgcolor=\"%1\"").arg(fleetStatusColour(r.status));
            else if (fleetColumnNumeric(column))
                attributes += QStringLiteral(" align=\"right\"");
            row += QStringLiteral("<td%1>%2</td>").arg(attributes, escaped(fleetCell(r, column, s)));
        }
        lines << row + QStringLiteral("</tr>");
    }
    // QString::arg replaces every occurrence of the lowest marker, so both "%5" take horizonYears.
    // With the defaults the legend reads "within 2 years", "1.5 or more", "400 days", "3 years"
    // and "over 20 years".
    lines << QStringLiteral("</tbody>")
          << QStringLiteral("</table>")
          << QStringLiteral("<p><b>replace</b>: the last converted value is at or above the maximum recommended. "
                            "<b>watch</b>: the trend reaches the maximum within %1 years, the phase ratio is %2 or "
                            "more, or the last visit was more than %3 days ago. <b>ok</b>: a reading and none of "
                            "these. <b>no data</b>: no reading since the registration was last stored. The trend "
                            "looks back %4 years from the last reading; forecasts beyond %5 years read \"over %5 "
                            "years\".</p>")
                 .arg(s.watchYears)
                 .arg(s.phaseRatio)
                 .arg(s.overdueDays)
                 .arg(s.trendYears)
                 .arg(s.horizonYears)
          << QStringLiteral("</body>")
          << QStringLiteral("</html>");
    // Lines end in LF here, including the last one; fleetReportFile widens them to CR LF.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray fleetReportFile(const FleetReportInput& input) {
    QString page = codePageSafe(fleetReportHtml(input));
    page.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return reports::toWindows1252(page);
}

}  // namespace varnek::analysis
