#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace varnek::db {

// PostgreSQL's binary COPY format, written and read here because it carries real numbers and
// byte blocks bit for bit (no decimal text in between) and is the fastest way in and out:
//   header    "PGCOPY\n\377\r\n\0", flags (int32 0), header extension length (int32 0)
//   tuple     field count (int16), then per field its length (int32, -1 for NULL) and its bytes
//   trailer   int16 -1
// All integers in network byte order; int8 and float8 fields are 8 bytes, text is UTF-8.
class PgCopyWriter {
public:
    PgCopyWriter();
    void beginRow(int fields);
    void addNull();
    void addInt8(std::int64_t value);
    void addFloat8(double value);
    void addText(const QString& value);
    void addBytes(const QByteArray& value);
    // What has been written since the last take(); the trailer too when `last`.
    QByteArray take(bool last = false);

private:
    QByteArray buffer_;
};

// One field of a tuple as read: nothing for NULL.
using PgField = std::optional<QByteArray>;

// Reads a binary COPY stream that arrives in pieces, handing each complete tuple on.
class PgCopyReader {
public:
    explicit PgCopyReader(std::function<void(const std::vector<PgField>&)> each) : each_(std::move(each)) {}
    // Throws std::runtime_error when the stream is not binary COPY.
    void feed(const char* data, int size);
    // Whether the trailer was read.
    bool finished() const { return finished_; }

    static std::int64_t int8(const QByteArray& field);
    static double float8(const QByteArray& field);

private:
    bool parse();

    std::function<void(const std::vector<PgField>&)> each_;
    QByteArray pending_;
    bool headerRead_ = false;
    bool finished_ = false;
    std::vector<PgField> row_;
};

}  // namespace varnek::db
