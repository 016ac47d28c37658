/*
 * Keeps a data directory's sync bookmarks and agreed copies in a separate SQLite file attached to
 * the caller's connection, so they commit in the same transactions as the data they describe. The
 * constructor attaches the file and creates its tables; the destructor detaches it. A push
 * bookmark stores a row's rowid together with its key text, so pushedRowStands can notice when
 * that rowid now holds another row. agreeOnAll brings the agreed copies in line with the live
 * tables, and lastSync reads one value through a connection of its own.
 */
#include "db/FleetSyncState.h"

#include "db/Database.h"
#include "db/FleetServerTables.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace varnek::db {

namespace {

// Turns the comma-separated key columns into one SQL expression joining them with '|', e.g.
// "Arrester,MyDate" becomes Arrester || '|' || MyDate, the form setPushed stores.
QString keyColumns(Table table) { return QString::fromLatin1(fleetTable(table).key).replace(QLatin1Char(','), QStringLiteral(" || '|' || ")); }

}  // namespace

FleetSyncState::FleetSyncState(const Database& db) : db_(db) {
    // The path is bound as a parameter, so a directory name containing quotes needs no escaping.
    Statement attach = db_.prepare(QStringLiteral("ATTACH DATABASE ?1 AS fleetsync"));
    attach.bind(1, QDir(db_.directory()).filePath(fileName()));
    attach.run();
    db_.exec(QStringLiteral("PRAGMA fleetsync.journal_mode=DELETE"));
    db_.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS fleetsync.STATE (KEY TEXT PRIMARY KEY, VALUE TEXT); "
        "CREATE TABLE IF NOT EXISTS fleetsync.AGREED_ARRESTER (%1); "
        "CREATE TABLE IF NOT EXISTS fleetsync.AGREED_SURGE2LAST (%2, PRIMARY KEY (Arrester))")
                 .arg(QString::fromLatin1(tableInfo(Table::Arrester).columns),
                      QString::fromLatin1(tableInfo(Table::Surge2Last).columns)));
}

FleetSyncState::~FleetSyncState() {
    try {
        // SQLite refuses DETACH inside an open transaction, so the file then stays attached;
        // errors are swallowed because a destructor must not throw.
        if (!db_.inTransaction()) db_.exec(QStringLiteral("DETACH DATABASE fleetsync"));
    } catch (...) {
    }
}

QString FleetSyncState::value(const QString& key) const {
    Statement s = db_.prepare(QStringLiteral("SELECT VALUE FROM fleetsync.STATE WHERE KEY = ?1"));
    s.bind(1, key);
    // A missing key gives a null QString, which pushedRow reads as 0.
    return s.step() ? s.text(0) : QString();
}

void FleetSyncState::setValue(const QString& key, const QString& value) const {
    Statement s = db_.prepare(QStringLiteral("INSERT OR REPLACE INTO fleetsync.STATE (KEY, VALUE) VALUES (?1, ?2)"));
    s.bind(1, key).bind(2, value).run();
}

void FleetSyncState::reset() const {
    db_.exec(QStringLiteral("DELETE FROM fleetsync.STATE WHERE KEY <> 'last_sync'; DELETE FROM fleetsync.AGREED_ARRESTER; "
                            "DELETE FROM fleetsync.AGREED_SURGE2LAST"));
}

std::int64_t FleetSyncState::pushedRow(Table table) const {
    return value(QStringLiteral("push.%1.row").arg(QString::fromLatin1(tableInfo(table).sqlName))).toLongLong();
}

void FleetSyncState::setPushed(Table table, std::int64_t row, const QString& key) const {
    const QString name = QString::fromLatin1(tableInfo(table).sqlName);
    // Row and key are written in one transaction so the two never disagree.
    Transaction both(db_);
    setValue(QStringLiteral("push.%1.row").arg(name), QString::number(row));
    setValue(QStringLiteral("push.%1.key").arg(name), key);
    both.commit();
}

QString FleetSyncState::rowKey(Table table, std::int64_t row) const {
    const TableInfo& info = tableInfo(table);
    Statement s = db_.prepare(QStringLiteral("SELECT %1 FROM %2.%3 WHERE rowid = ?1")
                                  .arg(keyColumns(table), QString::fromLatin1(info.schemaName), QString::fromLatin1(info.sqlName)));
    s.bind(1, row);
    return s.step() ? s.text(0) : QString();
}

bool FleetSyncState::pushedRowStands(Table table) const {
    const std::int64_t row = pushedRow(table);
    // Row 0 means nothing was pushed yet, so there is nothing that could have been replaced.
    if (row == 0) return true;
    const QString name = QString::fromLatin1(tableInfo(table).sqlName);
    // A removed row yields an empty key, which differs from any stored one.
    return rowKey(table, row) == value(QStringLiteral("push.%1.key").arg(name));
}

void FleetSyncState::agreeOnAll(bool registrations) const {
    // Only what differs is written: a sync with nothing new writes next to nothing.
    if (registrations) {
        QStringList same;
        for (const QString& f : fieldNames(Table::Arrester)) same << QStringLiteral("a.%1 IS g.%1").arg(f);
        // Agreed records with no identical local row are deleted (IS makes nulls compare equal),
        // then local records missing there are inserted; a changed record is thus replaced and a
        // locally deleted one dropped.
        db_.exec(QStringLiteral(
                     "DELETE FROM fleetsync.AGREED_ARRESTER WHERE ID IN (SELECT g.ID FROM fleetsync.AGREED_ARRESTER g "
                     "  WHERE NOT EXISTS (SELECT 1 FROM main.ARRESTER a WHERE a.ID = g.ID AND %1)); "
                     "INSERT INTO fleetsync.AGREED_ARRESTER SELECT a.* FROM main.ARRESTER a "
                     "  WHERE NOT EXISTS (SELECT 1 FROM fleetsync.AGREED_ARRESTER g WHERE g.ID = a.ID)")
                     .arg(same.join(QStringLiteral(" AND "))));
    }
    // The primary key on Arrester lets INSERT OR REPLACE overwrite a sensor's bookmark only when
    // its MyDate or SeqNr changed.
    db_.exec(QStringLiteral(
                 "DELETE FROM fleetsync.AGREED_SURGE2LAST WHERE Arrester NOT IN (SELECT Arrester FROM surge2last.SURGE2LAST); "
                 "INSERT OR REPLACE INTO fleetsync.AGREED_SURGE2LAST SELECT l.* FROM surge2last.SURGE2LAST l "
                 "  WHERE NOT EXISTS (SELECT 1 FROM fleetsync.AGREED_SURGE2LAST g WHERE g.Arrester = l.Arrester "
                 "    AND g.MyDate IS l.MyDate AND g.SeqNr IS l.SeqNr) ORDER BY l.MyDate, l.SeqNr"));
}

QString FleetSyncState::lastSync(const QString& lcmdataDir) {
    const QString path = QDir(lcmdataDir).filePath(fileName());
    if (!QFileInfo::exists(path)) return {};
    sqlite3* db = nullptr;
    QString out;
    // A separate read-only connection reads the file directly, so no Database or writer lock is
    // needed; the busy timeout waits up to two seconds for a writer.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        try {
            Statement s(db, QStringLiteral("SELECT VALUE FROM STATE WHERE KEY = 'last_sync'"));
            if (s.step()) out = s.text(0);
        } catch (...) {
        }
    }
    // Closed whether the open succeeded or not, since a failed open can still leave a handle.
    sqlite3_close_v2(db);
    return out;
}

}  // namespace varnek::db
