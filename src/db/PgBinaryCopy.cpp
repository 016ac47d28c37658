/*
 * Writes and reads PostgreSQL's binary COPY stream. PgCopyWriter puts the header in its buffer
 * when built, then each row as a field count followed by length-prefixed big-endian values; take()
 * hands out and empties the buffer, so a caller can send the stream in pieces and add the trailer
 * only on the last one. PgCopyReader collects arriving pieces in pending_, and parse() takes off
 * the header once, then one whole tuple at a time, handing each to each_ until the trailer. A unit
 * that is not complete yet stays pending until the next feed.
 */
#include "db/PgBinaryCopy.h"

#include <QtEndian>

#include <cstring>
#include <stdexcept>

namespace varnek::db {

namespace {

// Eleven bytes with the closing NUL, so sizeof kSignature is the 11 that kHeaderSize counts.
const char kSignature[] = {'P', 'G', 'C', 'O', 'P', 'Y', '\n', '\377', '\r', '\n', '\0'};
// Signature, then an int32 of flags and an int32 extension length: 19 bytes, with the extension
// length at offset 15.
constexpr int kHeaderSize = 11 + 4 + 4;

template <typename T>
void put(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    // qToBigEndian stores the value in network order whatever the host's byte order.
    qToBigEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

template <typename T>
T get(const char* at) {
    return qFromBigEndian<T>(at);
}

}  // namespace

PgCopyWriter::PgCopyWriter() {
    buffer_.append(kSignature, sizeof kSignature);
    // Flags and extension length both 0, so what this writer produces has a header of exactly 19
    // bytes.
    put<std::int32_t>(buffer_, 0);
    put<std::int32_t>(buffer_, 0);
}

// The caller must then add exactly this many fields, or the reader loses its place in the stream.
void PgCopyWriter::beginRow(int fields) { put<std::int16_t>(buffer_, std::int16_t(fields)); }
void PgCopyWriter::addNull() { put<std::int32_t>(buffer_, -1); }
void PgCopyWriter::addInt8(std::int64_t value) {
    put<std::int32_t>(buffer_, 8);
    put<std::int64_t>(buffer_, value);
}
void PgCopyWriter::addFloat8(double value) {
    // The double's bits are moved whole into an integer so they are byte-swapped as one unit;
    // float8 undoes this the same way.
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put<std::int32_t>(buffer_, 8);
    put<std::uint64_t>(buffer_, bits);
}
void PgCopyWriter::addText(const QString& value) { addBytes(value.toUtf8()); }
void PgCopyWriter::addBytes(const QByteArray& value) {
    put<std::int32_t>(buffer_, std::int32_t(value.size()));
    buffer_.append(value);
}

QByteArray PgCopyWriter::take(bool last) {
    if (last) put<std::int16_t>(buffer_, -1);
    QByteArray out;
    // After the swap buffer_ is empty, so the next take() returns only what was written after this
    // one.
    out.swap(buffer_);
    return out;
}

std::int64_t PgCopyReader::int8(const QByteArray& field) {
    if (field.size() != 8) throw std::runtime_error("a whole number of the server is not 8 bytes long");
    return get<std::int64_t>(field.constData());
}

double PgCopyReader::float8(const QByteArray& field) {
    if (field.size() != 8) throw std::runtime_error("a real number of the server is not 8 bytes long");
    const std::uint64_t bits = get<std::uint64_t>(field.constData());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void PgCopyReader::feed(const char* data, int size) {
    pending_.append(data, size);
    // Stops when a unit is incomplete or the trailer was read; after the trailer further pieces
    // are ignored.
    while (!finished_ && parse()) {
    }
}

// Takes one unit (the header, a tuple or the trailer) off the front of what is pending; false
// when it is not complete yet.
bool PgCopyReader::parse() {
    const char* p = pending_.constData();
    const qsizetype n = pending_.size();
    if (!headerRead_) {
        if (n < kHeaderSize) return false;
        if (std::memcmp(p, kSignature, sizeof kSignature) != 0) throw std::runtime_error("the server's copy is not in binary form");
        const std::int32_t extension = get<std::int32_t>(p + 15);
        if (extension < 0) throw std::runtime_error("the server's copy has a damaged header");
        // In 64 bits: a length near the 32-bit limit must not wrap the sum.
        const qsizetype header = qsizetype(kHeaderSize) + qsizetype(extension);
        // For example, an extension length of 5 needs 24 bytes pending before the header is
        // dropped.
        if (n < header) return false;
        pending_.remove(0, header);
        headerRead_ = true;
        return true;
    }
    if (n < 2) return false;
    const std::int16_t fields = get<std::int16_t>(p);
    if (fields == -1) {
        finished_ = true;
        pending_.clear();
        return false;
    }
    if (fields < 0) throw std::runtime_error("the server's copy has a damaged row");
    qsizetype at = 2;
    row_.clear();
    for (int i = 0; i < fields; ++i) {
        // Returning false leaves pending_ as it was, so a partial tuple is parsed again from its
        // start on the next feed.
        if (n < at + 4) return false;
        const std::int32_t length = get<std::int32_t>(p + at);
        at += 4;
        if (length == -1) {
            row_.emplace_back(std::nullopt);
            continue;
        }
        if (length < 0) throw std::runtime_error("the server's copy has a damaged field");
        if (n < at + length) return false;
        row_.emplace_back(QByteArray(p + at, length));
        at += length;
    }
    // The tuple is removed only after each_ returns, so if each_ throws it is still pending.
    each_(row_);
    pending_.remove(0, at);
    return true;
}

}  // namespace varnek::db
