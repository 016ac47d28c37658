#pragma once

#include "db/Schema.h"
#include "db/Statement.h"

#include <QString>

#include <memory>

struct sqlite3;

namespace varnek::db {

class Transaction;

// The measurement database: one connection to `arrester.DB` with the other seven table files
// attached, so SQL can name every table. Missing files are created with their schema.
// Rollback-journal mode, so a transaction that touches several files commits atomically.
class Database {
public:
    // Opens (and if needed creates) the tables in `lcmdataDir`. Throws DbError.
    static std::unique_ptr<Database> open(const QString& lcmdataDir);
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

    sqlite3* handle() const { return db_; }

private:
    Database(sqlite3* db, QString directory);
    static sqlite3* openMain(const QString& directory);
    void createSchema();

    sqlite3* db_;
    QString directory_;
};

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
