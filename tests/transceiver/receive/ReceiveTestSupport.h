#pragma once

// Pieces shared by the receive tests: a database in a temporary directory, K/F record data,
// surge records and blocks as the transceiver sends them, and a scripted transceiver on an
// in-memory stream.

#include "SensorRecord.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "evaluation/ReceiveGridRow.h"
#include "transceiver/ReceiveGridModel.h"
#include "transceiver/Crc.h"
#include "transceiver/Frames.h"
#include "transceiver/MemoryStream.h"
#include "transceiver/SurgeBlock.h"

#include <QByteArray>
#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>
#include <vector>

// Readable failures for cell texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace varnek::test {

struct TempDatabase {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db = db::Database::open(dir.path());

    std::int64_t count(db::Table table) const { return db->count(table); }
};

inline db::ArresterRecord sensor(std::int64_t id, const QString& staPosPha, double ratVoltage = 120,
                                 const QString& type = QStringLiteral("VX-24"), int frequency = 50) {
    // The location as the identification spells it, which composes back to the same text.
    const auto part = [&staPosPha](int from) { return staPosPha.mid(from, 3).remove(QLatin1Char('_')); };
    db::ArresterRecord r =
        varnek::test::SensorRecord(id).at(part(0), part(4), part(8)).type(type).frequency(frequency).ratedVoltage(ratVoltage);
    r.staPosPha = staPosPha;
    return r;
}

// Record data of a K or F reply (222 bytes). `serialField` is written as given, so a test can
// leave out the 0 byte or put letters in.
inline QByteArray readingData(const QByteArray& serialField, int status) {
    QByteArray d(222, '\0');
    d.replace(0, std::min<qsizetype>(serialField.size(), 9), serialField.left(9));
    d[9] = static_cast<char>(status);
    d[11] = static_cast<char>(132);
    d[13] = static_cast<char>(21);
    for (int i = 0; i < 100; ++i) {
        d[14 + 2 * i] = 0x00;
        d[15 + 2 * i] = static_cast<char>(0x80);
    }
    const std::array<int, 7> stamp{20, 24, 5, 6, 10, 30, 0};
    for (int i = 0; i < 7; ++i) d[215 + i] = static_cast<char>(stamp[static_cast<std::size_t>(i)]);
    return d;
}

inline QByteArray serialField(const char* digits) { return QByteArray(digits) + '\0'; }

inline Bytes reply(char letter, const QByteArray& data, bool intact = true) {
    Bytes payload(static_cast<std::size_t>(data.size()) + 1);
    payload[0] = static_cast<std::uint8_t>(letter);
    std::copy(data.begin(), data.end(), payload.begin() + 1);
    Bytes frame = replyFrame(payload, true);
    if (!intact) {
        // Spoil the CRC's low byte; a byte that needs no escape keeps the frame's shape.
        appendCrc(payload);
        payload[payload.size() - 2] ^= 0x5A;
        frame = replyFrame(payload, false);
    }
    return frame;
}

inline Bytes kReply(const char* serial, int status) { return reply('K', readingData(serialField(serial), status)); }
inline Bytes fReply(const char* serial, int status) { return reply('F', readingData(serialField(serial), status)); }
inline Bytes gReply(bool intact = true) { return reply('G', {}, intact); }
inline Bytes uReply() { return reply('U', {}); }

inline std::uint8_t wire(int value) { return static_cast<std::uint8_t>((((value / 10) << 4) | (value % 10)) + 0x20); }

struct SurgeSpec {
    std::array<int, 7> time{20, 24, 4, 1, 12, 0, 0};  // century, year, month, day, hour, minute, second
    int ampereClass = 3;
    int seq = 1;
    bool damaged = false;
};

inline Bytes surgeRecord(const SurgeSpec& s) {
    Bytes r(kSurgeRecordSize, 0);
    for (int i = 0; i < 7; ++i) r[static_cast<std::size_t>(i)] = wire(s.time[static_cast<std::size_t>(i)]);
    r[7] = wire(s.ampereClass);
    for (int i = 8; i < 12; ++i) r[static_cast<std::size_t>(i)] = wire(0);
    r[12] = wire(s.seq / 100);
    r[13] = wire(s.seq % 100);
    std::uint16_t crc = ComputeCrc(CrcInitial, r.data(), 14);
    if (s.damaged) crc ^= 0x0101;
    r[14] = static_cast<std::uint8_t>(crc >> 8);
    r[15] = static_cast<std::uint8_t>(crc & 0xFF);
    return r;
}

// A block of up to eight records; the rest is filled with zero bytes. No records: an empty block.
inline QByteArray blockData(const std::vector<Bytes>& records) {
    QByteArray d(kSurgeBlockSize, '\0');
    int at = 0;
    for (const Bytes& r : records) {
        for (std::uint8_t b : r) d[at++] = static_cast<char>(b);
    }
    return d;
}

// Eight good surges with sequence numbers first, first - 1, ... one hour apart going back.
inline std::vector<Bytes> fullBlock(int firstSeq, int ampereClass = 2) {
    std::vector<Bytes> records;
    for (int i = 0; i < kSurgeRecordsPerBlock; ++i) {
        SurgeSpec s;
        s.time = {20, 24, 4, 20, 23 - i, 15, 0};
        s.seq = firstSeq - i;
        s.ampereClass = ampereClass;
        records.push_back(surgeRecord(s));
    }
    return records;
}

// A transceiver that answers each write the PC makes with the next entry of its script (zero,
// one or more frames, each arriving as a chunk of its own); past the script it stays silent.
struct ScriptedTransceiver {
    std::deque<std::vector<Bytes>> answers;

    void then(std::vector<Bytes> frames) { answers.push_back(std::move(frames)); }
    void then(Bytes frame) { answers.push_back({std::move(frame)}); }

    MemoryStream::Responder responder() {
        return [this](std::span<const std::uint8_t>) {
            std::vector<MemoryStream::Chunk> chunks;
            if (answers.empty()) return chunks;
            for (Bytes& frame : answers.front()) chunks.push_back({std::move(frame), 0});
            answers.pop_front();
            return chunks;
        };
    }
};

// The command letters the PC wrote, in order ("G1F?N...").
inline std::string lettersWritten(const MemoryStream::Log& log) {
    std::string letters;
    for (const Bytes& w : log.writes) letters += w.size() > 1 ? static_cast<char>(w[1]) : '#';
    return letters;
}

// The texts the grid shows for `row`.
inline std::vector<QString> rowCells(const ReceiveGridRow& row) {
    std::vector<QString> cells;
    for (int column = 0; column < ReceiveGridRow::kColumnCount; ++column)
        cells.push_back(ReceiveGridModel::cellText(row, column));
    return cells;
}

}  // namespace varnek::test
