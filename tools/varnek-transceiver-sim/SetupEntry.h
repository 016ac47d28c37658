#pragma once

// One sensor of the setup list, as the PC sends it in an A message (38-byte body):
//
//   bytes   0..10  station identification, ASCII, 11 characters
//   bytes  11..18  sensor serial number, ASCII, 8 digits
//   bytes  19..21  system voltage, kV, ASCII, 3 digits
//   bytes  22..23  system frequency, ASCII, "50" or "60"
//   bytes  24..29  last downloaded surge: year (0..99), month, day, hour, minute, second; binary
//   bytes  30..31  sequence number of that surge, unsigned, high byte first
//   byte       32  installation mode, binary: 3 three-phase, 1 single-phase
//   bytes  33..34  rated voltage, kV, unsigned, high byte first
//   byte       35  reserved, 0
//   bytes  36..37  CRC over bytes 0..35, LOW byte first (unlike the 16-bit numbers above)

#include "transceiver/Frames.h"

#include <QString>
#include <QStringList>

#include <array>
#include <span>

namespace varnek::sim {

struct SetupEntry {
    QString station;        // 11 characters
    QString serial;         // 8 digits
    QString systemVoltage;  // 3 digits
    QString frequency;      // "50" or "60"
    std::array<int, 6> lastSurge{};  // year (0..99), month, day, hour, minute, second
    int lastSeq = 0;
    int mode = 3;
    int ratedVoltage = 0;
    int reserved = 0;

    bool operator==(const SetupEntry&) const = default;
};

// Fields of a 38-byte body whose checksum has been checked.
SetupEntry decodeSetupEntry(std::span<const std::uint8_t> body);
// The 38-byte body, checksum included (the text fields are cut or padded with blanks to size).
Bytes encodeSetupEntry(const SetupEntry& entry);

// Legal but odd contents: fields that do not fit their fixed columns.
QStringList setupEntryWarnings(const SetupEntry& entry);

// The entry in the PC's text form: AB__T1__R__:12345678:132:50:05-11-12,14:30:00:0042:3:0120
QString setupEntryText(const SetupEntry& entry);

// System voltage in kV, 0 when the field is not a number.
int systemVoltageKv(const SetupEntry& entry);
// 60 for "60", else 50.
int frequencyHz(const SetupEntry& entry);

}  // namespace varnek::sim
