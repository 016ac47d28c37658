/*
 * Creates the per-table database files and judges whether an attached file is one of them. create
 * runs CREATE TABLE IF NOT EXISTS and the table's index SQL, with the "{s}" placeholder replaced
 * by the schema name. foreignProblem compares the file's schema objects with a reference set,
 * built once by creating each table in an in-memory database, so both sides are the engine's own
 * stored SQL. settleJournal opens a file that has a journal beside it and reads from it, so that
 * the engine deals with the journal.
 */
#include "db/TableFile.h"

#include "db/DbError.h"
#include "db/Statement.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <map>
#include <vector>

namespace varnek::db::TableFile {

namespace {

struct SchemaObject {
    QString type;
    QString name;
    QString sql;
};

void exec(sqlite3* db, const QString& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message comes from the error text when one was given, or else from the connection.
        const QString text = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(err);
        throw DbError(text);
    }
}

// The objects of one schema, without those the engine keeps for itself ("sqlite_..."), which
// it may add on its own.
std::vector<SchemaObject> objectsOf(sqlite3* db, const QString& schema) {
    std::vector<SchemaObject> objects;
    // Descending type puts each table ahead of its indexes (view, trigger, table, index), which
    // ownObjects relies on when its first entry is taken as the table.
    Statement s(db, QStringLiteral("SELECT type, name, sql FROM \"%1\".sqlite_schema ORDER BY type DESC, name").arg(schema));
    while (s.step()) {
        const QString name = s.text(1);
        if (name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive)) continue;
        objects.push_back({s.text(0), name, s.text(2)});
    }
    return objects;
}

// The objects the engine stores for our definition of each table, made once in memory, so the
// comparison is with the engine's own text and not with a guess of it.
const std::vector<SchemaObject>& ownObjects(Table table) {
    // The map is built on the first call; if building throws, the next call tries again, as C++
    // does for a static initializer that fails.
    static const std::map<Table, std::vector<SchemaObject>> all = [] {
        std::map<Table, std::vector<SchemaObject>> made;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            throw DbError(QStringLiteral("The engine cannot open a database in memory"));
        }
        try {
            for (const TableInfo& t : allTables()) {
                // The DROP also removes the table's indexes, and the DROP after reading repeats
                // this, so the schema holds only this table's objects.
                exec(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QString::fromLatin1(t.sqlName)));
                create(db, QStringLiteral("main"), t.table);
                const QString former = QString::fromLatin1(t.formerIndexes);
                // Indexes of earlier definitions are created too, so a file still carrying them is
                // not called foreign.
                if (!former.isEmpty()) exec(db, QString(former).replace(QStringLiteral("{s}"), QStringLiteral("main")));
                made[t.table] = objectsOf(db, QStringLiteral("main"));
                exec(db, QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(t.sqlName)));
            }
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
        sqlite3_close(db);
        return made;
    }();
    return all.at(table);
}

QStringList fieldsOf(sqlite3* db, const QString& schema, const QString& table) {
    QStringList fields;
    // table_xinfo also lists hidden columns, so they take part in the field comparison.
    Statement info(db, QStringLiteral("SELECT name FROM pragma_table_xinfo(?1, ?2)"));
    info.bind(1, table).bind(2, schema);
    while (info.step()) fields << info.text(0);
    return fields;
}

}  // namespace

void create(sqlite3* db, const QString& schema, Table table) {
    const TableInfo& t = tableInfo(table);
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (%3)")
                 .arg(schema, QString::fromLatin1(t.sqlName), QString::fromLatin1(t.columns)));
    const QString indexes = QString::fromLatin1(t.indexes);
    if (!indexes.isEmpty()) exec(db, QString(indexes).replace(QStringLiteral("{s}"), schema));
}

QString foreignProblem(sqlite3* db, const QString& schema, Table table) {
    const std::vector<SchemaObject> found = objectsOf(db, schema);
    // A file with no objects of its own is new or empty and counts as ours.
    if (found.empty()) return {};
    const std::vector<SchemaObject>& own = ownObjects(table);
    const QString sqlName = QString::fromLatin1(tableInfo(table).sqlName);

    const SchemaObject* ourTable = nullptr;
    for (const SchemaObject& o : found)
        if (o.type == QStringLiteral("table") && o.name.compare(sqlName, Qt::CaseInsensitive) == 0) ourTable = &o;
    for (const SchemaObject& o : found) {
        if (&o == ourTable) continue;
        bool known = false;
        // An object is known only when its type, name and SQL text all equal one of the reference
        // objects.
        for (const SchemaObject& mine : own) known = known || (mine.type == o.type && mine.name == o.name && mine.sql == o.sql);
        if (known) continue;
        if (!ourTable) return QStringLiteral("it holds %1 %2 and no table %3").arg(o.type, o.name, sqlName);
        return QStringLiteral("it holds %1 %2 besides table %3").arg(o.type, o.name, sqlName);
    }
    if (!ourTable) return QStringLiteral("it holds no table %1").arg(sqlName);
    // The same table text means ours, even when some of our indexes are missing.
    if (ourTable->sql == own.front().sql) return {};
    const QStringList fields = fieldsOf(db, schema, ourTable->name);
    const QStringList expected = fieldNames(table);
    // Fields are compared in order: A,B against A,B,C differ, and so do B,A against A,B.
    if (fields.join(QLatin1Char(',')).compare(expected.join(QLatin1Char(',')), Qt::CaseInsensitive) != 0)
        return QStringLiteral("its table %1 has the fields %2 instead of %3")
            .arg(sqlName, fields.join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
    // Same fields, but constraints, types or other wording differ from our definition.
    return QStringLiteral("its table %1 is not defined as this program defines it (%2)").arg(sqlName, ourTable->sql);
}

void settleJournal(const QString& path) {
    // Nothing is done unless both the file and its "-journal" file exist.
    if (!QFileInfo::exists(path) || !QFileInfo::exists(path + QStringLiteral("-journal"))) return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    // Closed even when opening failed, since a failed open can still hand back a handle.
    sqlite3_close(db);
}

}  // namespace varnek::db::TableFile
