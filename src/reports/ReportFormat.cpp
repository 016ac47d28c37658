#include "reports/ReportFormat.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace varnek::reports {

namespace {

constexpr int kSignificantDigits = 7;

// `value` rounded to `digits` significant decimal digits: sign, the digits, and the decimal
// exponent of the first digit.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

Decimal toDecimal(double value, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
    Decimal d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p != 'e'; ++p)
        if (*p != '.') d.digits.push_back(*p);
    d.exponent = std::atoi(p + 1);
    return d;
}

// The general form with an exponent, trailing zeros dropped: "1.234568E10", "1E-5".
QString exponentForm(const Decimal& d) {
    std::string mantissa = d.digits;
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    std::string text = d.negative ? "-" : "";
    text += mantissa.substr(0, 1);
    if (mantissa.size() > 1) text += "." + mantissa.substr(1);
    text += "E" + std::to_string(d.exponent);
    return QString::fromStdString(text);
}

}  // namespace

QString oneDecimal(double value) {
    if (!std::isfinite(value)) return {};
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e7) return exponentForm(toDecimal(value, kSignificantDigits));

    // One rounding, half away from zero, on the exact decimal expansion of the stored value: a
    // value just below a .x5 boundary (1.0499999523, the float nearest 1.05) stays below it.
    // Seven integer digits leave no room for the decimal within 7 significant digits.
    const int decimals = magnitude >= 1e6 ? 0 : 1;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.60f", magnitude);
    const std::string exact(buf);
    const size_t point = exact.find('.');
    std::string kept = exact.substr(0, point) + exact.substr(point + 1, decimals);
    if (exact[point + 1 + decimals] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
        if (i >= 0)
            ++kept[i];
        else
            kept.insert(kept.begin(), '1');
    }
    std::string integer = kept.substr(0, kept.size() - decimals);
    const size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);
    // Rounding 9999999.5 up reaches eight integer digits.
    if (static_cast<int>(integer.size()) > kSignificantDigits) return exponentForm(toDecimal(value, kSignificantDigits));
    const bool zero = kept.find_first_not_of('0') == std::string::npos;
    std::string text = (value < 0 && !zero) ? "-" : "";
    text += integer + "." + (decimals > 0 ? kept.substr(kept.size() - 1) : std::string("0"));
    return QString::fromStdString(text);
}

QString numberText(double value) {
    if (!std::isfinite(value)) return {};
    constexpr int kDigits = 15;
    const Decimal d = toDecimal(value, kDigits);
    if (d.exponent >= kDigits || d.exponent < -5) return exponentForm(d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", kDigits, value);
    QString text = QString::fromLatin1(buf);
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

QString numberText(const std::optional<double>& value) { return value ? numberText(*value) : QString(); }

QString dateTimeText(const QDateTime& value) {
    if (!value.isValid()) return {};
    const QLocale locale;
    const QString date = locale.toString(value.date(), QLocale::ShortFormat);
    if (value.time() == QTime(0, 0)) return date;
    // The long time without its time zone, which the reports never showed.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return date + QLatin1Char(' ') + locale.toString(value.time(), format.trimmed());
}

QString reportDateTime(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString systemVoltageLabel(int mode) {
    return mode == 3 ? QStringLiteral("System voltage phase-phase(kVrms):")
                     : QStringLiteral("System voltage phase-ground(kVrms):");
}

QString spacedSystemVoltageLabel(int mode) {
    return mode == 3 ? QStringLiteral("System voltage phase-phase (kVrms):")
                     : QStringLiteral("System voltage phase-ground (kVrms):");
}

}  // namespace varnek::reports
