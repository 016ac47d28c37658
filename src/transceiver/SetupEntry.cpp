#include "transceiver/SetupEntry.h"

#include "transceiver/Crc.h"

#include <cmath>

namespace varnek::setup {

namespace {

// The number the entry carries for a stored real: its integer part.
long long truncated(double value) { return static_cast<long long>(std::trunc(value)); }

QString systemVoltageText(double sysVoltage) {
    // Compared before truncating: a voltage past the range of long long (an imported table can
    // hold any real) has no integer part to take.
    if (sysVoltage >= 1000) return QStringLiteral("999");
    return QStringLiteral("%1").arg(truncated(sysVoltage), 3, 10, QLatin1Char('0'));
}

bool isDigits(QStringView text) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// A field of digits at 1-based character positions first..last; -1 when it holds anything else.
int digitsAt(const QString& text, int first, int last) {
    const QStringView field = QStringView(text).mid(first - 1, last - first + 1);
    if (field.isEmpty() || !isDigits(field)) return -1;
    return field.toInt();
}

}  // namespace

QString setupEntryMisfit(const SetupArrester& a, const std::optional<SetupLastSurge>& lastSurge) {
    if (a.staPosPha.size() != 11) return QStringLiteral("the arrester identification is not 11 characters");
    if (a.id < 10000000 || a.id > 99999999) return QStringLiteral("the serial number is not 8 digits");
    if (!(a.sysVoltage >= 0)) return QStringLiteral("the system voltage is below 0");
    if (a.frequency < 10 || a.frequency > 99) return QStringLiteral("the frequency is not 2 digits");
    if (a.mode < 0 || a.mode > 9) return QStringLiteral("the installation mode is not 1 digit");
    if (!(a.ratVoltage >= 0) || a.ratVoltage >= 10000)
        return QStringLiteral("the rated voltage is not between 0 and 9999");
    if (lastSurge && (lastSurge->seqNr < 0 || lastSurge->seqNr > 9999))
        return QStringLiteral("the sequence number of its last surge is not between 0 and 9999");
    return {};
}

QString setupEntryText(const SetupArrester& a, const std::optional<SetupLastSurge>& lastSurge) {
    const int seqNr = lastSurge ? lastSurge->seqNr : 0;
    // A sequence number of 0 means no surge was ever downloaded, whatever date the row holds.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (seqNr != 0 && lastSurge->myDate.isValid()) {
        const QDate d = lastSurge->myDate.date();
        const QTime t = lastSurge->myDate.time();
        // Modulo 100 taken as non-negative: a year before 0 (only an imported table can hold
        // one) must still give two digits, or the fields after it shift.
        year = (d.year() % 100 + 100) % 100;
        month = d.month();
        day = d.day();
        hour = t.hour();
        minute = t.minute();
        second = t.second();
    }
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString surgeDate = two(year) + QLatin1Char('-') + two(month) + QLatin1Char('-') + two(day) +
                              QLatin1Char(',') + two(hour) + QLatin1Char(':') + two(minute) +
                              QLatin1Char(':') + two(second);
    return a.staPosPha + QLatin1Char(':') + QString::number(a.id) + QLatin1Char(':') +
           systemVoltageText(a.sysVoltage) + QLatin1Char(':') + QString::number(a.frequency) +
           QLatin1Char(':') + surgeDate + QLatin1Char(':') +
           QStringLiteral("%1").arg(seqNr, 4, 10, QLatin1Char('0')) + QLatin1Char(':') +
           QString::number(a.mode) + QLatin1Char(':') +
           QStringLiteral("%1").arg(truncated(a.ratVoltage), 4, 10, QLatin1Char('0'));
}

std::optional<Bytes> setupEntryBody(const QString& text) {
    if (text.size() != kEntryTextLength) return std::nullopt;
    for (int colon : {12, 21, 25, 28, 46, 51, 53})
        if (text.at(colon - 1) != QLatin1Char(':')) return std::nullopt;
    const QByteArray latin = text.toLatin1();
    const auto chars = [&latin](int first, int last) { return latin.mid(first - 1, last - first + 1); };

    Bytes body;
    body.reserve(kEntryBodySize);
    for (const QByteArray& field : {chars(1, 11), chars(13, 20), chars(22, 24), chars(26, 27)})
        body.insert(body.end(), field.begin(), field.end());

    // "yy-mm-dd,hh:nn:ss": each number at its place, separators as written.
    static constexpr int kDatePositions[6] = {29, 32, 35, 38, 41, 44};
    static constexpr char kDateSeparators[5] = {'-', '-', ',', ':', ':'};
    for (int i = 0; i < 6; ++i) {
        const int value = digitsAt(text, kDatePositions[i], kDatePositions[i] + 1);
        if (value < 0) return std::nullopt;
        if (i < 5 && latin.at(kDatePositions[i] + 1) != kDateSeparators[i]) return std::nullopt;
        body.push_back(static_cast<std::uint8_t>(value));
    }
    const int seqNr = digitsAt(text, 47, 50);
    const int mode = digitsAt(text, 52, 52);
    const int rated = digitsAt(text, 54, 57);
    if (seqNr < 0 || mode < 0 || rated < 0) return std::nullopt;
    body.push_back(static_cast<std::uint8_t>(seqNr >> 8));
    body.push_back(static_cast<std::uint8_t>(seqNr & 0xFF));
    body.push_back(static_cast<std::uint8_t>(mode));
    body.push_back(static_cast<std::uint8_t>(rated >> 8));
    body.push_back(static_cast<std::uint8_t>(rated & 0xFF));
    body.push_back(0);
    appendCrc(body);
    return body;
}

QString setupEntrySerial(const QString& entryText) { return entryText.mid(12, 8); }

}  // namespace varnek::setup
