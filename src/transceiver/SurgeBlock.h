#pragma once

// One block of a sensor's surge data, as the record data of a '?' (first block) or '+' (further
// block) reply frame. The frame checksum has been checked before a block gets here.
//
//   record data  D[0..127]   eight surge records of 16 bytes, record i at D[16 i]
//   empty block  D[0] = D[1] = 0: the sensor has no (more) surges
//
// Surge record, 16 bytes; bytes 0..13 each a two-digit packed decimal value (tens in the high
// half-byte, units in the low) plus 0x20, so none of them is a control byte on the wire:
//    0  century                  (20 for 2005)
//    1  year within the century  0..99
//    2  month                    1..12
//    3  day of the month
//    4  hour
//    5  minute
//    6  second
//    7  amplitude class          1..5
//    8..11 not used by the PC
//   12  sequence number, hundreds 0..99
//   13  sequence number, units    0..99
//   14  record checksum, HIGH byte   ComputeCrc(CrcInitial, bytes 0..13 as received)
//   15  record checksum, low byte    (high byte first, unlike the frame checksum)

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <span>

namespace varnek {

inline constexpr int kSurgeRecordSize = 16;
inline constexpr int kSurgeRecordsPerBlock = 8;
inline constexpr int kSurgeBlockSize = kSurgeRecordSize * kSurgeRecordsPerBlock;
// The sensor's data ends at the latest with the block that arrives when 64 '+' blocks have been
// asked for: at most 64 blocks, 512 surges, are taken from one sensor.
inline constexpr int kSurgeBlockLimit = 64;

using SurgeRecordBytes = std::span<const std::uint8_t, kSurgeRecordSize>;

struct DecodedSurge {
    std::optional<QDateTime> time;  // nothing when the bytes name no real date and time of day
    int ampereClass = 0;
    int seqNr = 0;  // hundreds x 100 + units
};

// The value of one wire byte: minus 0x20, then tens x 10 + units (0x40 -> 20, 0x25 -> 5).
int decodePackedDecimal(std::uint8_t wireByte);

// True when a block says the sensor has no more surges. A block too short to tell counts as empty.
bool isEmptySurgeBlock(std::span<const std::uint8_t> blockData);

// The record checksum (bytes 14, 15, high byte first) agrees with bytes 0..13.
bool surgeRecordIntact(SurgeRecordBytes record);

DecodedSurge decodeSurgeRecord(SurgeRecordBytes record);

// The value stored in Ampere for a class number 1..5 (10, 100, 1000, 5000, 10000); nothing for
// any other class, whose surges are not stored.
std::optional<int> ampereOfClass(int ampereClass);

}  // namespace varnek
