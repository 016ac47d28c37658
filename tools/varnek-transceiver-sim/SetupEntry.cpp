/*
 * Converts between the 38-byte setup-list body and SetupEntry, using the fixed columns of the
 * header with appendCrc for the checksum. It also lists odd field contents, formats the PC's text
 * form and reads the voltage and frequency as numbers.
 */
#include "SetupEntry.h"

#include "transceiver/Crc.h"

namespace varnek::sim {

namespace {

// One byte per character with no trimming, so blank padding stays in the strings.
QString latin1(std::span<const std::uint8_t> bytes) {
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<qsizetype>(bytes.size()));
}

// Pads with blanks or cuts to exactly width characters: "AB" at width 11 becomes "AB" and nine
// blanks.
void putText(Bytes& out, const QString& text, int width) {
    const QByteArray bytes = text.toLatin1().leftJustified(width, ' ', true);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Writes only the low 16 bits, high byte first: 0x1234 gives 0x12, 0x34. Larger values lose their
// upper bits.
void putBigEndian(Bytes& out, int value) {
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

bool allDigits(const QString& text, int count) {
    if (text.size() != count) return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

}  // namespace

// The caller must pass at least 36 bytes. The CRC bytes at 36..37 are not read here.
SetupEntry decodeSetupEntry(std::span<const std::uint8_t> body) {
    SetupEntry e;
    e.station = latin1(body.subspan(0, 11));
    e.serial = latin1(body.subspan(11, 8));
    e.systemVoltage = latin1(body.subspan(19, 3));
    e.frequency = latin1(body.subspan(22, 2));
    for (int i = 0; i < 6; ++i) e.lastSurge[static_cast<std::size_t>(i)] = body[24 + static_cast<std::size_t>(i)];
    e.lastSeq = (body[30] << 8) | body[31];
    e.mode = body[32];
    e.ratedVoltage = (body[33] << 8) | body[34];
    e.reserved = body[35];
    return e;
}

Bytes encodeSetupEntry(const SetupEntry& entry) {
    Bytes out;
    // 36 field bytes plus the two CRC bytes appendCrc adds.
    out.reserve(38);
    putText(out, entry.station, 11);
    putText(out, entry.serial, 8);
    putText(out, entry.systemVoltage, 3);
    putText(out, entry.frequency, 2);
    // Each value is cut to its low 8 bits, as mode and reserved are below.
    for (int v : entry.lastSurge) out.push_back(static_cast<std::uint8_t>(v));
    putBigEndian(out, entry.lastSeq);
    out.push_back(static_cast<std::uint8_t>(entry.mode));
    putBigEndian(out, entry.ratedVoltage);
    out.push_back(static_cast<std::uint8_t>(entry.reserved));
    appendCrc(out);
    return out;
}

// Each check is independent, and the list is empty when every field fits. Frequency is compared
// exactly, so "5 " or " 60" is reported.
QStringList setupEntryWarnings(const SetupEntry& e) {
    QStringList w;
    if (!allDigits(e.serial, 8)) w << QStringLiteral("serial number \"%1\" is not 8 digits").arg(e.serial);
    if (!allDigits(e.systemVoltage, 3))
        w << QStringLiteral("system voltage \"%1\" is not 3 digits").arg(e.systemVoltage);
    if (e.frequency != QLatin1String("50") && e.frequency != QLatin1String("60"))
        w << QStringLiteral("frequency \"%1\" is neither 50 nor 60").arg(e.frequency);
    if (e.mode != 1 && e.mode != 3) w << QStringLiteral("mode %1 is neither 3 nor 1").arg(e.mode);
    if (e.reserved != 0) w << QStringLiteral("reserved byte is %1, not 0").arg(e.reserved);
    if (e.lastSeq > 9999) w << QStringLiteral("sequence number %1 is above 9999").arg(e.lastSeq);
    return w;
}

// Text fields are printed as stored, padding included. The six surge numbers are printed as two
// digits each, the sequence and the rated voltage as four digits.
QString setupEntryText(const SetupEntry& e) {
    const auto& s = e.lastSurge;
    return QStringLiteral("%1:%2:%3:%4:%5-%6-%7,%8:%9:%10:%11:%12:%13")
        .arg(e.station, e.serial, e.systemVoltage, e.frequency)
        .arg(s[0], 2, 10, QLatin1Char('0'))
        .arg(s[1], 2, 10, QLatin1Char('0'))
        .arg(s[2], 2, 10, QLatin1Char('0'))
        .arg(s[3], 2, 10, QLatin1Char('0'))
        .arg(s[4], 2, 10, QLatin1Char('0'))
        .arg(s[5], 2, 10, QLatin1Char('0'))
        .arg(e.lastSeq, 4, 10, QLatin1Char('0'))
        .arg(e.mode)
        .arg(e.ratedVoltage, 4, 10, QLatin1Char('0'));
}

int systemVoltageKv(const SetupEntry& entry) {
    bool ok = false;
    // Trimming lets a padded field like " 66" parse; a non-number such as "abc" gives 0.
    const int v = entry.systemVoltage.trimmed().toInt(&ok);
    return ok ? v : 0;
}

int frequencyHz(const SetupEntry& entry) {
    // Anything but exactly "60", a blank field included, counts as 50.
    return entry.frequency == QLatin1String("60") ? 60 : 50;
}

}  // namespace varnek::sim
