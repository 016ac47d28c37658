#include "transceiver/SurgeDownload.h"

#include "db/Statement.h"
#include "transceiver/SurgeBlock.h"

namespace varnek {

SurgeBlockResult SurgeDownload::handleBlock(const SurgeBlockInput& block) const {
    SurgeBlockResult result;
    if (block.blockCount >= kSurgeBlockLimit || isEmptySurgeBlock(block.data)) {
        result.sensorDone = true;
        result.hadSurges = block.blockCount != 0;
        return result;
    }

    // All surges of one block arrive together; store them together.
    db::Transaction transaction(db_);
    for (int i = 0; i < kSurgeRecordsPerBlock; ++i) {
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
    if (!surge.time || *surge.time > clock_()) return false;
    const auto ampere = ampereOfClass(surge.ampereClass);
    if (!ampere || !block.serial) return false;

    db::Statement seen = db_.prepare(QStringLiteral(
        "SELECT 1 FROM SURGE2TEMP WHERE Arrester = ?1 AND SeqNr = ?2 AND ReceiveNo = ?3 LIMIT 1"));
    seen.bind(1, *block.serial).bind(2, surge.seqNr).bind(3, block.receiveNo);
    if (seen.step()) return false;

    db::Statement insert = db_.prepare(QStringLiteral(
        "INSERT INTO SURGE2TEMP (Arrester, MyDate, Ampere, SeqNr, SeqNrInternal, ReceiveNo) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    insert.bind(1, *block.serial)
        .bind(2, *surge.time)
        .bind(3, *ampere)
        .bind(4, surge.seqNr)
        .bind(5, block.blockCount * 10 + index)
        .bind(6, block.receiveNo);
    insert.run();
    return true;
}

}  // namespace varnek
