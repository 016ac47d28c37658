/*
 * Copies an archived table's rows, one by one, into a new SQLite file whose schema comes from
 * TableFile::create. Each value is read by field name from the archive, checked by FieldRules,
 * then bound into an INSERT inside one transaction. The first refused value, duplicate key or read
 * error ends the copy, and the new file is deleted together with its journal.
 */
#include "db/ArchiveTableCopy.h"

#include "db/ArchiveTableFile.h"
#include "db/DbError.h"
#include "db/FieldRules.h"
#include "db/Statement.h"
#include "db/TableFile.h"

#include <QFile>

#include <sqlite3.h>

#include <memory>

namespace varnek::db {

namespace {

using StatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// Throws DbError with the engine's message; the returned pointer finalizes the statement when it
// goes out of scope.
StatementPtr prepare(sqlite3* db, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    return StatementPtr(stmt, sqlite3_finalize);
}

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db)));
}

}  // namespace

QString ArchiveTableCopy::copy(const ArchiveTableFile& from, const QString& target, const ProgressSpan& progress) {
    const db::Table table = from.table();
    const QStringList fields = db::fieldNames(table);
    QStringList quoted, places;
    // For fields A and B this gives "A","B" and ?1,?2, so the i-th read column binds to the i-th
    // placeholder.
    for (int i = 0; i < fields.size(); ++i) {
        quoted << QLatin1Char('"') + fields[i] + QLatin1Char('"');
        places << QStringLiteral("?%1").arg(i + 1);
    }

    sqlite3* out = nullptr;
    // Closing with the transaction still open drops the uncommitted rows; every way out of copy
    // calls this before removing the target.
    const auto closeOut = [&] {
        sqlite3_close_v2(out);
        out = nullptr;
    };
    QString problem;
    try {
        if (sqlite3_open_v2(target.toUtf8().constData(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                            nullptr) != SQLITE_OK)
            throw db::DbError(QString::fromUtf8(out ? sqlite3_errmsg(out) : "out of memory"));
        sqlite3_extended_result_codes(out, 1);
        exec(out, "BEGIN");
        db::TableFile::create(out, QStringLiteral("main"), table);

        // A table that cannot even be counted is reported as unreadable rather than as a copy
        // failure.
        std::int64_t rows = 0;
        try {
            db::Statement count(from.handle(), QStringLiteral("SELECT COUNT(*) FROM ") + from.sqlName());
            count.step();
            rows = count.integer(0);
        } catch (const db::DbError& e) {
            closeOut();
            QFile::remove(target);
            QFile::remove(target + QStringLiteral("-journal"));
            return QStringLiteral("is not readable (%1)").arg(e.text());
        }
        // Only the fields of our definition, by name, in our order; the table's own order of
        // rows (without a row number, which a table may not have).
        const StatementPtr read = prepare(from.handle(), QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QLatin1Char(',')), from.sqlName()));
        const StatementPtr insert =
            prepare(out, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(from.sqlName(), quoted.join(QLatin1Char(',')), places.join(QLatin1Char(','))));
        EngineTicker ticker(from.handle(), progress);
        std::int64_t row = 0;
        int rc;
        // rc is always set here, because problem is empty when the loop is first entered.
        while (problem.isEmpty() && (rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            ++row;
            for (int i = 0; i < fields.size() && problem.isEmpty(); ++i) {
                sqlite3_value* value = sqlite3_column_value(read.get(), i);
                problem = db::FieldRules::problem(table, i, value);
                // Binding only after a value passes keeps a refused row from reaching the INSERT.
                if (problem.isEmpty()) sqlite3_bind_value(insert.get(), i + 1, value);
            }
            if (!problem.isEmpty()) {
                problem = QStringLiteral("row %1: %2").arg(row).arg(problem);
                break;
            }
            if (sqlite3_step(insert.get()) != SQLITE_DONE) {
                const int code = sqlite3_extended_errcode(out);
                // The extended code tells a repeated primary key apart from other constraint
                // failures; the first read column is reported as the ID.
                problem = code == SQLITE_CONSTRAINT_PRIMARYKEY
                              ? QStringLiteral("row %1: ID %2 is there more than once").arg(row).arg(sqlite3_column_int64(read.get(), 0))
                              : QStringLiteral("row %1: %2").arg(row).arg(QString::fromUtf8(sqlite3_errmsg(out)));
                break;
            }
            // Reset and clear make the one prepared INSERT reusable for the next row, with no
            // stale values left bound.
            sqlite3_reset(insert.get());
            sqlite3_clear_bindings(insert.get());
            // Reports every 1024 rows: row 2048 of 8192 reports 0.25. An empty table skips this
            // and jumps to 1 on commit.
            if (rows > 0 && row % 1024 == 0) ticker.at(double(row) / double(rows));
        }
        // A loop that ended with no refusal and without SQLITE_DONE stopped on a read error.
        if (problem.isEmpty() && rc != SQLITE_DONE)
            problem = QStringLiteral("is not readable (%1)").arg(QString::fromUtf8(sqlite3_errmsg(from.handle())));
        if (problem.isEmpty()) {
            exec(out, "COMMIT");
            ticker.at(1);
        }
    } catch (const db::DbError& e) {
        problem = QStringLiteral("cannot be copied (%1)").arg(e.text());
    }
    closeOut();
    if (!problem.isEmpty()) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
    }
    return problem;
}

}  // namespace varnek::db
