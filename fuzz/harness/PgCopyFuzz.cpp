// Binary COPY data of any content, as a fleet server could send it, through the reader in
// pieces of any size and into rows of a travelling table's fields; what is read is written back
// and read again to the same bytes.
//
//   byte      piece length, modulo 64, plus 1
//   byte      table: resistive readings, total readings, surges, registrations, surge bookmarks
//   the rest  the stream

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "db/FleetSyncRows.h"
#include "db/PgBinaryCopy.h"

#include <algorithm>
#include <stdexcept>

namespace varnek::fuzz {

namespace {

constexpr db::Table kTables[] = {db::Table::LCData, db::Table::TotalLeakage, db::Table::Surge2, db::Table::Arrester,
                                 db::Table::Surge2Last};

std::vector<db::SyncRow> readAll(const QByteArray& stream, std::size_t piece, const std::vector<db::ColumnType>& types,
                                 bool& finished) {
    std::vector<db::SyncRow> rows;
    db::PgCopyReader reader([&](const std::vector<db::PgField>& fields) { rows.push_back(db::SyncRows::fromCopy(fields, types)); });
    for (qsizetype at = 0; at < stream.size() && !reader.finished(); at += qsizetype(piece))
        reader.feed(stream.constData() + at, int(std::min<qsizetype>(qsizetype(piece), stream.size() - at)));
    finished = reader.finished();
    return rows;
}

QByteArray writeAll(const std::vector<db::SyncRow>& rows, const std::vector<db::ColumnType>& types) {
    db::PgCopyWriter out;
    for (const db::SyncRow& row : rows) db::SyncRows::write(out, row, types);
    return out.take(true);
}

}  // namespace

int pgCopy(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::size_t piece = in.u8() % 64 + 1;
    const db::Table table = kTables[in.u8() % 5];
    const auto rest = in.bytes(in.left());
    const QByteArray stream(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));
    const auto types = db::SyncRows::types(table);

    std::vector<db::SyncRow> rows;
    bool finished = false;
    try {
        rows = readAll(stream, piece, types, finished);
    } catch (const std::runtime_error& e) {
        trace(std::string("refused: ") + e.what());
        return 0;
    }
    for (const db::SyncRow& row : rows) FUZZ_CHECK(row.size() == int(types.size()));
    // What was taken is what the writer would send again, to the byte, in one piece or many.
    const QByteArray again = writeAll(rows, types);
    bool finishedAgain = false;
    const auto back = readAll(again, piece, types, finishedAgain);
    FUZZ_CHECK(finishedAgain);
    FUZZ_CHECK(back.size() == rows.size());
    FUZZ_CHECK_MSG(writeAll(back, types) == again, "a row changed between reading and writing");
    (void)finished;
    return 0;
}

}  // namespace varnek::fuzz
