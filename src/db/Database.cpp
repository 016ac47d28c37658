#include "db/Database.h"

#include "db/DbError.h"
#include "db/ReadingSources.h"
#include "db/TableFile.h"
#include "db/TableFileSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace varnek::db {

QString engineMessage(sqlite3* db, int rc);  // Statement.cpp
int engineCode(sqlite3* db, int rc);        // Statement.cpp

namespace {

void execRaw(sqlite3* db, const QString& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        QString message = err ? QString::fromUtf8(err) : engineMessage(db, rc);
        sqlite3_free(err);
        throw DbError(message, engineCode(db, rc));
    }
}

void makeDirectory(const QString& directory) {
    if (!QDir(directory).exists() && !QDir().mkpath(directory))
        throw DbError(QStringLiteral("Cannot create the database directory %1").arg(directory));
}

// The files lock, held while a connection takes up the table files. A directory nobody may write
// to cannot be changed by an import either, so it is read without the lock.
std::unique_ptr<DatabaseLock> lockFiles(const QString& directory) {
    auto lock = std::make_unique<DatabaseLock>(directory, DatabaseLock::Kind::Files, QStringLiteral("opening the database"));
    if (!lock->tryLock(Database::kFilesWait) && !lock->deniedByDirectory()) throw DbError(lock->refusal());
    return lock;
}

// The engine's text for a damaged file ("database disk image is malformed") does not say which of
// the eight it is: the first that fails a quick check on its own is named after it.
QString withDamagedFile(const QString& directory, const DbError& error) {
    const int primary = error.code() & 0xff;
    if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB) return error.text();
    const QDir dir(directory);
    for (const TableInfo& t : allTables()) {
        const QString path = dir.filePath(QString::fromLatin1(t.fileName));
        if (!QFileInfo::exists(path)) continue;
        sqlite3* db = nullptr;
        bool sound = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
        sqlite3_stmt* check = nullptr;
        sound = sound && sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK &&
                sqlite3_step(check) == SQLITE_ROW &&
                QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
        sqlite3_close(db);
        if (!sound) return QStringLiteral("%1: %2").arg(error.text(), path);
    }
    return error.text();
}

// A commit across several table files writes a super-journal beside arrester.DB and removes it as
// its last step; a disk that fills up in between can leave it behind with no journal naming it.
// It is live only while a commit runs (under the writer lock) or while a table's journal names
// it, so it goes only when neither is the case.
void removeStraySuperJournals(const QString& directory) {
    const QDir dir(directory);
    const QString main = QString::fromLatin1(tableInfo(Table::Arrester).fileName);
    const QStringList supers = dir.entryList({main + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden);
    if (supers.isEmpty()) return;
    for (const TableInfo& t : allTables())
        if (QFileInfo::exists(dir.filePath(QString::fromLatin1(t.fileName) + QStringLiteral("-journal")))) return;
    DatabaseLock writer(directory, DatabaseLock::Kind::Writer, QStringLiteral("opening the database"));
    if (!writer.tryLock()) return;
    for (const QString& name : supers) QFile::remove(dir.filePath(name));
}

}  // namespace

sqlite3* Database::openMain(const QString& directory) {
    QDir dir(directory);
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
    std::unique_ptr<Database> db(new Database(nullptr, QDir(lcmdataDir).absolutePath()));
    db->openCurrentFiles();
    return db;
}

void Database::openCurrentFiles() const {
    makeDirectory(directory_);
    {
        const auto files = lockFiles(directory_);
        // An import that died half way is undone before any table is opened or created; one that
        // is alive holds the files lock while it moves files, so it is never undone under its feet.
        TableFileSwap::undoInterrupted(directory_);
        db_ = openMain(directory_);
        try {
            createSchema();
        } catch (const DbError& e) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw DbError(withDamagedFile(directory_, e), e.code());
        } catch (...) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw;
        }
    }
    removeStraySuperJournals(directory_);
}

void Database::closeFiles() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Database::reopenFiles() {
    closeFiles();
    openCurrentFiles();
}

bool Database::filesReplaced() const {
    if (!db_) return false;
    for (const TableInfo& t : allTables()) {
        int moved = 0;
        if (sqlite3_file_control(db_, t.schemaName, SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) return true;
    }
    int moved = 0;
    return sqlite3_file_control(db_, ReadingSources::kSchema, SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
}

std::unique_ptr<DatabaseLock> Database::lockForWriting(const QString& operation) const {
    auto lock = DatabaseLock::take(directory_, DatabaseLock::Kind::Writer, operation);
    if (filesReplaced() || QFileInfo::exists(QDir(directory_).filePath(QStringLiteral(".table-swap")))) {
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
        openCurrentFiles();
    }
    return lock;
}

Database::Database(sqlite3* db, QString directory) : db_(db), directory_(std::move(directory)) {}

Database::~Database() { closeFiles(); }

QString Database::filePath(Table table) const {
    return QDir(directory_).absoluteFilePath(QString::fromLatin1(tableInfo(table).fileName));
}

void Database::exec(const QString& sql) const { execRaw(db_, sql); }

void Database::createSchema() const {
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
    ReadingSources::attach(db_, directory_);
}

void Database::emptyTable(Table table) const {
    exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(tableInfo(table).sqlName)));
}

std::int64_t Database::count(Table table) const {
    Statement s(db_, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tableInfo(table).sqlName)));
    s.step();
    return s.integer(0);
}

void rollBackHotJournal(const QString& tableFile) {
    if (!QFileInfo::exists(tableFile) || !QFileInfo::exists(tableFile + QStringLiteral("-journal"))) return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(tableFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    sqlite3_close(db);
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
