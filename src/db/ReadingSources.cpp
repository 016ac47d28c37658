/*
 * Keeps an attached SQLite file that records which maker data version a sensor's readings came
 * from. attach must run first: it attaches the file, refuses one holding any object our own CREATE
 * statements would not make, and creates the tables. record stores a version's fingerprint and
 * per-type digests once and returns its number. setSaved and setTemporary link a saved or
 * temporary reading of a sensor to that number or drop the link, and versions, typeDigests,
 * ofSensor and sensorVersions read these back. copyFile makes a compacted copy of such a file.
 */
#include "db/ReadingSources.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <set>
#include <tuple>

namespace varnek::db {

namespace {

// {s} = schema.
const char* const kCreate[] = {
    "CREATE TABLE IF NOT EXISTS {s}.MAKERDATA (Version INTEGER PRIMARY KEY, Fingerprint TEXT NOT NULL UNIQUE, "
    "FirstUsed TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS {s}.MAKERDATATYPE (Version INTEGER NOT NULL, Type TEXT NOT NULL, "
    "Digest TEXT NOT NULL, Vals TEXT NOT NULL, PRIMARY KEY (Version, Type))",
    "CREATE TABLE IF NOT EXISTS {s}.LCDATASOURCE (Arrester INTEGER NOT NULL, MyDate TEXT NOT NULL, "
    "Version INTEGER NOT NULL, PRIMARY KEY (Arrester, MyDate)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS {s}.LCDATATEMPSOURCE (Arrester INTEGER NOT NULL, TempID INTEGER NOT NULL, "
    "Version INTEGER NOT NULL, PRIMARY KEY (Arrester, TempID))",
};

// Runs one or several statements; the message comes from sqlite3_exec's text when there is one,
// else from the connection.
void exec(sqlite3* db, const QString& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(err);
        throw DbError(text);
    }
}

// Every statement uses IF NOT EXISTS, so calling this on a file that already has the tables
// changes nothing.
void create(sqlite3* db, const QString& schema) {
    for (const char* sql : kCreate) exec(db, QString::fromLatin1(sql).replace(QStringLiteral("{s}"), schema));
}

using Object = std::tuple<QString, QString, QString>;  // type, name, sql

std::set<Object> objectsOf(sqlite3* db, const QString& schema) {
    std::set<Object> objects;
    // ifnull gives an empty text for automatic indexes, whose sql is NULL, so they compare equal
    // to ours.
    Statement s(db, QStringLiteral("SELECT type, name, ifnull(sql, '') FROM \"%1\".sqlite_schema").arg(schema));
    while (s.step()) objects.insert({s.text(0), s.text(1), s.text(2)});
    return objects;
}

// What the engine stores for our tables, made once in memory so the comparison is with its own text.
const std::set<Object>& ownObjects() {
    // Built once in a process; if the lambda throws, the static is left unset and the next call
    // tries again.
    static const std::set<Object> own = [] {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            throw DbError(QStringLiteral("The engine cannot open a database in memory"));
        }
        try {
            create(db, QStringLiteral("main"));
            auto made = objectsOf(db, QStringLiteral("main"));
            sqlite3_close(db);
            return made;
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
    }();
    return own;
}

}  // namespace

// An empty new file passes the check because it has no objects; a file holding, say, a table FOO
// is refused with "table FOO" in the message, before journal mode or tables are touched.
void ReadingSources::attach(sqlite3* db, const QString& directory) {
    const QString schema = QString::fromLatin1(kSchema);
    const QString path = QDir(directory).absoluteFilePath(QString::fromLatin1(kFileName));
    Statement attach(db, QStringLiteral("ATTACH DATABASE ?1 AS ") + schema);
    attach.bind(1, path);
    attach.run();
    for (const Object& o : objectsOf(db, schema))
        if (!ownObjects().contains(o))
            throw DbError(QStringLiteral("%1 is not a table file of this program: it holds %2 %3.")
                              .arg(path, std::get<0>(o), std::get<1>(o)));
    exec(db, QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema));
    create(db, schema);
}

void ReadingSources::copyFile(const QString& from, const QString& to) {
    // A missing source is not an error: nothing is written.
    if (!QFileInfo::exists(from)) return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(from.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw DbError(text);
    }
    try {
        // Waits up to 5000 ms for a lock held by another connection instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        // VACUUM INTO writes a compacted copy of the whole database to the bound path.
        Statement vacuum(db, QStringLiteral("VACUUM INTO ?1"));
        vacuum.bind(1, to);
        vacuum.run();
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

QString ReadingSources::Version::name() const {
    // Only the first ten characters of FirstUsed are shown.
    return QStringLiteral("%1 (first used %2)").arg(MakerDataVersion::shortName(fingerprint), firstUsed.left(10));
}

// A fingerprint that is known already returns its number without writing. Otherwise the new number
// is the row id, which the Version INTEGER PRIMARY KEY column takes. INSERT OR IGNORE keeps the
// first row when version.types names a type twice.
std::int64_t ReadingSources::record(const MakerDataVersion& version, const QDateTime& now) const {
    if (const auto known = find(version.fingerprint)) return *known;
    Transaction transaction(db_);
    Statement insert = db_.prepare(QStringLiteral("INSERT INTO lcsource.MAKERDATA (Fingerprint, FirstUsed) VALUES (?1, ?2)"));
    insert.bind(1, QString::fromLatin1(version.fingerprint)).bind(2, toDbText(now));
    insert.run();
    const std::int64_t id = sqlite3_last_insert_rowid(db_.handle());
    Statement type = db_.prepare(QStringLiteral(
        "INSERT OR IGNORE INTO lcsource.MAKERDATATYPE (Version, Type, Digest, Vals) VALUES (?1, ?2, ?3, ?4)"));
    for (const MakerTypeRow& row : version.types) {
        type.reset();
        type.bind(1, id).bind(2, row.type).bind(3, QString::fromLatin1(row.digest)).bind(4, QString::fromUtf8(row.values));
        type.run();
    }
    transaction.commit();
    return id;
}

std::optional<std::int64_t> ReadingSources::find(const QByteArray& fingerprint) const {
    Statement s = db_.prepare(QStringLiteral("SELECT Version FROM lcsource.MAKERDATA WHERE Fingerprint = ?1"));
    s.bind(1, QString::fromLatin1(fingerprint));
    if (!s.step()) return std::nullopt;
    return s.integer(0);
}

std::map<std::int64_t, ReadingSources::Version> ReadingSources::versions() const {
    std::map<std::int64_t, Version> out;
    Statement s = db_.prepare(QStringLiteral("SELECT Version, Fingerprint, FirstUsed FROM lcsource.MAKERDATA"));
    while (s.step()) out[s.integer(0)] = {s.integer(0), s.text(1).toLatin1(), s.text(2)};
    return out;
}

QHash<QString, QByteArray> ReadingSources::typeDigests(std::int64_t version) const {
    QHash<QString, QByteArray> out;
    Statement s = db_.prepare(QStringLiteral("SELECT Type, Digest FROM lcsource.MAKERDATATYPE WHERE Version = ?1"));
    s.bind(1, version);
    while (s.step()) out.insert(s.text(0), s.text(1).toLatin1());
    return out;
}

// Without a version the link for this sensor and TempID is deleted; with one it replaces any link
// that has the same (Arrester, TempID) key.
void ReadingSources::setTemporary(std::int64_t serial, int tempId, std::optional<std::int64_t> version) const {
    Statement s = db_.prepare(version ? QStringLiteral("INSERT OR REPLACE INTO lcsource.LCDATATEMPSOURCE (Arrester, TempID, Version) "
                                                       "VALUES (?1, ?2, ?3)")
                                      : QStringLiteral("DELETE FROM lcsource.LCDATATEMPSOURCE WHERE Arrester = ?1 AND TempID = ?2"));
    s.bind(1, serial).bind(2, tempId);
    if (version) s.bind(3, *version);
    s.run();
}

// The same as setTemporary, keyed by (Arrester, MyDate).
void ReadingSources::setSaved(std::int64_t serial, const QString& myDate, std::optional<std::int64_t> version) const {
    Statement s = db_.prepare(version ? QStringLiteral("INSERT OR REPLACE INTO lcsource.LCDATASOURCE (Arrester, MyDate, Version) "
                                                       "VALUES (?1, ?2, ?3)")
                                      : QStringLiteral("DELETE FROM lcsource.LCDATASOURCE WHERE Arrester = ?1 AND MyDate = ?2"));
    s.bind(1, serial).bind(2, myDate);
    if (version) s.bind(3, *version);
    s.run();
}

// Maps each MyDate of this sensor's saved readings to its version number.
QHash<QString, std::int64_t> ReadingSources::ofSensor(std::int64_t serial) const {
    QHash<QString, std::int64_t> out;
    Statement s = db_.prepare(QStringLiteral("SELECT MyDate, Version FROM lcsource.LCDATASOURCE WHERE Arrester = ?1"));
    s.bind(1, serial);
    while (s.step()) out.insert(s.text(0), s.integer(1));
    return out;
}

void ReadingSources::sensorVersions(bool shownOnly, const std::function<void(const SensorVersion&)>& each) const {
    // UPDATED hides nothing when empty: the empty text sorts before every time stamp.
    Statement s = db_.prepare(QStringLiteral(
        "SELECT a.ID, a.TYPE, s.Version FROM ARRESTER a JOIN lcsource.LCDATASOURCE s ON s.Arrester = a.ID "
        "WHERE ?1 = 0 OR s.MyDate > COALESCE(a.UPDATED, '') GROUP BY a.ID, s.Version"));
    // With 1 only readings dated after the sensor's UPDATED count. GROUP BY gives one call per
    // sensor and version, so a sensor with readings from two versions is passed twice.
    s.bind(1, shownOnly ? 1 : 0);
    while (s.step()) each({s.integer(0), s.text(1), s.integer(2)});
}

// A type absent from either side counts as changed: recorded {A} against current {A, B} gives true
// for B.
bool typeChanged(const QHash<QString, QByteArray>& recorded, const QHash<QString, QByteArray>& current, const QString& type) {
    const auto was = recorded.constFind(type);
    const auto is = current.constFind(type);
    if (was == recorded.constEnd() || is == current.constEnd()) return true;
    return *was != *is;
}

}  // namespace varnek::db
