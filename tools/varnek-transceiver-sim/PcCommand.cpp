/*
 * Checks one framed PC command against the exact bytes its letter requires. Instead of rejecting
 * anything, it collects readable problems, so an empty list means the frame is exactly right. The
 * letter picks the check: a short, checked or escaped-entry check. For A it also unescapes the
 * body and verifies the CRC it carries. The first and last bytes of raw are taken as the frame
 * delimiters and are not tested here.
 */
#include "PcCommand.h"

#include "SimLog.h"
#include "transceiver/Crc.h"

namespace varnek::sim {

QString letterText(char letter) {
    const auto b = static_cast<std::uint8_t>(letter);
    // The space and control bytes count as unprintable, so a space shows as 0x20.
    if (b > 0x20 && b < 0x7F) return QString(QLatin1Char(letter));
    return QStringLiteral("0x") + QString::number(b, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

namespace {

void checkShort(PcCommand& c) {
    if (c.raw.size() == 3) return;
    // The extras are the bytes between the letter and the final byte; 02 46 AA BB 03 reports 2
    // extra bytes, AA BB.
    c.problems << QStringLiteral("short command %1 carries %2 extra byte(s) (%3); it must be 02 %4 03")
                      .arg(letterText(c.letter))
                      .arg(c.raw.size() - 3)
                      .arg(hexBytes(std::span(c.raw).subspan(2, c.raw.size() - 3)),
                           hexBytes(std::span(c.raw).subspan(1, 1)));
}

void checkChecked(PcCommand& c) {
    const Bytes expected = checkedCommand(c.letter);
    if (c.raw == expected) return;
    // A bare 3-byte frame gets the missing-checksum message, and every other mismatch shows the
    // whole frame next to the expected one.
    if (c.raw.size() == 3) {
        c.problems << QStringLiteral("checked command %1 sent without its checksum; it must be %2")
                          .arg(letterText(c.letter), hexBytes(expected));
    } else {
        c.problems << QStringLiteral("checked command %1 is %2; it must be %3 (CRC low byte first)")
                          .arg(letterText(c.letter), hexBytes(c.raw), hexBytes(expected));
    }
}

void checkEntry(PcCommand& c) {
    bool escapePending = false;
    // Starts after STX and the letter and stops before the final byte.
    for (std::size_t i = 2; i + 1 < c.raw.size(); ++i) {
        const std::uint8_t b = c.raw[i];
        if (escapePending) {
            escapePending = false;
            const int value = b - 0x20;
            if (value < 0 || value >= 0x20) {
                c.problems << QStringLiteral("entry byte %1: DLE followed by %2, which does not stand for a byte below 0x20")
                                  .arg(c.body.size())
                                  .arg(hexBytes(std::span(&c.raw[i], 1)));
            }
            // A bad escape is still stored, wrapping as a byte, so the length check below still
            // sees every byte; 10 22 gives 0x02.
            c.body.push_back(static_cast<std::uint8_t>(b - 0x20));
        } else if (b == DLE) {
            escapePending = true;
        } else {
            if (b < 0x20) {
                c.problems << QStringLiteral("entry byte %1 is %2 unescaped; bytes below 0x20 travel as 10, byte+0x20")
                                  .arg(c.body.size())
                                  .arg(hexBytes(std::span(&c.raw[i], 1)));
            }
            // An unescaped control byte is reported but kept, for the same reason.
            c.body.push_back(b);
        }
    }
    if (escapePending) c.problems << QStringLiteral("entry ends with a lone DLE");
    // A wrong length skips the CRC check, because bytes 36..37 would not be where the CRC is.
    if (c.body.size() != static_cast<std::size_t>(SetupEntrySize)) {
        c.problems << QStringLiteral("entry body has %1 bytes after unescaping; it must have %2")
                          .arg(c.body.size())
                          .arg(SetupEntrySize);
        return;
    }
    // The CRC covers body bytes 0..35 from CrcInitial and is compared with bytes 36..37 read low
    // byte first.
    const std::uint16_t crc = ComputeCrc(CrcInitial, c.body.data(), SetupEntrySize - 2);
    const std::uint16_t carried = static_cast<std::uint16_t>(c.body[36] | (c.body[37] << 8));
    if (crc != carried) {
        const Bytes right{static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)};
        c.problems << QStringLiteral("entry checksum is %1; bytes 0..35 give %2 (low byte first)")
                          .arg(hexBytes(std::span(c.body).subspan(36, 2)), hexBytes(right));
    }
}

}  // namespace

PcCommand decodeCommand(const Bytes& raw) {
    PcCommand c;
    c.raw = raw;
    if (raw.size() < 3) {
        // With fewer than 3 bytes, letter stays 0 and no letter check runs.
        c.problems << QStringLiteral("empty frame");
        return c;
    }
    c.letter = static_cast<char>(raw[1]);
    switch (c.letter) {
    case 'F':
    case '?':
    case '1':
    case 'R':
        checkShort(c);
        break;
    case 'G':
    case 'N':
    case '+':
        checkChecked(c);
        break;
    case 'A':
        checkEntry(c);
        break;
    default:
        c.problems << QStringLiteral("unknown command letter %1").arg(letterText(c.letter));
        break;
    }
    return c;
}

}  // namespace varnek::sim
