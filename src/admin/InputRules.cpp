/*
 * Checks and converts text typed into the admin forms: which characters a name may hold, numbers
 * read in either the C locale or the user's own and shown back in short form, and lists joined
 * without repeats.
 */
#include "admin/InputRules.h"

#include "admin/AdminTexts.h"

#include <QLocale>

#include <cmath>

namespace varnek::admin {

int firstRefusedCharacter(const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!ok) return i;
    }
    return -1;
}

// Fifteen significant digits in 'g' form drop trailing zeros and print 0.1 as 0.1.
QString numberText(double value) { return QString::number(value, 'g', 15); }

std::optional<double> parseNumber(const QString& text, QString* error) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // The point always works; the user's own decimal separator as well.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // Group separators are refused, so "1,500" fails here rather than being read as 1500.
    double value = c.toDouble(trimmed, &ok);
    if (!ok) {
        QLocale own;
        own.setNumberOptions(QLocale::RejectGroupSeparator);
        value = own.toDouble(trimmed, &ok);
    }
    if (!ok || !std::isfinite(value)) {
        if (error) *error = texts::notANumber(text);
        return std::nullopt;
    }
    return value;
}

QStringList mergeDistinct(QStringList list, const QStringList& more) {
    for (const QString& text : more)
        if (!text.isEmpty() && !list.contains(text)) list << text;
    return list;
}

}  // namespace varnek::admin
