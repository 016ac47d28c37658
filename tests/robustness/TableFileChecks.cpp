/*
 * Checks a database directory left by a killed process. settle opens it through db::Database::open
 * so half-done changes roll back, then looks for journals still hot and runs SQLite's integrity
 * check on every table file and backup. digest reads a table directly with the SQLite C API and
 * reduces its rows to a row count and a short hash, so callers can compare contents before and
 * after a run. copyDirectory makes a flat copy of a directory, so a state can be kept for
 * comparison.
 */
#include "TableFileChecks.h"

#include "db/Database.h"
#include "db/DbError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace varnek::test {

namespace {

QString integrity(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        // sqlite3_open_v2 can hand back a handle even when it fails, and that handle still has to
        // be closed.
        sqlite3_close(db);
        return text;
    }
    QString verdict;
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK) {
        // integrity_check yields one row per problem, and the rows are concatenated without a
        // separator.
        while (sqlite3_step(check) == SQLITE_ROW)
            verdict += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
    } else {
        verdict = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(check);
    sqlite3_close(db);
    return verdict;
}

}  // namespace

QStringList TableFileChecks::settle(const QString& lcmdataDir) {
    QStringList problems;
    try {
        // The returned handle is a temporary, so the database is closed again before the directory
        // is inspected.
        db::Database::open(lcmdataDir);
    } catch (const db::DbError& e) {
        problems << QStringLiteral("the database does not open: ") + e.text();
        return problems;
    }
    // A journal that starts with a zero byte is not hot: the engine writes its header only once
    // the journal is synced, before the first page of the table changes, so the table was never
    // touched. It stays until the next change of its table, and a super-journal that names it
    // stays with it; neither means anything. A hot journal left after opening would.
    const QDir dir(lcmdataDir);
    for (const QString& name : dir.entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden)) {
        QFile journal(dir.filePath(name));
        char first = 0;
        // A journal that cannot be opened or is empty is not counted as a problem.
        if (journal.open(QIODevice::ReadOnly) && journal.read(&first, 1) == 1 && first != 0)
            problems << name + QStringLiteral(" is still hot after opening");
    }
    // Backups and every table file of the schema are checked. A table file missing from the
    // directory reports SQLite's open error.
    QStringList tables = dir.entryList({QStringLiteral("*.BAK")}, QDir::Files);
    for (const db::TableInfo& t : db::allTables()) tables << QString::fromLatin1(t.fileName);
    for (const QString& name : tables) {
        const QString verdict = integrity(dir.filePath(name));
        if (verdict != QStringLiteral("ok")) problems << name + QStringLiteral(": ") + verdict;
    }
    return problems;
}

QByteArray TableFileChecks::digest(const QString& path, db::Table table) {
    sqlite3* db = nullptr;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QByteArrayLiteral("unreadable");
    }
    // Ordering by rowid makes the digest independent of the scan order the engine picks.
    const QByteArray sql = QByteArrayLiteral("SELECT * FROM ") + db::tableInfo(table).sqlName + " ORDER BY rowid";
    sqlite3_stmt* rows = nullptr;
    QByteArray result;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &rows, nullptr) == SQLITE_OK) {
        std::int64_t count = 0;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            ++count;
            for (int c = 0; c < sqlite3_column_count(rows); ++c) {
                const int type = sqlite3_column_type(rows, c);
                // Each value is hashed with its column type, so integer 1 and text "1" give
                // different digests. NULL adds only its type.
                hash.addData(QByteArray::number(type));
                const int size = sqlite3_column_bytes(rows, c);
                if (type == SQLITE_BLOB)
                    hash.addData(QByteArrayView(static_cast<const char*>(sqlite3_column_blob(rows, c)), size));
                else if (type != SQLITE_NULL)
                    hash.addData(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(rows, c)), size));
                // A separator after each column keeps ("ab","c") apart from ("a","bc").
                hash.addData(QByteArrayLiteral("|"));
            }
        }
        // For example, three rows give "3:" followed by the first 16 hex digits of the SHA-256.
        result = QByteArray::number(qlonglong(count)) + ':' + hash.result().toHex().left(16);
    } else {
        // Preparing fails when the file has no such table, hence this label.
        result = QByteArrayLiteral("no table");
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return result;
}

QByteArray TableFileChecks::digest(const QString& lcmdataDir, db::Table table, const QString& fileName) {
    return digest(QDir(lcmdataDir).filePath(fileName), table);
}

bool TableFileChecks::copyDirectory(const QString& source, const QString& target) {
    // The old target is removed first, so files from an earlier copy do not linger, and
    // QFile::copy, which will not overwrite, can succeed.
    QDir(target).removeRecursively();
    if (!QDir().mkpath(target)) return false;
    const QDir from(source);
    // Hidden files are included so journals are copied too. Subdirectories are skipped, and the
    // first failed copy stops the loop with false.
    for (const QString& name : from.entryList(QDir::Files | QDir::Hidden))
        if (!QFile::copy(from.filePath(name), QDir(target).filePath(name))) return false;
    return true;
}

}  // namespace varnek::test
