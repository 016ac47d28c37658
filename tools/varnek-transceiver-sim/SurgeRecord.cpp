/*
 * Builds the 16-byte surge records and 128-byte blocks that the ? and + replies carry, and checks
 * a record's checksum. encodeSurgeRecord packs a SurgeSpec field by field and appends the record
 * CRC, deliberately spoilt when the spec is marked damaged. surgeBlock slices a sensor's encoded
 * records into blocks of eight, padding with filler records or returning all zeros.
 */
#include "SurgeRecord.h"

#include "transceiver/Crc.h"

namespace varnek::sim {

namespace {

// Wraps into 0..99, negatives included, then packs: 2024 becomes 24, then 0x24 + 0x20 = 0x44. -3
// becomes 97, which gives 0xB7.
std::uint8_t packed(int value) {
    const int v = ((value % 100) + 100) % 100;
    return static_cast<std::uint8_t>(((v / 10) << 4 | (v % 10)) + 0x20);
}

void appendRecordCrc(Bytes& record, bool damaged) {
    std::uint16_t crc = ComputeCrc(CrcInitial, record.data(), 14);
    // XOR with 0x5A5A changes both CRC bytes, so a damaged record fails surgeRecordIntact.
    if (damaged) crc = static_cast<std::uint16_t>(crc ^ 0x5A5A);
    record.push_back(static_cast<std::uint8_t>(crc >> 8));
    record.push_back(static_cast<std::uint8_t>(crc & 0xFF));
}

}  // namespace

Bytes encodeSurgeRecord(const SurgeSpec& s) {
    Bytes r;
    r.reserve(SurgeRecordSize);
    for (int v : s.time) r.push_back(packed(v));
    r.push_back(packed(s.ampereClass));
    for (int i = 0; i < 4; ++i) r.push_back(packed(0));
    r.push_back(packed(s.seq / 100));
    r.push_back(packed(s.seq % 100));
    appendRecordCrc(r, s.damaged);
    return r;
}

Bytes fillerSurgeRecord() {
    // Fourteen packed zeros (0x20 each) with an intact CRC, so a partly filled block still counts
    // as intact.
    Bytes r(14, packed(0));
    appendRecordCrc(r, false);
    return r;
}

bool surgeRecordIntact(std::span<const std::uint8_t> record) {
    const std::uint16_t crc = ComputeCrc(CrcInitial, record.data(), 14);
    return record[14] == (crc >> 8) && record[15] == (crc & 0xFF);
}

Bytes surgeBlock(const std::vector<Bytes>& records, int index) {
    // With 10 records, index 1 holds records 8 and 9 plus six fillers; index 2 starts at 16 ≥ 10
    // and returns 128 zero bytes.
    const std::size_t first = static_cast<std::size_t>(index) * SurgesPerBlock;
    if (index < 0 || first >= records.size()) return Bytes(SurgeBlockSize, 0);
    Bytes block;
    block.reserve(SurgeBlockSize);
    for (std::size_t i = first; i < first + SurgesPerBlock; ++i) {
        const Bytes r = i < records.size() ? records[i] : fillerSurgeRecord();
        block.insert(block.end(), r.begin(), r.end());
    }
    return block;
}

}  // namespace varnek::sim
