/*
 * Turns one surge block of a sensor into SURGE2TEMP rows: handleBlock decides whether the block
 * ends the sensor's data, then walks the block's fixed-size records inside one transaction and
 * hands each intact record to store, which decodes, filters and adds it.
 */
#include "transceiver/SurgeDownload.h"

#include "db/Surges.h"
#include "transceiver/SurgeBlock.h"

namespace varnek {

SurgeBlockResult SurgeDownload::handleBlock(const SurgeBlockInput& block) const {
    SurgeBlockResult result;
    // A block that ends the data stores nothing. hadSurges is true only when earlier blocks came:
    // an empty '?' block (blockCount 0) gives "NONE".
    if (block.blockCount >= kSurgeBlockLimit || isEmptySurgeBlock(block.data)) {
        result.sensorDone = true;
        result.hadSurges = block.blockCount != 0;
        return result;
    }

    // All surges of one block arrive together; store them together.
    db::Transaction transaction(db_);
    for (int i = 0; i < kSurgeRecordsPerBlock; ++i) {
        // Record i starts i * kSurgeRecordSize bytes into the data.
        const auto offset = static_cast<std::size_t>(i * kSurgeRecordSize);
        // A record cut off by a short frame cannot be checked: it ends the data like a damaged one.
        if (offset + kSurgeRecordSize > block.data.size() ||
            !surgeRecordIntact(SurgeRecordBytes(block.data.subspan(offset, kSurgeRecordSize)))) {
            result.sensorDone = true;
            result.hadSurges = true;
            break;
        }
        if (store(block, i, block.data.subspan(offset, kSurgeRecordSize)))
            ++result.stored;
        else
            ++result.skipped;
    }
    transaction.commit();
    return result;
}

bool SurgeDownload::store(const SurgeBlockInput& block, int index, std::span<const std::uint8_t> bytes) const {
    const DecodedSurge surge = decodeSurgeRecord(SurgeRecordBytes(bytes.first<kSurgeRecordSize>()));
    // A surge timed after clock_() is left out, as is one with no valid time.
    if (!surge.time || *surge.time > clock_()) return false;
    const auto ampere = ampereOfClass(surge.ampereClass);
    if (!ampere || !block.serial) return false;

    const db::Surges surges(db_);
    if (surges.hasTemporary(*block.serial, surge.seqNr, block.receiveNo)) return false;

    db::SurgeTempRecord record;
    record.arrester = *block.serial;
    record.myDate = *surge.time;
    record.ampere = *ampere;
    record.seqNr = surge.seqNr;
    // Orders the surges within one receive by block and position: block 3, record 2 gives 32.
    record.seqNrInternal = block.blockCount * 10 + index;
    record.receiveNo = block.receiveNo;
    surges.addTemporary(record);
    return true;
}

}  // namespace varnek
