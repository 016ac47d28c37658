/*
 * Merges three imported tables into the local databases on a connection of its own. The
 * constructor opens the LCData file as the main database, sets its options, and attaches the two
 * other local files writable and the three IMPORT_ files read-only. run() measures each imported
 * table's rowid range and builds one INSERT … SELECT … NOT EXISTS per table. It runs them slice by
 * slice inside one IMMEDIATE transaction, dividing the progress span by row share, and any
 * exception rolls everything back.
 */
#include "db/MergeInserts.h"

#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Statement.h"

#include <QDir>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>

namespace varnek::db {

namespace {

// Imported rows per statement slice.
constexpr std::int64_t kSlice = 16384;

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message sqlite3_exec allocates takes precedence, with the connection's last error as
        // a fallback; sqlite3_free ignores null.
        const QString text = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(err);
        throw DbError(text);
    }
}

// The absolute path becomes a percent-encoded file: URL, so spaces or '?' in it survive URI
// parsing. The "mode=ro" takes effect because the connection is opened with SQLITE_OPEN_URI.
QString readOnlyUri(const QString& path) {
    return QUrl::fromLocalFile(QDir(path).absolutePath()).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro");
}

// "INSERT INTO surge2.SURGE2 (Arrester, ...) SELECT i.Arrester, ... FROM import_surge2.SURGE2 AS i
//  WHERE i.rowid BETWEEN ?1 AND ?2 AND NOT EXISTS (SELECT 1 FROM surge2.SURGE2 AS l WHERE
//  l.MyDate = i.MyDate AND l.Arrester = i.Arrester [AND l.SeqNr = i.SeqNr])"
QString insertSql(Table table, const QString& local, const QString& imported, const QStringList& sameWhen) {
    // ?1 and ?2 bound the imported rowids of one slice. NOT EXISTS skips an imported row when a
    // local row agrees on every sameWhen field, which includes rows added by earlier slices of the
    // same transaction.
    const QStringList fields = db::fieldNames(table);
    QStringList selected, same;
    for (const QString& f : fields) selected << QStringLiteral("i.") + f;
    for (const QString& f : sameWhen) same << QStringLiteral("l.%1 = i.%1").arg(f);
    const QString name = QString::fromLatin1(db::tableInfo(table).sqlName);
    return QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %4 FROM %5.%2 AS i WHERE i.rowid BETWEEN ?1 AND ?2 "
                          "AND NOT EXISTS (SELECT 1 FROM %1.%2 AS l WHERE %6)")
        .arg(local, name, fields.join(QStringLiteral(", ")), selected.join(QStringLiteral(", ")), imported,
             same.join(QStringLiteral(" AND ")));
}

}  // namespace

QString MergeInserts::importFileName(const QString& entryName) { return QStringLiteral("IMPORT_") + entryName; }

MergeInserts::MergeInserts(const QString& lcmdataDir, const MergeEntryNames& imported) {
    const QDir dir(lcmdataDir);
    // A file, not memory, as the main database: only then does a commit across files stay atomic.
    const QString main = dir.filePath(QString::fromLatin1(db::tableInfo(Table::LCData).fileName));
    // Without SQLITE_OPEN_CREATE, a missing file fails here instead of becoming a new empty
    // database. The handle may exist even on failure, so its message is read and then it is
    // closed.
    const int rc = sqlite3_open_v2(main.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(text, rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    // The busy timeout waits up to 5000 ms for another connection's lock instead of failing at
    // once. DEFENSIVE and a disabled TRUSTED_SCHEMA limit what the attached files' schemas can
    // make the engine do.
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    const struct {
        const char* schema;
        QString file;
        bool readOnly;
    } attached[] = {
        {"surge2", dir.filePath(QString::fromLatin1(db::tableInfo(Table::Surge2).fileName)), false},
        {"totalleakage", dir.filePath(QString::fromLatin1(db::tableInfo(Table::TotalLeakage).fileName)), false},
        {"import_surge2", dir.filePath(importFileName(imported.surge2)), true},
        {"import_lcdata", dir.filePath(importFileName(imported.lcdata)), true},
        {"import_totalleakage", dir.filePath(importFileName(imported.totalLeakage)), true},
    };
    for (const auto& a : attached) {
        // The file name goes in as a bound parameter; only the fixed schema name is pasted into
        // the text.
        Statement attach(db_, QStringLiteral("ATTACH DATABASE ?1 AS ") + QString::fromLatin1(a.schema));
        attach.bind(1, a.readOnly ? readOnlyUri(a.file) : a.file);
        attach.run();
    }
}

MergeInserts::~MergeInserts() {
    if (db_) sqlite3_close_v2(db_);
}

std::int64_t MergeInserts::insert(const QString& sql, const RowRange& rows, const ProgressSpan& progress) {
    if (rows.empty()) return 0;
    Statement slice(db_, sql);
    EngineTicker ticker(db_, progress);
    std::int64_t added = 0;
    for (std::int64_t from = rows.first; from <= rows.last; from += kSlice) {
        const std::int64_t to = std::min(rows.last, from + kSlice - 1);
        slice.reset();
        slice.bind(1, from).bind(2, to);
        slice.run();
        added += sqlite3_changes64(db_);
        ticker.at(double(to - rows.first + 1) / double(rows.span()));
    }
    return added;
}

MergeInserts::RowRange MergeInserts::rowRange(const QString& source) const {
    // The ends of the row numbers come from the table's tree; a count would read every row.
    Statement range(db_, QStringLiteral("SELECT MIN(rowid), MAX(rowid) FROM ") + source);
    range.step();
    // An empty table gives NULL for MIN, and the default range {0, -1} then has span 0.
    if (range.isNull(0)) return {};
    return {range.integer(0), range.integer(1)};
}

MergeCounts MergeInserts::run(const ProgressSpan& progress) {
    const QString sources[3] = {QStringLiteral("import_surge2.SURGE2"), QStringLiteral("import_lcdata.LCDATA"),
                                QStringLiteral("import_totalleakage.TOTALLEAKAGE")};
    RowRange ranges[3];
    std::int64_t all = 0;
    for (int i = 0; i < 3; ++i) {
        ranges[i] = rowRange(sources[i]);
        all += ranges[i].span();
    }
    // The share of each insert in the progress bar follows its number of imported rows.
    double at = 0;
    // Each call advances `at`, so the parts must be taken in order 0, 1, 2. With spans 100, 300
    // and 0 they are [0, 0.25], [0.25, 1] and [1, 1]; with no rows at all each gets a third.
    const auto share = [&](int i) {
        const double from = at;
        at += all ? double(ranges[i].span()) / double(all) : 1.0 / 3;
        return progress.part(from, at);
    };
    const QStringList pair = {QStringLiteral("MyDate"), QStringLiteral("Arrester")};
    const QString statements[3] = {
        insertSql(Table::Surge2, QStringLiteral("surge2"), QStringLiteral("import_surge2"),
                  pair + QStringList{QStringLiteral("SeqNr")}),
        insertSql(Table::LCData, QStringLiteral("main"), QStringLiteral("import_lcdata"), pair),
        insertSql(Table::TotalLeakage, QStringLiteral("totalleakage"), QStringLiteral("import_totalleakage"), pair),
    };

    // IMMEDIATE takes the write lock before the first insert, so a conflicting writer is met,
    // after the busy timeout, before any row is added.
    exec(db_, "BEGIN IMMEDIATE");
    try {
        MergeCounts counts;
        counts.surges = insert(statements[0], ranges[0], share(0));
        counts.resistive = insert(statements[1], ranges[1], share(1));
        counts.total = insert(statements[2], ranges[2], share(2));
        exec(db_, "COMMIT");
        progress.report(1);
        return counts;
    } catch (...) {
        // ROLLBACK also covers a failed COMMIT; its own result is ignored so the original
        // exception is the one rethrown.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace varnek::db
