#pragma once

#include "db/DatabaseLock.h"
#include "db/Schema.h"
#include "db/Statement.h"

#include <QString>

#include <chrono>
#include <memory>

struct sqlite3;

namespace varnek::db {

class Transaction;

// The measurement database: one connection to `arrester.DB` with the other seven table files
// attached, so SQL can name every table. Missing files are created with their schema.
// Rollback-journal mode, so a transaction that touches several files commits atomically.
class Database {
public:
    // Opens (and if needed creates) the tables in `lcmdataDir`. Throws DbError. While an import
    // of another process moves table files, waits for it (at most kFilesWait), so the connection
    // never takes up old and new tables side by side.
    static std::unique_ptr<Database> open(const QString& lcmdataDir);
    static constexpr std::chrono::milliseconds kFilesWait{10000};
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& directory() const { return directory_; }
    QString filePath(Table table) const;

    Statement prepare(const QString& sql) const { return Statement(db_, sql); }
    // Runs SQL text that the program itself wrote (no outside values).
    void exec(const QString& sql) const;
    // Removes every record of a table.
    void emptyTable(Table table) const;
    std::int64_t count(Table table) const;
    bool inTransaction() const;

    // Lets go of every table file, so they can be replaced on disk, and takes them up again.
    // Objects holding this database stay valid; between the two calls they must not use it.
    void closeFiles();
    void reopenFiles();
    bool isOpen() const { return db_ != nullptr; }

    // Takes the directory's writer lock for `operation` ("the receive session"), refused at once
    // (DbError naming the holder and its process) while another operation holds it. A connection
    // that still holds table files another process has replaced since (an import) is moved onto
    // the current files first, so what the holder writes lands in the database, not in a backup.
    std::unique_ptr<DatabaseLock> lockForWriting(const QString& operation) const;
    // Whether a table file this connection holds was renamed or removed on disk since.
    bool filesReplaced() const;

    sqlite3* handle() const { return db_; }

private:
    Database(sqlite3* db, QString directory);
    static sqlite3* openMain(const QString& directory);
    void createSchema() const;
    // Opens the connection on the current files, under the files lock.
    void openCurrentFiles() const;

    // The connection follows the table files on disk: a writer may move it onto files another
    // process has put in place, which changes no content this object stands for.
    mutable sqlite3* db_;
    QString directory_;
};

// Lets the engine roll back the journal a crashed change left beside `tableFile`, so a reader
// that may not write (a read-only copy) finds the file as it was before that change. Nothing
// happens without a journal or when the file cannot be opened for writing.
void rollBackHotJournal(const QString& tableFile);

// A transaction across all table files: rolled back unless commit() was called. Nested use
// joins the outer transaction.
class Transaction {
public:
    explicit Transaction(const Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    const Database& db_;
    bool owner_;
    bool done_ = false;
};

}  // namespace varnek::db
