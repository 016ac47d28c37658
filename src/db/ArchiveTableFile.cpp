/*
 * Opens one archived table file read-only with defensive settings and answers questions about it
 * without trusting its schema. schemaProblem and integrityProblem judge whether its rows can be
 * taken in. copyTo makes a compacted copy through a second, writable connection. indexLines and
 * ruleLines describe its key, indexes, field kinds and CHECK rules as text lines, with
 * checkClauses scanning the CREATE TABLE text. rowCount and blobSummary count rows and digest one
 * blob column, all on db_, which the destructor closes.
 */
#include "db/ArchiveTableFile.h"

#include "db/DbError.h"
#include "db/Statement.h"

#include <sqlite3.h>
#include <sodium.h>

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <memory>

namespace varnek::db {


namespace {

// Each CHECK (...) clause of a CREATE TABLE text, without the keyword and the outer parentheses.
// Quoted names and string literals are skipped, so a "check" inside them is not taken for one.
QStringList checkClauses(const QString& sql) {
    QStringList clauses;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (i < n) {
        const QChar c = sql[i];
        // Skips to just past the matching closing mark; an unterminated one ends the scan with the
        // clauses found so far.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            i = sql.indexOf(close, i + 1);
            if (i < 0) break;
            ++i;
            continue;
        }
        // Word characters decide where a keyword starts and ends, so CHECKED or RECHECK are not
        // taken for CHECK.
        const bool wordStart = i == 0 || !isWordChar(sql[i - 1]);
        if (wordStart && sql.mid(i, 5).compare(QStringLiteral("CHECK"), Qt::CaseInsensitive) == 0 &&
            (i + 5 >= n || !isWordChar(sql[i + 5]))) {
            qsizetype j = i + 5;
            while (j < n && sql[j].isSpace()) ++j;
            // The inner scan starts on the opening parenthesis, so depth is 1 inside it and the
            // clause ends where depth falls back to 0: "CHECK (a IN (1,2))" yields "a IN (1,2)".
            if (j < n && sql[j] == QLatin1Char('(')) {
                int depth = 0;
                qsizetype k = j;
                for (; k < n; ++k) {
                    const QChar d = sql[k];
                    if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                        k = sql.indexOf(d, k + 1);
                        // An unclosed quote here, or an unclosed parenthesis below, ends the scan
                        // with only the earlier clauses.
                        if (k < 0) return clauses;
                        continue;
                    }
                    if (d == QLatin1Char('(')) ++depth;
                    if (d == QLatin1Char(')') && --depth == 0) break;
                }
                if (k >= n) return clauses;
                // simplified folds the clause's line breaks and runs of blanks into single spaces.
                clauses << sql.mid(j + 1, k - j - 1).simplified();
                i = k + 1;
                continue;
            }
        }
        ++i;
    }
    return clauses;
}

}  // namespace

ArchiveTableFile::ArchiveTableFile(const QString& path, db::Table table) : path_(path), table_(table) {
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
    // On failure the engine may still hand back a handle, which must be closed; without one, the
    // message comes from the result code.
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(message, rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    // A file from elsewhere may carry triggers or views: they must not run our functions.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Waits up to five seconds on a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db_, 5000);
}

ArchiveTableFile::~ArchiveTableFile() {
    if (db_) sqlite3_close_v2(db_);
}

QString ArchiveTableFile::sqlName() const { return QString::fromLatin1(db::tableInfo(table_).sqlName); }

QString ArchiveTableFile::schemaProblem() const {
    try {
        bool found = false;
        // Every schema entry must be our table or an index on it; any other object, such as a
        // trigger, view or second table, is a reason to refuse.
        Statement objects(db_, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema"));
        while (objects.step()) {
            const QString type = objects.text(0);
            const QString name = objects.text(1);
            const bool ours = objects.text(2).compare(sqlName(), Qt::CaseInsensitive) == 0;
            if (type == QStringLiteral("table") && ours) {
                // A virtual table reads its rows through code of the file's choosing.
                if (!objects.text(3).simplified().startsWith(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive))
                    return QStringLiteral("holds %1 as a virtual table").arg(sqlName());
                found = true;
            } else if (!(type == QStringLiteral("index") && ours)) {
                return QStringLiteral("holds %1 %2 besides table %3").arg(type, name, sqlName());
            }
        }
        if (!found) return QStringLiteral("does not hold table %1").arg(sqlName());

        const QStringList expected = db::fieldNames(table_);
        QStringList fields;
        // Computed fields too, which table_info leaves out.
        Statement info(db_, QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?1)"));
        info.bind(1, sqlName());
        QString computed;
        while (info.step()) {
            fields << info.text(0);
            // A nonzero hidden value marks a field that table_xinfo lists but table_info leaves
            // out; the first such field is named.
            if (info.integer(1) != 0 && computed.isEmpty()) computed = info.text(0);
        }
        // Names are compared without case but in order, so the same fields in another order are
        // refused.
        bool same = fields.size() == expected.size();
        for (qsizetype i = 0; same && i < fields.size(); ++i)
            same = fields[i].compare(expected[i], Qt::CaseInsensitive) == 0;
        if (!same)
            return QStringLiteral("has the fields %1 instead of %2")
                .arg(fields.join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
        if (!computed.isEmpty()) return QStringLiteral("computes its field %1 instead of storing it").arg(computed);
        return {};
    } catch (const DbError& e) {
        return QStringLiteral("is not a readable table file (%1)").arg(e.text());
    }
}

QString ArchiveTableFile::integrityProblem(const ProgressSpan& progress) const {
    try {
        EngineTicker ticker(db_, progress);
        // quick_check(1) reports at most one problem; "ok" means none was found.
        Statement check(db_, QStringLiteral("PRAGMA quick_check(1)"));
        if (!check.step()) return QStringLiteral("cannot be checked");
        const QString verdict = check.text(0);
        ticker.at(1);
        if (verdict != QStringLiteral("ok")) return QStringLiteral("is damaged (%1)").arg(verdict);
        return {};
    } catch (const DbError& e) {
        return QStringLiteral("is not readable (%1)").arg(e.text());
    }
}

void ArchiveTableFile::copyTo(const QString& target, const ProgressSpan& progress, const std::atomic<bool>* stop) const {
    // From a read-only connection the engine builds the copy's tables and indexes row by row; from
    // one that may write it takes their pages over in order, over ten times as fast on a large
    // table. The copy is still only read from this file: the connection stays within the
    // transaction of VACUUM INTO, which writes nothing here.
    sqlite3* writable = nullptr;
    const int rc = sqlite3_open_v2(path_.toUtf8().constData(), &writable, SQLITE_OPEN_READWRITE, nullptr);
    // Closes the writable connection on every way out, including a throw right after the open.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(writable, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(writable ? sqlite3_errmsg(writable) : sqlite3_errstr(rc)), rc);
    sqlite3_extended_result_codes(writable, 1);
    sqlite3_db_config(writable, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(writable, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(writable, 5000);
    // The copy grows to about the size of the file: its size moves the bar during the one statement.
    const double expected = double(std::max<qint64>(QFileInfo(path_).size(), 1));
    // EngineTicker is given a function that measures the target's size so far against that
    // expectation.
    EngineTicker ticker(writable, progress, [&target, expected] { return double(QFileInfo(target).size()) / expected; }, stop);
    Statement copy(writable, QStringLiteral("VACUUM INTO ?1"));
    copy.bind(1, target);
    copy.run();
    ticker.at(1);
}

QStringList ArchiveTableFile::indexLines() const {
    QStringList lines;
    QStringList key;
    // pk counts from 1 in key order, so a two-field key reads "key A,B"; a table without a
    // declared key gives a bare "key ".
    Statement pk(db_, QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk"));
    pk.bind(1, sqlName());
    while (pk.step()) key << pk.text(0);
    lines << QStringLiteral("key ") + key.join(QLatin1Char(','));

    // The primary key's own index is left out, since the key line already states it; sorting by
    // name keeps the lines in a stable order.
    Statement indexes(db_, QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?1) "
                                          "WHERE origin <> 'pk' ORDER BY name"));
    indexes.bind(1, sqlName());
    while (indexes.step()) {
        const QString name = indexes.text(0);
        QStringList columns;
        Statement cols(db_, QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"));
        cols.bind(1, name);
        while (cols.step()) columns << cols.text(0);
        // A line looks like "index byStation unique STATION,POS", without " unique" for a plain
        // index.
        lines << QStringLiteral("index %1%2 %3")
                     .arg(name, indexes.integer(1) ? QStringLiteral(" unique") : QString(),
                          columns.join(QLatin1Char(',')));
    }
    return lines;
}

QStringList ArchiveTableFile::ruleLines() const {
    QStringList lines;
    // Each field becomes, for example, "field TEMP INTEGER not-null default 0", with the default
    // given as its SQL text.
    Statement info(db_, QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?1)"));
    info.bind(1, sqlName());
    while (info.step()) {
        QString line = QStringLiteral("field %1 %2").arg(info.text(0), info.text(1));
        if (info.integer(2)) line += QStringLiteral(" not-null");
        if (!info.isNull(3)) line += QStringLiteral(" default ") + info.text(3);
        lines << line;
    }
    // The CHECK rules are taken from the stored CREATE TABLE text, with the table's name matched
    // without case.
    Statement sql(db_, QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    sql.bind(1, sqlName());
    if (sql.step())
        for (const QString& clause : checkClauses(sql.text(0))) lines << QStringLiteral("check ") + clause;
    return lines;
}

std::int64_t ArchiveTableFile::rowCount() const {
    // COUNT(*) yields exactly one row, so the step's result is not checked.
    Statement count(db_, QStringLiteral("SELECT COUNT(*) FROM ") + sqlName());
    count.step();
    return count.integer(0);
}

BlobSummary ArchiveTableFile::blobSummary(const QString& column, const ProgressSpan& progress) const {
    // A result of 1 (already started) is accepted; only a negative result fails.
    if (sodium_init() < 0) throw DbError(QStringLiteral("The digest library cannot start"));
    std::int64_t rows = 0;
    {
        Statement count(db_, QStringLiteral("SELECT COUNT(*) FROM ") + sqlName());
        count.step();
        rows = count.integer(0);
    }
    // The column name is one of the program's own; it is checked against the table first.
    Statement known(db_, QStringLiteral("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE"));
    known.bind(1, sqlName()).bind(2, column);
    // The name is matched without case and must be a field of the table before it is quoted into
    // the SQL text.
    if (!known.step()) throw DbError(QStringLiteral("Table %1 has no field %2").arg(sqlName(), column));

    BlobSummary summary;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    // Statement hands out copies; the digest reads the engine's own buffer instead.
    const QByteArray sqlText = QStringLiteral("SELECT \"%1\" FROM %2 ORDER BY rowid").arg(column, sqlName()).toUtf8();
    // Rows are walked in rowid order, so the digest follows the stored order.
    sqlite3_stmt* walk = nullptr;
    if (sqlite3_prepare_v2(db_, sqlText.constData(), -1, &walk, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)));
    std::int64_t done = 0;
    int rc;
    while ((rc = sqlite3_step(walk)) == SQLITE_ROW) {
        std::array<unsigned char, 4> length{};
        // Each row adds a four-byte little-endian length before its bytes. NULL writes 0xFFFFFFFF
        // with no bytes, so it digests differently from an empty blob, whose length is 0.
        if (sqlite3_column_type(walk, 0) == SQLITE_NULL) {
            qToLittleEndian<quint32>(0xFFFFFFFFu, length.data());
            crypto_generichash_update(&state, length.data(), length.size());
        } else {
            // Any non-NULL value, text or number too, is digested as the bytes the engine returns
            // for it as a blob, and counts as a blob.
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(walk, 0));
            const int size = sqlite3_column_bytes(walk, 0);
            qToLittleEndian<quint32>(static_cast<quint32>(size), length.data());
            crypto_generichash_update(&state, length.data(), length.size());
            if (size > 0) crypto_generichash_update(&state, bytes, static_cast<unsigned long long>(size));
            ++summary.blobs;
            summary.bytes += size;
        }
        // Reports every 4096 rows: row 8192 of 16384 reports 0.5.
        if (++done % 4096 == 0 && rows > 0) progress.report(double(done) / double(rows));
    }
    // The message is taken before finalize, so a failed step's text is kept for the DbError.
    const QString error = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_finalize(walk);
    if (rc != SQLITE_DONE) throw DbError(error, rc);
    summary.digest.resize(crypto_generichash_BYTES);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(summary.digest.data()),
                             crypto_generichash_BYTES);
    progress.report(1);
    return summary;
}

}  // namespace varnek::db
