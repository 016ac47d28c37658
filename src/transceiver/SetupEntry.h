#pragma once

// One sensor of the setup list, in the two forms it takes on its way to the transceiver.
//
// Entry text, kept by the setup list (character positions counted from 1):
//    1..11  station identification (STAPOSPHA)
//       12  ':'
//   13..20  sensor serial number, 8 digits
//       21  ':'
//   22..24  system voltage, kV, 3 digits ("007", "045", above 999 "999")
//       25  ':'
//   26..27  frequency, Hz ("50" or "60")
//       28  ':'
//   29..45  last downloaded surge "yy-mm-dd,hh:nn:ss" (year modulo 100); all zero without one
//       46  ':'
//   47..50  sequence number of that surge, 4 digits, 0 without one
//       51  ':'
//       52  installation mode ("3" or "1")
//       53  ':'
//   54..57  rated voltage, kV, 4 digits
//   e.g. AB__T1__R__:12345678:132:50:05-11-12,14:30:00:0042:3:0120
//
// Entry message body (38 bytes), read back from the entry text and sent after the letter 'A':
//    0..10  station identification, ASCII
//   11..18  serial number, ASCII
//   19..21  system voltage, ASCII
//   22..23  frequency, ASCII
//   24..29  year, month, day, hour, minute, second of the last surge, binary
//   30..31  sequence number, unsigned 16 bits, HIGH byte first
//       32  installation mode, binary
//   33..34  rated voltage, unsigned 16 bits, HIGH byte first
//       35  reserved, 0
//   36..37  ComputeCrc(CrcInitial, bytes 0..35), LOW byte first (the link's usual order)

#include "transceiver/Frames.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace varnek::setup {

constexpr int kEntryTextLength = 57;
constexpr int kEntryBodySize = 38;

// The fields of a registered arrester that go into its entry.
struct SetupArrester {
    std::int64_t id = 0;  // sensor serial number
    QString phase;
    QString staPosPha;
    double sysVoltage = 0;
    int frequency = 0;
    int mode = 0;
    double ratVoltage = 0;
};

// The last surge already downloaded from a sensor (its surge2last.DB row).
struct SetupLastSurge {
    QDateTime myDate;
    int seqNr = 0;
};

// Why the arrester's entry would not fit the fixed columns (for instance "the system voltage is
// below 0"); empty when it fits. Such an entry is never built: the transceiver would read its
// fields from the wrong places.
QString setupEntryMisfit(const SetupArrester& arrester, const std::optional<SetupLastSurge>& lastSurge);

// The entry text. Call only for an arrester whose entry fits.
QString setupEntryText(const SetupArrester& arrester, const std::optional<SetupLastSurge>& lastSurge);

// The 38-byte message body read from an entry text; nothing when the text is not laid out as above.
std::optional<Bytes> setupEntryBody(const QString& entryText);

// The serial number of an entry (characters 13 to 20).
QString setupEntrySerial(const QString& entryText);

}  // namespace varnek::setup
