/*
 * Checks that opening a database directory refuses table files another program wrote. Each case
 * writes such a file with a plain sqlite3 connection and calls Database::open. It then expects a
 * DbError that begins with the file's path and contains the reason, while the file's SHA-256 hash
 * stays the same and no journal appears beside it. A second test shows that a missing, zero-length
 * or table-less file is made into the program's table instead, and is accepted when opened again.
 */
#include "db/Database.h"
#include "db/DbError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace varnek::db;

namespace {

void sqlExec(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates the file when it is missing. A failed ASSERT returns from this helper
    // only, not from the test.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

QByteArray hashOf(const QString& path) {
    QFile f(path);
    // An unreadable file hashes to an empty array. Comparing hashes before and after covers every
    // byte of the file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A table file that some other program wrote where one of ours belongs.
TEST(ForeignTableFile, IsRefusedByNameAndNeverWrittenInto) {
    struct Case {
        const char* name;
        const char* file;
        const char* sql;
        const char* reason;
    };
    const Case cases[] = {
        {"only another program's table", "LCData.DB", "CREATE TABLE ACCOUNTS (id INTEGER, owner TEXT); INSERT INTO ACCOUNTS VALUES (1, 'x')",
         "it holds table ACCOUNTS and no table LCDATA"},
        {"the main file of another program", "arrester.DB", "CREATE TABLE CUSTOMERS (id INTEGER)",
         "it holds table CUSTOMERS and no table ARRESTER"},
        {"our table beside another one", "surge2.DB",
         "CREATE TABLE SURGE2 (Arrester INTEGER, MyDate TEXT, Ampere INTEGER, SeqNr INTEGER); CREATE TABLE NOTES (t TEXT)",
         "it holds table NOTES besides table SURGE2"},
        {"our table with a trigger", "surge2last.DB",
         "CREATE TABLE SURGE2LAST (Arrester INTEGER, MyDate TEXT, SeqNr INTEGER);"
         "CREATE TRIGGER wipe AFTER INSERT ON SURGE2LAST BEGIN DELETE FROM SURGE2LAST; END",
         "it holds trigger wipe besides table SURGE2LAST"},
        {"other fields", "TotalLeakage.DB", "CREATE TABLE TOTALLEAKAGE (Arrester INTEGER, MyDate TEXT, Amount REAL)",
         "its table TOTALLEAKAGE has the fields Arrester,MyDate,Amount instead of Arrester,MyDate,Temp,TotCurrent,Note"},
        {"a hidden computed field", "surge2last.DB",
         "CREATE TABLE SURGE2LAST (Arrester INTEGER, MyDate TEXT, SeqNr INTEGER, Big INTEGER AS (SeqNr * 2) VIRTUAL)",
         "has the fields Arrester,MyDate,SeqNr,Big"},
        {"the same fields with a rule of its own", "LCDataTemp.DB",
         "CREATE TABLE LCDATATEMP (Arrester INTEGER CHECK (Arrester < 0), MyDate TEXT, Temp INTEGER, Voltage INTEGER, "
         "ResCurrent REAL, StdCond REAL, Recommended REAL, Measurements BLOB, TempID INTEGER)",
         "its table LCDATATEMP is not defined as this program defines it"},
        {"an index of its own", "surge2Temp.DB",
         "CREATE TABLE SURGE2TEMP (Arrester INTEGER, MyDate TEXT, Ampere INTEGER, SeqNr INTEGER, SeqNrInternal INTEGER, "
         "ReceiveNo INTEGER); CREATE UNIQUE INDEX one ON SURGE2TEMP (ReceiveNo)",
         "it holds index one besides table SURGE2TEMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case, so files from one case never meet the next.
        QTemporaryDir dir;
        const QString lcmdata = dir.filePath(QStringLiteral("lcmdata"));
        ASSERT_TRUE(QDir().mkpath(lcmdata));
        const QString foreign = QDir(lcmdata).filePath(QString::fromLatin1(c.file));
        sqlExec(foreign, c.sql);
        const QByteArray before = hashOf(foreign);

        try {
            Database::open(lcmdata);
            ADD_FAILURE() << "the foreign file was opened";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().startsWith(foreign + QStringLiteral(" is not a table file of this program: ")))
                << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(c.reason))) << e.text().toStdString();
        }
        // The file is unchanged and no rollback journal was left, so the refusal came before any
        // write.
        EXPECT_EQ(hashOf(foreign), before);
        EXPECT_FALSE(QFileInfo::exists(foreign + QStringLiteral("-journal")));
    }
}

// A missing file, an empty one and a table file with nothing in it yet are all made ours.
TEST(ForeignTableFile, MissingOrEmptyFilesAreStillCreated) {
    QTemporaryDir dir;
    const QString lcmdata = dir.filePath(QStringLiteral("lcmdata"));
    ASSERT_TRUE(QDir().mkpath(lcmdata));
    // A zero-length LCData.DB, and a surge2.DB whose only table was dropped, which leaves a valid
    // file with an empty schema.
    QFile empty(QDir(lcmdata).filePath(QStringLiteral("LCData.DB")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    sqlExec(QDir(lcmdata).filePath(QStringLiteral("surge2.DB")), "CREATE TABLE gone (x); DROP TABLE gone");

    const auto db = Database::open(lcmdata);
    EXPECT_EQ(db->count(Table::LCData), 0);
    EXPECT_EQ(db->count(Table::Surge2), 0);
    // Values are given by position, in surge2's field order.
    db->exec(QStringLiteral("INSERT INTO SURGE2 VALUES (10500001, '2025-01-02 03:04:05', 100, 7)"));
    // Closes the files so the next open reads what this one made.
    db.get()->closeFiles();
    // And what it made is taken as its own the next time.
    EXPECT_EQ(Database::open(lcmdata)->count(Table::Surge2), 1);
}

}  // namespace
