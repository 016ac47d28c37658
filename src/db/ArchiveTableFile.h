#pragma once

#include "db/EngineProgress.h"
#include "db/Schema.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

struct sqlite3;

namespace varnek::db {

// What the blob companion states about a blob column.
struct BlobSummary {
    std::int64_t blobs = 0;  // rows whose blob is not NULL
    std::int64_t bytes = 0;  // their total length
    QByteArray digest;       // BLAKE2b-256 over every row's length and bytes, in row order
};

// One table file opened read-only on a connection of its own, apart from the database the
// windows hold: the checks an archived table must pass, the descriptions its companions carry, and
// the consistent copy export makes. Outside files are opened defensively: their schema is not
// trusted to run anything.
class ArchiveTableFile {
public:
    // Opens `path` as the file of `table`. Throws db::DbError when the engine cannot open it.
    ArchiveTableFile(const QString& path, db::Table table);
    ~ArchiveTableFile();
    ArchiveTableFile(const ArchiveTableFile&) = delete;
    ArchiveTableFile& operator=(const ArchiveTableFile&) = delete;

    const QString& path() const { return path_; }
    db::Table table() const { return table_; }
    sqlite3* handle() const { return db_; }

    // Why the file cannot be read as the rows of the table of this program (not SQLite, the table
    // missing or virtual, other fields or field order, computed fields, views or triggers beside
    // it); empty when it can. Its rules, indexes and table options are no reason: they are not
    // taken over (ArchiveTableCopy). Throws nothing.
    QString schemaProblem() const;
    // Why the file is not readable throughout (the engine's quick check); empty when it is.
    QString integrityProblem(const ProgressSpan& progress) const;

    // Writes a consistent, compacted copy of the file to `target`, which must not exist.
    // Throws db::DbError; with `stop` set while it copies, DbError with isInterrupted().
    void copyTo(const QString& target, const ProgressSpan& progress, const std::atomic<bool>* stop = nullptr) const;

    // The primary key and indexes, one line each, for the index companion.
    QStringList indexLines() const;
    // Field kinds and check rules, one line each, for the rules companion.
    QStringList ruleLines() const;
    // How many rows the table holds. Throws db::DbError.
    std::int64_t rowCount() const;
    // Count, length and digest of the blobs of `column`.
    BlobSummary blobSummary(const QString& column, const ProgressSpan& progress) const;

    QString sqlName() const;

private:
    QString path_;
    db::Table table_;
    sqlite3* db_ = nullptr;
};

}  // namespace varnek::db
