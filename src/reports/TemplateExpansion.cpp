/*
 * Joins template lines into one CR LF document, then replaces each `<#NAME params>` tag in a
 * single left-to-right pass. Replacement text is not scanned again, so a handler that returns
 * "<#X>" leaves it in the output as plain text.
 */
#include "reports/TemplateExpansion.h"

namespace varnek::reports {

namespace {

// Only ASCII letters, digits and underscore. The name ends at the first other character, and the
// rest up to ">" becomes the parameters.
bool isNameChar(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

}  // namespace

QString templateDocument(const QStringList& lines) {
    QString document;
    for (const QString& line : lines) {
        document += line;
        document += QStringLiteral("\r\n");
    }
    return document;
}

QString expandTemplate(const QString& document, const TagHandler& handler) {
    QString out;
    out.reserve(document.size());
    qsizetype pos = 0;
    while (pos < document.size()) {
        const qsizetype tag = document.indexOf(QStringLiteral("<#"), pos);
        if (tag < 0) break;
        // Example: "<#A  x >" gives name "A" and params "x".
        const qsizetype close = document.indexOf(QLatin1Char('>'), tag + 2);
        // `pos` still points before the unfinished tag, so the final copy keeps the tag as it is.
        if (close < 0) break;  // an unfinished tag stays as text
        out += QStringView(document).mid(pos, tag - pos);
        qsizetype nameEnd = tag + 2;
        while (nameEnd < close && isNameChar(document.at(nameEnd))) ++nameEnd;
        const QString name = document.mid(tag + 2, nameEnd - tag - 2);
        const QString params = document.mid(nameEnd, close - nameEnd).trimmed();
        // Without a handler, each tag is dropped.
        if (handler) out += handler(name, params);
        // Resumes after the first ">". In "<#A <#B>>" the name is "A", the params are "<#B", and
        // the last ">" is copied as text.
        pos = close + 1;
    }
    out += QStringView(document).mid(pos);
    return out;
}

QString expandTemplateLines(const QStringList& lines, const TagHandler& handler) {
    return expandTemplate(templateDocument(lines), handler);
}

}  // namespace varnek::reports
