#pragma once

// Surge blocks: the record data of a ? (first block of a sensor) or + (further block) reply are
// eight 16-byte surge records, 128 bytes; the frame payload is the letter, the 128 bytes and
// the frame CRC (low byte first), which the PC checks.
//
// Surge record:
//   byte  0  century            byte  7  amplitude class, 1..5
//   byte  1  year in century    bytes 8..11  not used (packed 0)
//   byte  2  month              byte 12  sequence number, hundreds (0..99)
//   byte  3  day                byte 13  sequence number, units (0..99)
//   byte  4  hour               bytes 14..15  CRC over bytes 0..13 as sent, HIGH byte first
//   byte  5  minute
//   byte  6  second
// Bytes 0..13 each hold a two-digit packed decimal value plus 0x20 (tens in the high half-byte),
// so they lie between 0x20 and 0xB9 and are never 0.
//
// A block with fewer than eight surges is filled with records that are all packed zeros with an
// intact checksum: the PC skips them as invalid dates, answers + and receives an empty block.
// An empty block (no more surges) is 128 zero bytes: the PC recognises it by D[0] = D[1] = 0.

#include "SensorSpec.h"
#include "transceiver/Frames.h"

#include <span>
#include <vector>

namespace varnek::sim {

constexpr int SurgeRecordSize = 16;
constexpr int SurgesPerBlock = 8;
constexpr int SurgeBlockSize = SurgeRecordSize * SurgesPerBlock;

// Each field is taken modulo 100 before packing, so any number gives a well-formed record.
Bytes encodeSurgeRecord(const SurgeSpec& surge);
Bytes fillerSurgeRecord();

bool surgeRecordIntact(std::span<const std::uint8_t> record);

// Block `index` (0 for the ? block) of a sensor's records; empty once they are used up.
Bytes surgeBlock(const std::vector<Bytes>& records, int index);

}  // namespace varnek::sim
