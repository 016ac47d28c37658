#include "db/Database.h"

#include "db/DbError.h"
#include "db/TableFile.h"
#include "db/TableFileSwap.h"

#include <QDir>

#include <sqlite3.h>

namespace varnek::db {

QString engineMessage(sqlite3* db, int rc);  // Statement.cpp

namespace {

void execRaw(sqlite3* db, const QString& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        QString message = err ? QString::fromUtf8(err) : engineMessage(db, rc);
        sqlite3_free(err);
        throw DbError(message, rc);
    }
}

}  // namespace

sqlite3* Database::openMain(const QString& directory) {
    QDir dir(directory);
    if (!dir.exists() && !QDir().mkpath(directory))
        throw DbError(QStringLiteral("Cannot create the database directory %1").arg(directory));

    sqlite3* raw = nullptr;
    const QString mainFile = dir.absoluteFilePath(QString::fromLatin1(tableInfo(Table::Arrester).fileName));
    const int rc = sqlite3_open_v2(mainFile.toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = engineMessage(raw, rc);
        sqlite3_close(raw);
        throw DbError(message, rc);
    }
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_extended_result_codes(raw, 1);
    return raw;
}

std::unique_ptr<Database> Database::open(const QString& lcmdataDir) {
    // An import that died half way is undone before any table is opened or created.
    TableFileSwap::undoInterrupted(lcmdataDir);
    sqlite3* raw = openMain(lcmdataDir);
    std::unique_ptr<Database> db(new Database(raw, QDir(lcmdataDir).absolutePath()));
    db->createSchema();
    return db;
}

void Database::closeFiles() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Database::reopenFiles() {
    closeFiles();
    TableFileSwap::undoInterrupted(directory_);
    db_ = openMain(directory_);
    try {
        createSchema();
    } catch (...) {
        closeFiles();
        throw;
    }
}

Database::Database(sqlite3* db, QString directory) : db_(db), directory_(std::move(directory)) {}

Database::~Database() { closeFiles(); }

QString Database::filePath(Table table) const {
    return QDir(directory_).absoluteFilePath(QString::fromLatin1(tableInfo(table).fileName));
}

void Database::exec(const QString& sql) const { execRaw(db_, sql); }

void Database::createSchema() {
    // Every file is looked at before anything is written: a file of another program, or a table
    // of another shape, is refused as it is, never added to.
    for (const TableInfo& t : allTables()) {
        const QString schema = QString::fromLatin1(t.schemaName);
        if (t.table != Table::Arrester) {
            Statement attach(db_, QStringLiteral("ATTACH DATABASE ?1 AS ") + schema);
            attach.bind(1, filePath(t.table));
            attach.run();
        }
        const QString problem = TableFile::foreignProblem(db_, schema, t.table);
        if (!problem.isEmpty())
            throw DbError(QStringLiteral("%1 is not a table file of this program: %2.").arg(filePath(t.table), problem));
    }
    for (const TableInfo& t : allTables()) {
        const QString schema = QString::fromLatin1(t.schemaName);
        execRaw(db_, QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema));
        TableFile::create(db_, schema, t.table);
    }
}

void Database::emptyTable(Table table) const {
    exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(tableInfo(table).sqlName)));
}

std::int64_t Database::count(Table table) const {
    Statement s(db_, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tableInfo(table).sqlName)));
    s.step();
    return s.integer(0);
}

bool Database::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

Transaction::Transaction(const Database& db) : db_(db), owner_(!db.inTransaction()) {
    if (owner_) db_.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction() {
    if (owner_ && !done_ && db_.inTransaction()) {
        try {
            db_.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    if (owner_ && !done_) db_.exec(QStringLiteral("COMMIT"));
    done_ = true;
}

}  // namespace varnek::db
