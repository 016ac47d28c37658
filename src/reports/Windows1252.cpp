/*
 * Converts between `QString` and single-byte Windows-1252. Bytes 80..9F are looked up in
 * `kHighControls`, and every other byte maps to the code point of the same number.
 */
#include "reports/Windows1252.h"

#include <array>

namespace varnek::reports {

namespace {

// Bytes 80..9F; the other bytes are the Latin-1 characters of the same number. 0 marks the five
// unassigned bytes.
constexpr std::array<char16_t, 32> kHighControls{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char encode(char16_t c) {
    // Example: U+00B5 becomes byte B5. Code points 80..9F fall through to the table search, and
    // since they are not table entries they become "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    // Linear search, so entry i is written as byte 0x80 + i. Zero entries are skipped.
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

QByteArray toWindows1252(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) bytes.append(encode(c.unicode()));
    return bytes;
}

QString fromWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u < 0xA0) {
            const char16_t c = kHighControls[u - 0x80];
            // The five unassigned bytes read as U+FFFD. Writing that back gives "?", not the
            // original byte.
            text.append(QChar(c != 0 ? c : char16_t(0xFFFD)));
        } else {
            text.append(QChar(char16_t(u)));
        }
    }
    return text;
}

}  // namespace varnek::reports
