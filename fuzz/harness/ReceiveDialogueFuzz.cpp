// The whole receive dialogue, the transceiver's side played from the input, then "Save" of every
// row: where the frames of the transceiver meet the grid, the temporary tables and the save.
//
//   byte      bit 0 the answers are payloads, framed here with a right frame checksum; else raw
//             line bytes
//   then one answer per command the PC writes, in turn:
//     raw:      2-byte length, the bytes
//     payloads: count byte (modulo 4), per payload a length byte and the payload
//   The sensors 10500001, 10500002 and 10510001 are registered; a run ends when the answers do
//   (silence).

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "FuzzWorkspace.h"
#include "db/ArresterTable.h"
#include "db/DbError.h"
#include "db/ManufacturerLayout.h"
#include "db/ManufacturerRow.h"
#include "evaluation/ReadingRecord.h"
#include "transceiver/Frames.h"
#include "transceiver/MemoryStream.h"
#include "transceiver/ReceiveSession.h"

#include <map>

namespace varnek::fuzz {

namespace {

const QDateTime kPcTime(QDate(2025, 1, 2), QTime(3, 4, 5));
const QString kType = QStringLiteral("VX-24");

db::ManufacturerRow standardRow() {
    auto layout = std::make_shared<db::ManufacturerLayout>(db::ManufacturerLayout::standardColumns());
    QVariantList v(layout->columnCount(), 1.0);
    v[0] = kType;
    v[1] = 600.0;
    v[16] = 240.0;
    return db::ManufacturerRow(layout, v);
}

const db::Database& preparedDatabase() {
    const db::Database& db = FuzzWorkspace::instance().database();
    static bool registered = false;
    if (!registered) {
        db.emptyTable(db::Table::Arrester);
        for (std::int64_t id : {10500001, 10500002, 10510001}) {
            db::ArresterRecord a;
            a.id = id;
            a.station = QStringLiteral("Fuz");
            a.pos = QStringLiteral("P%1").arg(id % 10);
            a.phase = QStringLiteral("R");
            a.staPosPha = QStringLiteral("Fuz_P%1__R__").arg(id % 10);
            a.type = kType;
            a.mode = 3;
            a.frequency = 50;
            a.sysVoltage = 132;
            a.ratVoltage = 120;
            a.updated = kPcTime.addYears(-5);
            db::ArresterTable(db).insert(a);
        }
        registered = true;
    }
    for (db::Table t : {db::Table::LCData, db::Table::TotalLeakage, db::Table::Surge2, db::Table::Surge2Last})
        db.emptyTable(t);
    return db;
}

std::vector<MemoryStream::Chunk> nextAnswer(FuzzInput& in, bool payloads) {
    if (in.empty()) return {};
    Bytes line;
    if (payloads) {
        for (int n = in.u8() % 4; n > 0; --n) {
            const auto payload = in.bytes(in.u8());
            const Bytes frame = replyFrame(payload, true);
            line.insert(line.end(), frame.begin(), frame.end());
        }
    } else {
        const auto raw = in.bytes(in.u16());
        line.assign(raw.begin(), raw.end());
    }
    return {{line, 0}};
}

// Every temporary reading belongs to a grid row that says "OK" for it and names its sensor.
void checkTemporaryReadings(const db::Database& db, const ReceiveGridRows& rows) {
    std::map<std::int64_t, const ReceiveGridRow*> byNumber;
    for (const ReceiveGridRow& r : rows) byNumber[r.receiveNo] = &r;
    const struct {
        const char* sql;
        ReadingOutcome ReceiveGridRow::*outcome;
    } kinds[] = {{"SELECT Arrester, TempID FROM LCDATATEMP", &ReceiveGridRow::resistive},
                 {"SELECT Arrester, TempID FROM TOTALLEAKAGETEMP", &ReceiveGridRow::total}};
    for (const auto& kind : kinds) {
        db::Statement q = db.prepare(QString::fromLatin1(kind.sql));
        while (q.step()) {
            const auto row = byNumber.find(q.integer(1));
            FUZZ_CHECK_MSG(row != byNumber.end(), "a temporary reading of no grid row");
            if (row == byNumber.end()) continue;
            FUZZ_CHECK(row->second->*kind.outcome == ReadingOutcome::Ok);
            FUZZ_CHECK(row->second->serial == q.integer(0));
        }
    }
}

}  // namespace

int receiveDialogue(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const bool payloads = in.u8() & 1;
    const db::Database& db = preparedDatabase();

    auto stream = std::make_unique<MemoryStream>();
    stream->setResponder([&in, payloads](std::span<const std::uint8_t>) { return nextAnswer(in, payloads); });
    ScriptedPrompter prompter({}, Prompter::Button::Yes);
    const db::ManufacturerRow row = standardRow();
    ReceiveSession::Options options{{1000, 1000}, [] { return kPcTime; }, [](int) {}};
    ReceiveSession session(
        db, std::move(stream),
        [row] { return ManufacturerLookup([row](const QString& type) -> std::optional<db::ManufacturerRow> {
                    if (type == kType) return row;
                    return std::nullopt;
                }); },
        prompter, options);

    try {
        const ReceiveOutcome outcome = session.request();
        trace("dialogue: outcome " + std::to_string(int(outcome)) + ", " + std::to_string(session.grid().rows().size()) +
              " rows, " + std::to_string(db.count(db::Table::LCDataTemp)) + " resistive, " +
              std::to_string(db.count(db::Table::Surge2Temp)) + " surges");
        FUZZ_CHECK(outcome != ReceiveOutcome::Failed);
        checkTemporaryReadings(db, session.grid().rows());

        std::vector<int> all;
        for (int i = 0; i < int(session.grid().rows().size()); ++i) all.push_back(i);
        const MeasurementSaveOutcome saved = session.save(all, QStringLiteral("fuzz"));
        FUZZ_CHECK_MSG(saved.failure.isEmpty(), "save stopped: " + saved.failure.toStdString());
        // Saving never stores a reading twice, even when the transceiver sent it twice.
        for (const char* table : {"LCDATA", "TOTALLEAKAGE"}) {
            db::Statement twins = db.prepare(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 GROUP BY Arrester, "
                                                            "MyDate HAVING COUNT(*) > 1)").arg(QLatin1String(table)));
            FUZZ_CHECK(twins.step());
            FUZZ_CHECK_MSG(twins.integer(0) == 0, std::string("a reading saved twice in ") + table);
        }
    } catch (const db::DbError& e) {
        FUZZ_CHECK_MSG(false, "engine error " + e.text().toStdString());
    }
    session.close();
    return 0;
}

}  // namespace varnek::fuzz
