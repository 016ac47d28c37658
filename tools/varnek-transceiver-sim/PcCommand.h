#pragma once

// One frame from the PC and how its bytes differ from what its letter requires:
//
//   F ? 1 R   short command    02 L 03                         exactly 3 bytes
//   G N +     checked command  02 L crcLo crcHi 03             CRC over the letter:
//                                                              G 4D F2, N 8D F4, + 4D DF
//   A         escaped message  02 41 escaped-38-byte-body 03   a body byte below 0x20 travels as
//                                                              10, byte+0x20; nothing else is
//                                                              escaped; body bytes 36..37 are the
//                                                              CRC of bytes 0..35, low byte first

#include "transceiver/Frames.h"

#include <QString>
#include <QStringList>

namespace varnek::sim {

struct PcCommand {
    char letter = 0;
    Bytes raw;              // STX ... ETX as received
    Bytes body;             // the unescaped body of an A message
    QStringList problems;   // empty when the bytes are exactly right
};

constexpr int SetupEntrySize = 38;

PcCommand decodeCommand(const Bytes& raw);

// "G", "A", or "0x7F" for letters that are not printable.
QString letterText(char letter);

}  // namespace varnek::sim
