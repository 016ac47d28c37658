/*
 * Synchronises the local database with a fleet PostgreSQL server in one Sync object per run.
 * Sync::run ties the state to the server's fleet id and names this PC. It then pushes readings and
 * surges in batches, or bulk loads them into an empty server table. Next it pushes changed sensor
 * registrations and surge bookmarks under server row locks. Last it pulls what the server has
 * beyond the pull bookmarks into an attached temporary stage database, checks it and applies it in
 * one local transaction. The pull needs the push first: it skips the server transactions recorded
 * in ownXids_ and the conflicts already noted in reported_.
 */
#include "db/FleetSync.h"

#include "db/Database.h"
#include "db/DatabaseLock.h"
#include "db/DbError.h"
#include "db/FieldRules.h"
#include "db/FleetServerSchema.h"
#include "db/FleetServerTables.h"
#include "db/FleetSyncRows.h"
#include "db/FleetSyncState.h"
#include "db/PgBinaryCopy.h"
#include "db/PgConnection.h"

#include <QSysInfo>
#include <QSet>
#include <QUuid>

#include <sqlite3.h>

#include <map>
#include <optional>

namespace varnek::db {

// Two count lines, pushed then pulled, followed by every conflict line in the order it was found.
QStringList SyncReport::lines() const {
    const auto counts = [](const char* direction, const SyncCounts& c) {
        return QStringLiteral("%1: %2 sensor(s), %3 resistive reading(s), %4 total reading(s), %5 surge(s)")
            .arg(QLatin1String(direction))
            .arg(c.sensors)
            .arg(c.resistive)
            .arg(c.total)
            .arg(c.surges);
    };
    QStringList out{counts("pushed", pushed), counts("pulled", pulled)};
    out << conflicts;
    return out;
}

namespace {

QString sqlName(Table t) { return QString::fromLatin1(tableInfo(t).sqlName); }
QString localTable(Table t) {
    const TableInfo& info = tableInfo(t);
    return QString::fromLatin1(info.schemaName) + QLatin1Char('.') + QString::fromLatin1(info.sqlName);
}
QString serverTable(Table t) { return QString::fromLatin1(fleetTable(t).server); }
// The stage lives in pg_temp, so each server session has its own copy and it disappears with the
// connection.
QString stageOnServer(Table t) { return QStringLiteral("pg_temp.stage_") + sqlName(t).toLower(); }
// The key is stored comma separated, so "Arrester,MyDate" becomes the two names Arrester and
// MyDate.
QStringList keyFields(Table t) { return QString::fromLatin1(fleetTable(t).key).split(QLatin1Char(',')); }
// With prefix "a." the names ID and UPDATED give "a.ID, a.UPDATED".
QString joined(const QStringList& names, const QString& prefix = {}) {
    QStringList out;
    for (const QString& n : names) out << prefix + n;
    return out.join(QStringLiteral(", "));
}
// "a.X IS b.X AND …" over `names`: equal, NULL equal to NULL.
QString sameFields(const QStringList& names, const char* a, const char* b) {
    QStringList out;
    for (const QString& n : names) out << QStringLiteral("%1.%3 IS %2.%3").arg(QLatin1String(a), QLatin1String(b), n);
    return out.join(QStringLiteral(" AND "));
}
// Plain equality, unlike sameFields: for the key fields Arrester and MyDate, with "s" and "l", it
// gives "s.Arrester = l.Arrester AND s.MyDate = l.MyDate".
QString sameKey(Table t, const char* a, const char* b) {
    QStringList out;
    for (const QString& n : keyFields(t)) out << QStringLiteral("%1.%3 = %2.%3").arg(QLatin1String(a), QLatin1String(b), n);
    return out.join(QStringLiteral(" AND "));
}
// The key values joined by '|', for example "10500001|<MyDate text>". This text is both the push
// bookmark's key and the entry in reported_.
QString keyText(Table t, const SyncRow& row) {
    const QStringList names = fieldNames(t);
    QStringList parts;
    for (const QString& k : keyFields(t)) parts << row[int(names.indexOf(k))].toString();
    return parts.join(QLatin1Char('|'));
}
// Name of the state value that holds the server snapshot horizon from which the table's next pull
// starts.
QString pullKey(Table t) { return QStringLiteral("pull.") + sqlName(t); }

// One line per conflict of a fact: "conflict: resistive reading of 10500001 at 2025-06-30 12:00:00: …".
QString factConflict(Table t, const SyncRow& here, const SyncRow& server) {
    // The first two fields are printed as the sensor and the time. Only a surge adds its SeqNr,
    // since its key has a third field.
    const QStringList names = fieldNames(t);
    QString line = QStringLiteral("conflict: %1 of %2 at %3")
                       .arg(QString::fromLatin1(fleetTable(t).what), here[0].toString(), here[1].toString());
    if (t == Table::Surge2) line += QStringLiteral(" (SeqNr %1)").arg(here[int(names.indexOf(QStringLiteral("SeqNr")))].toString());
    return line + QStringLiteral(": ") + SyncRows::difference(t, here, server) + QStringLiteral("; each side keeps its own");
}

// Rows pushed in one sync after which the server's statistics are brought up to date.
constexpr std::int64_t kAnalyzeAfterRows = 100000;
// Rows of a table to push from which an empty table on the server is loaded in bulk.
constexpr std::int64_t kBulkLoadRows = 50000;

// Holds one sync's state. Construct it, then call run() once; the members carry results from the
// push into the pull.
class Sync {
public:
    Sync(Database& local, PgConnection& server, const Clock& clock, const SyncProgress& progress)
        : local_(local), server_(server), clock_(clock), progress_(progress), state_(local) {
        // Kept for the refusal message that checkStage throws.
        report_.server = server.name();
    }

    SyncReport run(const FleetServerSchema::Info& info) {
        // A different fleet id means the bookmarks belong to another fleet, so the state is reset
        // and everything is pushed and pulled afresh.
        if (state_.value(QStringLiteral("fleet_id")) != info.fleetId) {
            state_.reset();
            state_.setValue(QStringLiteral("fleet_id"), info.fleetId);
        }
        QString pc = state_.value(QStringLiteral("pc"));
        if (pc.isEmpty()) {
            pc = QUuid::createUuid().toString(QUuid::WithoutBraces);
            state_.setValue(QStringLiteral("pc"), pc);
        }
        // Recorded in each pushed row's origin, for example "<host>/1b4e28ba" from the first eight
        // characters of the UUID.
        origin_ = QSysInfo::machineHostName() + QLatin1Char('/') + pc.left(8);
        // The bulk load calls server functions that exist only from schema version
        // kBulkLoadVersion on.
        bulkLoads_ = info.version >= FleetServerSchema::kBulkLoadVersion;
        for (const FleetTable& ft : factTables()) {
            // A table replaced (an import) or cut at its end since: its row numbers say nothing of
            // what was pushed, and rows pulled before may be gone; start that table afresh.
            if (!state_.pushedRowStands(ft.local)) {
                state_.setPushed(ft.local, 0, {});
                state_.setValue(pullKey(ft.local), {});
            }
        }
        for (const FleetTable& ft : factTables()) pushFacts(ft.local);
        // The total counts all three fact tables together: 60000 resistive, 30000 total and 10000
        // surges reach 100000 and trigger the refresh.
        if (report_.pushed.resistive + report_.pushed.total + report_.pushed.surges >= kAnalyzeAfterRows)
            server_.exec("SELECT fleet.refresh_statistics()");
        // Registrations go after the facts and before the pull, which must see every server
        // transaction this sync committed.
        pushRegistrations();
        pull();
        return report_;
    }

private:
    // An empty progress callback means no reporting. A callback returning false cancels the sync
    // by throwing SyncCancelled out of whatever step is running; a total of 0 shows the bar as
    // busy.
    void step(const QString& what, std::int64_t done, std::int64_t total) {
        if (progress_ && !progress_(what, done, total)) throw SyncCancelled{};
    }

    void begin() { server_.execScript("BEGIN"); }
    // Errors are swallowed so the exception that led here is the one that propagates, even when
    // the connection is already broken.
    void rollback() {
        try {
            server_.execScript("ROLLBACK");
        } catch (...) {
        }
    }

    // Sends rows of `t` later than the push bookmark, a batch per server transaction; each batch
    // moves the bookmark once the server has committed it. A batch the server has already (the
    // sync was cut off before the bookmark moved) adds nothing the second time.
    void pushFacts(Table t) {
        const QStringList names = fieldNames(t);
        const QStringList serverNames = FleetColumns::server(t);
        const auto types = SyncRows::types(t);
        const QString what = QStringLiteral("pushing %1s").arg(QString::fromLatin1(fleetTable(t).what));
        // The rowid up to which this table's rows were pushed and committed.
        std::int64_t from = state_.pushedRow(t);
        Statement last = local_.prepare(QStringLiteral("SELECT MAX(rowid) FROM %1").arg(localTable(t)));
        last.step();
        // The highest local rowid, 0 for an empty table; end - start is the progress total.
        const std::int64_t end = last.isNull(0) ? 0 : last.integer(0);
        const std::int64_t start = from;
        step(what, 0, end - start);
        const QString withOrigin = joined(serverNames) + QStringLiteral(", origin");
        // The stage has the server table's columns plus origin and no rows. It is created once per
        // session and truncated before each staged batch.
        const QByteArray stageSql = QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 AS SELECT %2 FROM %3 WITH NO DATA; "
                                                   "TRUNCATE %1")
                                        .arg(stageOnServer(t), withOrigin, serverTable(t))
                                        .toUtf8();
        const QByteArray directSql =
            QStringLiteral("COPY %1 (%2) FROM STDIN (FORMAT binary)").arg(serverTable(t), withOrigin).toUtf8();
        const QByteArray copySql =
            QStringLiteral("COPY %1 (%2) FROM STDIN (FORMAT binary)").arg(stageOnServer(t), withOrigin).toUtf8();
        // ON CONFLICT over the lower-case key with DO NOTHING: a row the server holds already
        // stays as it is.
        const QByteArray insertSql = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ON CONFLICT (%4) DO NOTHING")
                                         .arg(serverTable(t), withOrigin, stageOnServer(t), joined(keyFields(t)).toLower())
                                         .toUtf8();
        // Staged rows whose key the server holds with any field different, compared NULL to NULL
        // as equal. The staged fields come first, then the server's. Rows the INSERT just added
        // equal themselves and never appear here.
        const QByteArray conflictSql =
            QStringLiteral("SELECT %1, %2 FROM %3 s JOIN %4 f ON %5 WHERE (%6) IS DISTINCT FROM (%7)")
                .arg(joined(serverNames, QStringLiteral("s.")), joined(serverNames, QStringLiteral("f.")), stageOnServer(t),
                     serverTable(t), sameKey(t, "s", "f").toLower(), joined(serverNames, QStringLiteral("s.")),
                     joined(serverNames, QStringLiteral("f.")))
                .toUtf8();
        // The next batch after ?1 in rowid order, at most kBatchRows rows. bulkLoad reuses the
        // same statement.
        Statement read = local_.prepare(
            QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ?1 ORDER BY rowid LIMIT %3")
                .arg(joined(names), localTable(t))
                .arg(FleetSync::kBatchRows));
        // bulkLoad takes `from` by value, so when it returns false the batches below start from
        // the unchanged bookmark.
        if (bulkLoads_ && end - start >= kBulkLoadRows && bulkLoad(t, read, from, start, end, what)) return;
        // Rows the server has none of go straight into its table, which is as fast as a load can
        // be; a batch with a row the server holds already (another PC's, or this PC's from a sync
        // cut off) goes through a stage table that keeps what is there and shows the conflicts.
        bool direct = true;
        for (;;) {
            read.reset();
            read.bind(1, from);
            PgCopyWriter copy;
            std::int64_t rows = 0;
            std::int64_t lastRow = from;
            // The last row of the batch, whose key is saved with the bookmark.
            SyncRow lastValues;
            while (read.step()) {
                lastRow = read.integer(0);
                lastValues = SyncRows::fromLocal(read, types, 1);
                SyncRows::write(copy, lastValues, types, origin_);
                ++rows;
            }
            // No rows after `from`: the table is pushed, including when the previous batch
            // happened to be exactly full.
            if (rows == 0) break;
            // The whole batch as one finished copy stream; bulkLoad passes true only with its last
            // chunk.
            const QByteArray data = copy.take(true);
            // copyIn keeps asking the callback for chunks until it gets an empty one. The batch is
            // handed over once and the empty array ends the copy. The result is the count of rows
            // copied, used as the count of a direct load.
            const auto send = [&](const QByteArray& sql) {
                bool sent = false;
                return server_.copyIn(sql.constData(), [&] {
                    if (sent) return QByteArray();
                    sent = true;
                    return data;
                });
            };
            begin();
            try {
                // The transaction's id is kept after the commit so the pull can skip rows this
                // sync wrote.
                const PgResult xid = server_.exec("SELECT pg_current_xact_id()::text");
                bool staged = !direct;
                if (direct) {
                    // The savepoint lets a duplicate key undo only the direct copy. The
                    // transaction and its id stay for the staged retry.
                    server_.execScript("SAVEPOINT direct");
                    try {
                        countOf(report_.pushed, t) += send(directSql);
                    } catch (const ServerError& e) {
                        // Only a duplicate key switches to the stage; any other error ends the
                        // sync.
                        if (!e.isUniqueViolation()) throw;
                        server_.execScript("ROLLBACK TO SAVEPOINT direct");
                        staged = true;
                        direct = false;
                    }
                }
                if (staged) {
                    server_.execScript(stageSql.constData());
                    send(copySql);
                    const PgResult added = server_.exec(insertSql.constData());
                    // Only rows really inserted count. Rows equal to the server's are neither
                    // counted nor reported.
                    countOf(report_.pushed, t) += added.affected();
                    const PgResult conflicts = server_.exec(conflictSql.constData());
                    for (int r = 0; r < conflicts.rows(); ++r) {
                        const SyncRow here = SyncRows::fromText(conflicts, r, types, 0);
                        const SyncRow there = SyncRows::fromText(conflicts, r, types, int(types.size()));
                        report_.conflicts << factConflict(t, here, there);
                        // Marks the conflict, for example "<table>|10500001|<MyDate text>", so
                        // applyFacts does not report it again when the server's row is pulled.
                        reported_.insert(sqlName(t) + QLatin1Char('|') + keyText(t, here));
                    }
                }
                server_.execScript("COMMIT");
                // Recorded only after the commit; a rolled-back transaction wrote nothing to pull.
                ownXids_ << xid.text(0, 0);
            } catch (...) {
                rollback();
                throw;
            }
            // `from` advances for the next read even when the bookmark below is not written.
            from = lastRow;
            // The bookmark of a batch that ends the table is written with the pull's; should the
            // sync stop before, the batch goes again and the server keeps the rows it has.
            if (rows == FleetSync::kBatchRows) state_.setPushed(t, lastRow, keyText(t, lastValues));
            step(what, from - start, end - start);
            // A batch shorter than kBatchRows means the table is exhausted; a full batch leads to
            // another read.
            if (rows < FleetSync::kBatchRows) break;
        }
    }

    // All rows of `t` after `from` in one server transaction, when the server's table is empty:
    // streamed in batches (the next read while the server takes the last), written frozen, the
    // indexes built at the end. The bookmark moves only with the commit, so a sync cut off loads
    // the table again next time. False, with nothing changed, when the server holds rows of the
    // table already or this PC's rows repeat a key (the batches sort those out).
    bool bulkLoad(Table t, Statement& read, std::int64_t from, std::int64_t start, std::int64_t end, const QString& what) {
        const auto types = SyncRows::types(t);
        // The lower-case table name the server's bulk load functions take.
        const QString bare = sqlName(t).toLower();
        const QByteArray copySql = QStringLiteral("COPY %1 (%2, origin) FROM STDIN (FORMAT binary, FREEZE)")
                                       .arg(serverTable(t), joined(FleetColumns::server(t)))
                                       .toUtf8();
        std::int64_t lastRow = from;
        SyncRow lastValues;
        begin();
        try {
            const PgResult xid = server_.exec("SELECT pg_current_xact_id()::text");
            bool empty = false;
            try {
                // fleet.bulk_load_begin answers "t" only when the server table is empty; anything
                // else is a refusal and falls back to batches.
                empty = server_.exec("SELECT fleet.bulk_load_begin($1)", {bare}).text(0, 0) == QStringLiteral("t");
            } catch (const ServerError& e) {
                // A role granted before the schema had the bulk load may not use it.
                if (!e.isInsufficientPrivilege()) throw;
                // Disabled for the rest of this sync, so later tables skip the attempt. `empty`
                // stays false, and the rollback below clears the aborted transaction.
                bulkLoads_ = false;
            }
            if (!empty) {
                rollback();
                return false;
            }
            PgCopyWriter copy;
            bool more = true;
            // Each call reports progress, then reads the batch after lastRow into the writer. A
            // batch with no rows sets `more` false and ends the stream with take(true); any
            // further call returns an empty chunk. `sent` is the count of rows the server took.
            const std::int64_t sent = server_.copyIn(copySql.constData(), [&]() -> QByteArray {
                if (!more) return {};
                step(what, lastRow - start, end - start);
                read.reset();
                read.bind(1, lastRow);
                int rows = 0;
                while (read.step()) {
                    lastRow = read.integer(0);
                    lastValues = SyncRows::fromLocal(read, types, 1);
                    SyncRows::write(copy, lastValues, types, origin_);
                    ++rows;
                }
                more = rows > 0;
                return copy.take(!more);
            });
            // How long the indexes take cannot be told: the bar goes busy.
            step(QStringLiteral("indexing %1s").arg(QString::fromLatin1(fleetTable(t).what)), 0, 0);
            try {
                // A duplicate key raised here means this PC's own rows repeat a key. The whole
                // load is undone and the batches take over, with the bookmark untouched.
                server_.exec("SELECT fleet.bulk_load_end($1)", {bare});
            } catch (const ServerError& e) {
                if (!e.isUniqueViolation()) throw;
                rollback();
                return false;
            }
            server_.execScript("COMMIT");
            ownXids_ << xid.text(0, 0);
            // Counted only after the commit, so a failed load adds nothing to the report.
            countOf(report_.pushed, t) += sent;
        } catch (...) {
            rollback();
            throw;
        }
        // No rows read leaves the bookmark where it was.
        if (lastRow != from) state_.setPushed(t, lastRow, keyText(t, lastValues));
        return true;
    }

    std::int64_t& countOf(SyncCounts& c, Table t) {
        switch (t) {
        case Table::LCData: return c.resistive;
        case Table::TotalLeakage: return c.total;
        case Table::Surge2: return c.surges;
        // Arrester and Surge2Last both land here, though only registrations add to the count.
        default: return c.sensors;
        }
    }

    // Registrations changed or deleted here since the two sides last agreed, and surge bookmarks
    // moved here: one server transaction, with the server's rows of those sensors locked, so that
    // what is decided from them holds when it is written.
    void pushRegistrations() {
        const Table a = Table::Arrester;
        const QStringList names = fieldNames(a);
        const auto types = SyncRows::types(a);
        const int n = int(types.size());
        struct Change {
            SyncRow here;
            std::optional<SyncRow> agreed;
        };
        // Ordered by sensor ID, so the server rows below are locked in ascending ID order.
        std::map<std::int64_t, Change> changed;
        std::map<std::int64_t, SyncRow> deleted;
        {
            // Local sensors with no agreed copy, or with any field differing from it, compared
            // NULL to NULL as equal. Columns are the local fields, then a flag telling whether an
            // agreed copy exists, then the agreed fields.
            Statement s = local_.prepare(QStringLiteral("SELECT %1, g.ID IS NOT NULL, %2 FROM main.ARRESTER a "
                                                        "LEFT JOIN fleetsync.AGREED_ARRESTER g ON g.ID = a.ID "
                                                        "WHERE g.ID IS NULL OR NOT (%3)")
                                             .arg(joined(names, QStringLiteral("a.")), joined(names, QStringLiteral("g.")),
                                                  sameFields(names, "a", "g")));
            while (s.step()) {
                Change c{SyncRows::fromLocal(s, types, 0), std::nullopt};
                // The flag sits at column n and the agreed fields start at n + 1; without an
                // agreed row they are all NULL and are not read.
                if (s.integer(n) != 0) c.agreed = SyncRows::fromLocal(s, types, n + 1);
                changed.emplace(c.here[0].toLongLong(), std::move(c));
            }
            // Sensors this PC agreed on before but no longer holds: deleted here.
            Statement d = local_.prepare(QStringLiteral("SELECT %1 FROM fleetsync.AGREED_ARRESTER g "
                                                        "WHERE NOT EXISTS (SELECT 1 FROM main.ARRESTER a WHERE a.ID = g.ID)")
                                             .arg(joined(names, QStringLiteral("g."))));
            while (d.step()) {
                SyncRow row = SyncRows::fromLocal(d, types, 0);
                deleted.emplace(row[0].toLongLong(), std::move(row));
            }
        }
        const Table b = Table::Surge2Last;
        const auto bookmarkTypes = SyncRows::types(b);
        std::vector<SyncRow> bookmarks;
        {
            // Local bookmarks that differ from the agreed ones, oldest first by MyDate and SeqNr
            // text and number.
            Statement s = local_.prepare(QStringLiteral(
                "SELECT l.Arrester, l.MyDate, l.SeqNr FROM surge2last.SURGE2LAST l "
                "LEFT JOIN fleetsync.AGREED_SURGE2LAST g ON g.Arrester = l.Arrester "
                "WHERE g.Arrester IS NULL OR NOT (l.MyDate IS g.MyDate AND l.SeqNr IS g.SeqNr) ORDER BY l.MyDate, l.SeqNr"));
            std::map<qlonglong, SyncRow> latest;
            while (s.step()) {
                SyncRow row = SyncRows::fromLocal(s, bookmarkTypes, 0);
                // A later row overwrites an earlier one, so each sensor keeps its highest (MyDate,
                // SeqNr).
                latest[row[0].toLongLong()] = row;
            }
            for (auto& [id, row] : latest) bookmarks.push_back(std::move(row));
        }
        // Only registrations count here; bookmark changes alone leave this true.
        registrationsAgree_ = changed.empty() && deleted.empty();
        // Nothing to send: no server transaction is opened.
        if (changed.empty() && deleted.empty() && bookmarks.empty()) return;
        step(QStringLiteral("pushing registrations"), 0, std::int64_t(changed.size() + deleted.size()));

        const QStringList serverNames = FleetColumns::server(a);
        begin();
        try {
            QStringList ids;
            for (const auto& [id, c] : changed) ids << QString::number(id);
            for (const auto& [id, row] : deleted) ids << QString::number(id);
            std::map<std::int64_t, SyncRow> onServer;
            if (!ids.isEmpty()) {
                // FOR UPDATE holds these rows until the commit, so another PC's sync on the same
                // sensors waits. The IDs go as an array literal such as "{3,7,12}".
                const PgResult rows = server_.exec(
                    QStringLiteral("SELECT %1 FROM fleet.arrester WHERE id = ANY ($1::bigint[]) ORDER BY id FOR UPDATE")
                        .arg(joined(serverNames))
                        .toUtf8()
                        .constData(),
                    {QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}')});
                for (int r = 0; r < rows.rows(); ++r) {
                    SyncRow row = SyncRows::fromText(rows, r, types, 0);
                    onServer.emplace(row[0].toLongLong(), std::move(row));
                }
            }
            const int updatedAt = int(names.indexOf(QStringLiteral("UPDATED")));
            PgCopyWriter copy;
            int toWrite = 0;
            for (const auto& [id, c] : changed) {
                const auto s = onServer.find(id);
                // A sensor the server does not hold is sent as new.
                if (s == onServer.end()) {
                    SyncRows::write(copy, c.here, types);
                    ++toWrite;
                    continue;
                }
                const SyncRow& there = s->second;
                if (there == c.here) continue;
                // The server still holds the agreed record, so only this PC changed it and its
                // record wins.
                if (c.agreed && there == *c.agreed) {
                    SyncRows::write(copy, c.here, types);
                    ++toWrite;
                    continue;
                }
                // Both sides changed the sensor since they last agreed: the later UPDATED wins.
                const QString mine = c.here[updatedAt].toString();
                const QString theirs = there[updatedAt].toString();
                // UPDATED is compared as text, so equal texts keep the server's record.
                const bool keepMine = mine > theirs;
                report_.conflicts << QStringLiteral("conflict: sensor %1 changed here (UPDATED %2) and on the server "
                                                    "(UPDATED %3): %4 record is kept on both sides")
                                         .arg(id)
                                         .arg(mine, theirs,
                                              keepMine ? QStringLiteral("this PC's") : QStringLiteral("the server's"));
                // When the server wins nothing is written; the pull then brings the server's
                // record here.
                if (keepMine) {
                    SyncRows::write(copy, c.here, types);
                    ++toWrite;
                }
            }
            if (toWrite > 0) {
                server_.execScript(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS pg_temp.stage_arrester AS SELECT %1 FROM "
                                                  "fleet.arrester WITH NO DATA; TRUNCATE pg_temp.stage_arrester")
                                       .arg(joined(serverNames))
                                       .toUtf8()
                                       .constData());
                bool sent = false;
                server_.copyIn(QStringLiteral("COPY pg_temp.stage_arrester (%1) FROM STDIN (FORMAT binary)")
                                   .arg(joined(serverNames))
                                   .toUtf8()
                                   .constData(),
                               [&] {
                                   if (sent) return QByteArray();
                                   sent = true;
                                   return copy.take(true);
                               });
                QStringList assign;
                // Every column but the first, id, taken from the incoming row, for the insert's
                // conflict branch.
                for (const QString& c : serverNames.mid(1)) assign << QStringLiteral("%1 = EXCLUDED.%1").arg(c);
                // Overwrites the locked server rows with the staged ones. There is no UPDATED
                // check here, because the choice was already made above.
                const PgResult updated = server_.exec(
                    QStringLiteral("UPDATE fleet.arrester a SET (%1, origin) = (%2, $1) FROM pg_temp.stage_arrester s "
                                   "WHERE a.id = s.id")
                        .arg(joined(serverNames.mid(1)), joined(serverNames.mid(1), QStringLiteral("s.")))
                        .toUtf8()
                        .constData(),
                    {origin_});
                // A sensor another PC registers at this very moment: the later UPDATED stays.
                const PgResult inserted = server_.exec(
                    QStringLiteral("INSERT INTO fleet.arrester (%1, origin) SELECT %1, $1 FROM pg_temp.stage_arrester s "
                                   "WHERE NOT EXISTS (SELECT 1 FROM fleet.arrester a WHERE a.id = s.id) "
                                   "ON CONFLICT (id) DO UPDATE SET %2, origin = EXCLUDED.origin "
                                   "WHERE fleet.arrester.updated < EXCLUDED.updated")
                        .arg(joined(serverNames), assign.join(QStringLiteral(", ")))
                        .toUtf8()
                        .constData(),
                    {origin_});
                report_.pushed.sensors += updated.affected() + inserted.affected();
            }
            // A sensor is unregistered only when the server still holds exactly the agreed record.
            // Otherwise the server's record stands and applyRegistrations brings it back here.
            for (const auto& [id, agreed] : deleted) {
                const auto s = onServer.find(id);
                if (s == onServer.end()) continue;  // unregistered already
                if (s->second == agreed) {
                    // The agreed UPDATED goes as NULL when it is null; an answer of "t" counts as
                    // one pushed sensor.
                    const PgResult done = server_.exec("SELECT fleet.unregister_sensor($1, $2, $3)",
                                                       {QString::number(id), agreed[updatedAt].isNull()
                                                                                 ? PgParam()
                                                                                 : PgParam(agreed[updatedAt].toString()),
                                                        origin_});
                    if (done.text(0, 0) == QStringLiteral("t")) ++report_.pushed.sensors;
                } else {
                    report_.conflicts << QStringLiteral("conflict: sensor %1 deleted here but changed on the server since "
                                                        "(UPDATED %2): the server's record is kept and registered here again")
                                             .arg(id)
                                             .arg(s->second[updatedAt].toString());
                }
            }
            if (!bookmarks.empty()) {
                const QStringList bNames = FleetColumns::server(b);
                PgCopyWriter marks;
                for (const SyncRow& row : bookmarks) SyncRows::write(marks, row, bookmarkTypes);
                server_.execScript("CREATE TEMP TABLE IF NOT EXISTS pg_temp.stage_surge2last AS SELECT arrester, mydate, seqnr "
                                   "FROM fleet.surge2last WITH NO DATA; TRUNCATE pg_temp.stage_surge2last");
                bool sent = false;
                server_.copyIn("COPY pg_temp.stage_surge2last (arrester, mydate, seqnr) FROM STDIN (FORMAT binary)", [&] {
                    if (sent) return QByteArray();
                    sent = true;
                    return marks.take(true);
                });
                // The server keeps the later (mydate, seqnr). A NULL server mydate makes the row
                // comparison null, so the OR replaces such a row explicitly.
                server_.exec("INSERT INTO fleet.surge2last (arrester, mydate, seqnr, origin) "
                             "SELECT arrester, mydate, seqnr, $1 FROM pg_temp.stage_surge2last "
                             "ON CONFLICT (arrester) DO UPDATE SET mydate = EXCLUDED.mydate, seqnr = EXCLUDED.seqnr, "
                             "origin = EXCLUDED.origin "
                             "WHERE (fleet.surge2last.mydate, fleet.surge2last.seqnr) < (EXCLUDED.mydate, EXCLUDED.seqnr) "
                             "OR fleet.surge2last.mydate IS NULL",
                             {origin_});
            }
            // One commit for all the decisions, made while the rows were locked.
            server_.execScript("COMMIT");
        } catch (...) {
            rollback();
            throw;
        }
    }

    // Copies what the server has beyond this PC's bookmarks into stage tables of a temporary
    // file, within one snapshot of the server; nothing local changes yet.
    void stageTable(Table t, const char* serverSql) {
        const auto types = SyncRows::types(t);
        const QStringList names = fieldNames(t);
        QStringList places;
        for (int i = 0; i < names.size(); ++i) places << QStringLiteral("?%1").arg(i + 1);
        // INSERT OR IGNORE with the stage's UNIQUE key: a repeated key keeps the first row copied
        // and drops the rest silently.
        Statement insert = local_.prepare(QStringLiteral("INSERT OR IGNORE INTO syncstage.%1 (%2) VALUES (%3)")
                                              .arg(sqlName(t), joined(names), places.join(QLatin1Char(','))));
        const QString what = QStringLiteral("pulling %1s").arg(QString::fromLatin1(fleetTable(t).what));
        std::int64_t count = 0;
        PgCopyReader reader([&](const std::vector<PgField>& fields) {
            const SyncRow row = SyncRows::fromCopy(fields, types);
            insert.reset();
            SyncRows::bind(insert, row);
            insert.run();
            // Progress every 10000 rows with a total of 0, since the server does not tell how many
            // will come.
            if (++count % 10000 == 0) step(what, count, 0);
        });
        // copyOut hands raw chunks to the reader, which splits them into rows and calls the insert
        // above once per row.
        server_.copyOut(serverSql, [&](const char* data, int size) { reader.feed(data, size); });
    }

    void createStage() {
        // In SQLite an empty file name opens a private temporary database that is deleted when it
        // is closed.
        local_.exec(QStringLiteral("ATTACH DATABASE '' AS syncstage"));
        // Each stage table takes the local column names and types plus a UNIQUE over the mirror's
        // key fields.
        for (Table t : {Table::LCData, Table::TotalLeakage, Table::Surge2, Table::Arrester, Table::Surge2Last}) {
            QStringList defs;
            for (const ColumnDefinition& c : columnDefinitions(t)) {
                // Any type other than Integer, Real or Blob becomes TEXT.
                const char* type = c.type == ColumnType::Integer ? "INTEGER"
                                   : c.type == ColumnType::Real  ? "REAL"
                                   : c.type == ColumnType::Blob  ? "BLOB"
                                                                 : "TEXT";
                defs << c.name + QLatin1Char(' ') + QLatin1String(type);
            }
            local_.exec(QStringLiteral("CREATE TABLE syncstage.%1 (%2, UNIQUE (%3))")
                            .arg(sqlName(t), defs.join(QStringLiteral(", ")), QString::fromLatin1(fleetTable(t).key)));
        }
    }

    // Rows from the server pass the rules every row from outside passes before a table of ours
    // takes it.
    void checkStage(Table t) {
        const QStringList names = fieldNames(t);
        Statement s = local_.prepare(QStringLiteral("SELECT %1 FROM syncstage.%2").arg(joined(names), sqlName(t)));
        while (s.step()) {
            for (int i = 0; i < names.size(); ++i) {
                // Each value is checked against its column's rule. The first problem throws before
                // the local transaction starts, so no local table changes.
                const QString problem = FieldRules::problem(t, i, sqlite3_column_value(s.handle(), i));
                if (!problem.isEmpty())
                    throw DbError(QStringLiteral("fleet server %1: a %2 it holds is refused, nothing was taken: %3")
                                      .arg(report_.server, QString::fromLatin1(fleetTable(t).what), problem));
            }
        }
    }

    void pull() {
        createStage();
        std::vector<std::int64_t> tombstones;
        QString horizon;
        // Every query below sees one snapshot, so the pulled tables agree with each other and with
        // the horizon.
        server_.execScript("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
        try {
            // The snapshot's xmin: every transaction below it has finished. Pulling next time from
            // txid >= horizon misses nothing, and rows pulled twice are sorted out by the key
            // checks when applying.
            horizon = server_.exec("SELECT pg_snapshot_xmin(pg_current_snapshot())::text").text(0, 0);
            // This sync's pushed transaction ids as an xid8 array literal. The setting is local to
            // this transaction.
            server_.exec("SELECT set_config('varnek.own', $1, true)",
                         {QLatin1Char('{') + ownXids_.join(QLatin1Char(',')) + QLatin1Char('}')});
            // Sets varnek.since from the table's pull bookmark, or "0", meaning everything, when
            // there is none.
            const auto since = [&](Table t) {
                const QString s = state_.value(pullKey(t));
                server_.exec("SELECT set_config('varnek.since', $1, true)", {s.isEmpty() ? QStringLiteral("0") : s});
            };
            for (const FleetTable& ft : factTables()) {
                since(ft.local);
                const QStringList serverNames = FleetColumns::server(ft.local);
                // This sync's own batches are here already: the rows between the bookmark and them
                // and those in the gaps between them, each range one walk along the txid index.
                const QString cols = joined(serverNames);
                // Ranges from the bookmark to the first own id, then the gaps between own ids, the
                // last one up to the xid8 maximum. With own {100, 105} and since 90, the ranges
                // are [90,100), (100,105) and (105, max). With no own ids, min is NULL and g is
                // empty, so a single range starts at since.
                stageTable(ft.local,
                           QStringLiteral(
                               "COPY (WITH o AS (SELECT x FROM unnest(current_setting('varnek.own')::xid8[]) x), "
                               "g AS (SELECT x AS lo, COALESCE(lead(x) OVER (ORDER BY x), '%3'::xid8) AS hi FROM o) "
                               "SELECT %1 FROM %2 WHERE txid >= current_setting('varnek.since')::xid8 "
                               "AND txid < COALESCE((SELECT min(x) FROM o), '%3'::xid8) "
                               "UNION ALL SELECT t.* FROM g, LATERAL (SELECT %1 FROM %2 WHERE txid > g.lo AND txid < g.hi) t"
                               ") TO STDOUT (FORMAT binary)")
                               .arg(cols, serverTable(ft.local), QStringLiteral("18446744073709551615"))
                               .toUtf8()
                               .constData());
            }
            // Registrations and bookmarks are pulled whole since their bookmark, including this
            // sync's own writes.
            for (Table t : {Table::Arrester, Table::Surge2Last}) {
                since(t);
                stageTable(t,
                           QStringLiteral("COPY (SELECT %1 FROM %2 WHERE txid >= current_setting('varnek.since')::xid8) "
                                          "TO STDOUT (FORMAT binary)")
                               .arg(joined(FleetColumns::server(t)), serverTable(t))
                               .toUtf8()
                               .constData());
            }
            // Sensors unregistered since the registration bookmark and not registered again on the
            // server.
            since(Table::Arrester);
            const PgResult gone = server_.exec(
                "SELECT DISTINCT u.id FROM fleet.unregistered u WHERE u.txid >= current_setting('varnek.since')::xid8 "
                "AND NOT EXISTS (SELECT 1 FROM fleet.arrester a WHERE a.id = u.id)");
            for (int r = 0; r < gone.rows(); ++r) tombstones.push_back(gone.integer(r, 0));
            server_.execScript("COMMIT");
        } catch (...) {
            rollback();
            throw;
        }
        // Every stage table passes its check before anything local is written.
        for (Table t : {Table::LCData, Table::TotalLeakage, Table::Surge2, Table::Arrester, Table::Surge2Last}) checkStage(t);
        step(QStringLiteral("storing what was pulled"), 0, 0);

        // All applying, bookmarks and state share this local transaction, committed only at the
        // end.
        Transaction tx(local_);
        for (const FleetTable& ft : factTables()) applyFacts(ft.local);
        applyRegistrations(tombstones);
        applyBookmarks();
        // All five tables take the same horizon as their next pull start.
        for (Table t : {Table::LCData, Table::TotalLeakage, Table::Surge2, Table::Arrester, Table::Surge2Last})
            state_.setValue(pullKey(t), horizon);
        // Everything up to here is on both sides now, what this PC pushed and what it pulled.
        for (const FleetTable& ft : factTables()) {
            Statement last = local_.prepare(QStringLiteral("SELECT MAX(rowid) FROM %1").arg(localTable(ft.local)));
            last.step();
            const std::int64_t row = last.isNull(0) ? 0 : last.integer(0);
            state_.setPushed(ft.local, row, row == 0 ? QString() : state_.rowKey(ft.local, row));
        }
        // Nothing changed here since the last agreement and nothing came: nothing to compare.
        state_.agreeOnAll(!registrationsAgree_ || report_.pulled.sensors != 0);
        state_.setValue(QStringLiteral("last_sync"), toDbText(clock_()));
        tx.commit();
        // Detaching after the commit discards the temporary stage.
        local_.exec(QStringLiteral("DETACH DATABASE syncstage"));
    }

    bool staged(Table t) {
        // Whether anything was pulled for the table at all.
        Statement any = local_.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM syncstage.%1)").arg(sqlName(t)));
        any.step();
        return any.integer(0) != 0;
    }

    void applyFacts(Table t) {
        if (!staged(t)) return;
        const QStringList names = fieldNames(t);
        const auto types = SyncRows::types(t);
        // CROSS JOIN keeps the few pulled rows outside and looks each up in the local index; the
        // planner, knowing nothing of the stage table, would otherwise walk the whole history.
        Statement conflicts = local_.prepare(QStringLiteral("SELECT %1, %2 FROM syncstage.%3 s CROSS JOIN %4 l ON %5 WHERE NOT (%6)")
                                                 .arg(joined(names, QStringLiteral("l.")), joined(names, QStringLiteral("s.")),
                                                      sqlName(t), localTable(t), sameKey(t, "s", "l"),
                                                      sameFields(names, "s", "l")));
        // Same key with different fields: the local row stays. A conflict already reported during
        // the push is not reported twice.
        while (conflicts.step()) {
            const SyncRow here = SyncRows::fromLocal(conflicts, types, 0);
            const SyncRow there = SyncRows::fromLocal(conflicts, types, int(types.size()));
            if (!reported_.contains(sqlName(t) + QLatin1Char('|') + keyText(t, here)))
                report_.conflicts << factConflict(t, here, there);
        }
        // Only rows whose key is absent locally are added.
        Statement insert = local_.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM syncstage.%3 s "
                                                         "WHERE NOT EXISTS (SELECT 1 FROM %1 l WHERE %4)")
                                              .arg(localTable(t), joined(names), sqlName(t), sameKey(t, "s", "l")));
        insert.run();
        // The changes of the INSERT are the rows pulled into this table.
        countOf(report_.pulled, t) += sqlite3_changes64(local_.handle());
    }

    void applyRegistrations(const std::vector<std::int64_t>& tombstones) {
        const QStringList names = fieldNames(Table::Arrester);
        // What the server holds of a sensor is the fleet's record after this PC's push: it
        // replaces the local one where they differ.
        Statement replace = local_.prepare(QStringLiteral("INSERT OR REPLACE INTO main.ARRESTER (%1) SELECT %1 FROM "
                                                          "syncstage.ARRESTER s WHERE NOT EXISTS (SELECT 1 FROM main.ARRESTER a "
                                                          "WHERE %2)")
                                               .arg(joined(names), sameFields(names, "a", "s")));
        replace.run();
        report_.pulled.sensors += sqlite3_changes64(local_.handle());
        // Unregistered elsewhere: the registration goes, its measurements stay.
        Statement remove = local_.prepare(QStringLiteral("DELETE FROM main.ARRESTER WHERE ID = ?1"));
        // A sensor not held here deletes nothing and adds 0.
        for (std::int64_t id : tombstones) {
            remove.reset();
            remove.bind(1, id).run();
            report_.pulled.sensors += sqlite3_changes64(local_.handle());
        }
    }

    // A staged bookmark replaces the local one only when it is later. With a local (D, 4), a
    // staged (D, 7) updates it and a staged (D, 3) is skipped; MyDate is compared as text. A
    // sensor with no local bookmark gets the staged one inserted.
    void applyBookmarks() {
        Statement staged = local_.prepare(QStringLiteral("SELECT Arrester, MyDate, SeqNr FROM syncstage.SURGE2LAST"));
        Statement current = local_.prepare(QStringLiteral(
            "SELECT MyDate, SeqNr FROM surge2last.SURGE2LAST WHERE Arrester = ?1 ORDER BY MyDate DESC, SeqNr DESC LIMIT 1"));
        Statement update = local_.prepare(QStringLiteral("UPDATE surge2last.SURGE2LAST SET MyDate = ?2, SeqNr = ?3 WHERE Arrester = ?1"));
        Statement insert =
            local_.prepare(QStringLiteral("INSERT INTO surge2last.SURGE2LAST (Arrester, MyDate, SeqNr) VALUES (?1, ?2, ?3)"));
        while (staged.step()) {
            const std::int64_t id = staged.integer(0);
            const QString date = staged.text(1);
            const std::int64_t seq = staged.integer(2);
            current.reset();
            current.bind(1, id);
            // The statement is chosen by whether the sensor has a local bookmark.
            Statement& write = current.step() ? update : insert;
            if (&write == &update) {
                const QString mine = current.text(0);
                if (!(mine < date || (mine == date && current.integer(1) < seq))) continue;
            }
            write.reset();
            write.bind(1, id).bind(2, date).bind(3, seq).run();
        }
    }

    Database& local_;
    PgConnection& server_;
    const Clock& clock_;
    const SyncProgress& progress_;
    // Bookmarks, the PC id and the fleet id, kept in the local database.
    FleetSyncState state_;
    SyncReport report_;
    QString origin_;
    // Server transaction ids this sync committed, which the pull skips.
    QStringList ownXids_;
    bool bulkLoads_ = false;
    bool registrationsAgree_ = false;  // this PC's registrations were its agreed copy's
    // Entries "<table>|<key text>" of fact conflicts already reported while pushing.
    QSet<QString> reported_;
};

}  // namespace

FleetSync::FleetSync(QString lcmdataDir, QString conninfo, Clock clock, std::optional<QString> password)
    : dir_(std::move(lcmdataDir)), conninfo_(std::move(conninfo)), clock_(std::move(clock)), password_(std::move(password)) {}

// The schema is required before the local database is opened, so a missing or newer schema changes
// nothing here. The write lock is held for the whole sync.
SyncReport FleetSync::run(const SyncProgress& progress) {
    // The server first: when it cannot be reached nothing local is touched.
    const auto server = PgConnection::connect(conninfo_, 10, password_);
    const FleetServerSchema::Info info = FleetServerSchema::require(*server);
    auto local = Database::open(dir_);
    const auto writer = local->lockForWriting(QStringLiteral("the fleet server sync"));
    Sync sync(*local, *server, clock_, progress);
    return sync.run(info);
}

}  // namespace varnek::db
