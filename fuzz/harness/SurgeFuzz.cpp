// Surge blocks of any content through the receive session's handler, then, now and then, the
// save that moves them into the permanent tables.
//
//   byte      bit 0 each record's checksum is made right before the block is handled
//             bit 1 the grid row has a serial number
//             bit 2 the row is saved after its blocks
//   4 bytes   serial number (modulo 10^8)
//   byte      receive number
//   byte      number of blocks, modulo 4, plus 1
//   per block: byte block count (modulo 70), byte length (128 when its top bit is set), the data

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "FuzzWorkspace.h"
#include "db/DbError.h"
#include "evaluation/SurgeSaving.h"
#include "transceiver/Crc.h"
#include "transceiver/Frames.h"
#include "transceiver/SurgeBlock.h"
#include "transceiver/SurgeDownload.h"

#include <set>

namespace varnek::fuzz {

namespace {

const QDateTime kPcTime(QDate(2025, 1, 2), QTime(3, 4, 5));

void fixChecksums(Bytes& block) {
    for (std::size_t at = 0; at + kSurgeRecordSize <= block.size(); at += kSurgeRecordSize) {
        const std::uint16_t crc = ComputeCrc(CrcInitial, block.data() + at, 14);
        block[at + 14] = static_cast<std::uint8_t>(crc >> 8);
        block[at + 15] = static_cast<std::uint8_t>(crc & 0xFF);
    }
}

// Every temporary surge has a known class, a real time not after the PC's, and no twin in its row.
void checkTemporarySurges(const db::Database& db) {
    db::Statement rows = db.prepare(QStringLiteral("SELECT Arrester, MyDate, Ampere, SeqNr, ReceiveNo FROM SURGE2TEMP"));
    std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> seen;
    while (rows.step()) {
        const std::int64_t ampere = rows.integer(2);
        FUZZ_CHECK(ampere == 10 || ampere == 100 || ampere == 1000 || ampere == 5000 || ampere == 10000);
        const QDateTime at = rows.dateTime(1);
        FUZZ_CHECK(at.isValid() && at <= kPcTime);
        FUZZ_CHECK(rows.integer(3) >= 0);
        FUZZ_CHECK_MSG(seen.insert({rows.integer(0), rows.integer(3), rows.integer(4)}).second, "a surge stored twice");
    }
}

}  // namespace

int surgeBlock(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t flags = in.u8();
    const std::int64_t serialValue = in.u32() % 100000000;
    const int receiveNo = in.u8();
    const int blocks = in.u8() % 4 + 1;

    const db::Database& db = FuzzWorkspace::instance().database();
    for (db::Table t : {db::Table::Surge2Temp, db::Table::Surge2, db::Table::Surge2Last}) db.emptyTable(t);
    const SurgeDownload download(db, [] { return kPcTime; });

    try {
        for (int b = 0; b < blocks && !in.empty(); ++b) {
            const int blockCount = in.u8() % 70;
            const std::uint8_t lengthByte = in.u8();
            const std::size_t length = (lengthByte & 0x80) ? kSurgeBlockSize : lengthByte;
            const auto bytes = in.bytes(length);
            Bytes block(bytes.begin(), bytes.end());
            if (flags & 1) fixChecksums(block);

            SurgeBlockInput input;
            input.data = block;
            input.blockCount = blockCount;
            input.receiveNo = receiveNo;
            if (flags & 2) input.serial = serialValue;
            const std::int64_t before = db.count(db::Table::Surge2Temp);
            const SurgeBlockResult r = download.handleBlock(input);
            trace("surge block: stored " + std::to_string(r.stored) + ", skipped " + std::to_string(r.skipped) +
                  (r.sensorDone ? ", done" : ""));
            FUZZ_CHECK(r.stored >= 0 && r.skipped >= 0 && r.stored + r.skipped <= kSurgeRecordsPerBlock);
            FUZZ_CHECK(db.count(db::Table::Surge2Temp) == before + r.stored);
            if (!input.serial) FUZZ_CHECK(r.stored == 0);
            if (blockCount >= kSurgeBlockLimit || isEmptySurgeBlock(block)) FUZZ_CHECK(r.sensorDone && r.stored == 0);
            if (!r.sensorDone) FUZZ_CHECK(r.stored + r.skipped == kSurgeRecordsPerBlock);
        }
        checkTemporarySurges(db);

        if ((flags & 4) && (flags & 2)) {
            const std::int64_t pending = db.count(db::Table::Surge2Temp);
            const int stored = saveSurges(db, serialValue, receiveNo);
            FUZZ_CHECK(stored >= 0 && stored <= pending);
            FUZZ_CHECK(db.count(db::Table::Surge2) == stored);
            FUZZ_CHECK(db.count(db::Table::Surge2Last) == (pending > 0 ? 1 : 0));
            // A second save of the same row finds everything stored.
            FUZZ_CHECK(saveSurges(db, serialValue, receiveNo) == 0);
        }
    } catch (const db::DbError& e) {
        FUZZ_CHECK_MSG(false, "engine error " + e.text().toStdString());
    }
    return 0;
}

}  // namespace varnek::fuzz
