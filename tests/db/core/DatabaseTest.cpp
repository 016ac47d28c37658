/*
 * Tests the database layer over a directory of table files: creating each file with its fields in
 * order, joining tables of different files in one statement, how key, check and serial-number
 * rules come back as DbError, dates stored as sortable text, blobs kept byte for byte, and
 * transactions and connections that span files. Each DatabaseTest opens a fresh database in an
 * "lcmdata" subdirectory of a temporary directory. Raw sqlite3 connections work beside it, to read
 * a file or to build an older one apart from the code under test.
 */
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/SerialNumber.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace varnek::db;

namespace {

// The station defaults to "AB" while staPosPha stays fixed, so a record built with another station
// differs only in that field. The duplicate test uses this to show which record survived.
ArresterRecord sampleArrester(std::int64_t id, const QString& station = QStringLiteral("AB")) {
    ArresterRecord r;
    r.id = id;
    r.station = station;
    r.pos = QStringLiteral("T1");
    r.phase = QStringLiteral("R");
    r.staPosPha = QStringLiteral("AB__T1__R__");
    r.type = QStringLiteral("VX-24");
    r.mode = 3;
    r.frequency = 50;
    r.sysVoltage = 132;
    r.ratVoltage = 120;
    r.updated = QDateTime(QDate(2026, 3, 1), QTime(12, 30, 5));
    return r;
}

// Column names of a table file, read with a connection of its own.
QStringList columnsInFile(const QString& file, const char* table) {
    // Opened read-only without the create flag, so a missing file is never made here; the open is
    // expected to succeed.
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    QStringList names;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = QByteArray("PRAGMA table_info(") + table + ")";
    sqlite3_prepare_v2(raw, sql.constData(), -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return names;
}

// The members are built in declaration order: the temporary directory exists before open runs, and
// the database is destroyed before the directory is removed. The "lcmdata" subdirectory does not
// exist beforehand, and the first test expects open to have made it with every file inside.
class DatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<Database> db = Database::open(dir.filePath(QStringLiteral("lcmdata")));
};

TEST_F(DatabaseTest, CreatesEveryTableFileWithItsFieldsInOrder) {
    // Field order matters: each list is checked against the file on disk and against the program's
    // own field list.
    const std::pair<const char*, QStringList> expected[] = {
        {"arrester.DB", {"ID", "STATION", "POS", "PHASE", "STAPOSPHA", "TYPE", "MODE", "FREQUENCY",
                         "SYSVOLTAGE", "RATVOLTAGE", "OPVOLTAGE", "A_ID", "UPDATED", "MODEMNO"}},
        {"LCData.DB", {"Arrester", "MyDate", "Temp", "Voltage", "ResCurrent", "StdCond", "Recommended",
                       "Note", "Measurements"}},
        {"LCDataTemp.DB", {"Arrester", "MyDate", "Temp", "Voltage", "ResCurrent", "StdCond",
                           "Recommended", "Measurements", "TempID"}},
        {"TotalLeakage.DB", {"Arrester", "MyDate", "Temp", "TotCurrent", "Note"}},
        {"TotalLeakageTemp.DB", {"Arrester", "MyDate", "Temp", "Voltage", "TotCurrent", "TempID"}},
        {"surge2.DB", {"Arrester", "MyDate", "Ampere", "SeqNr"}},
        {"surge2Temp.DB", {"Arrester", "MyDate", "Ampere", "SeqNr", "SeqNrInternal", "ReceiveNo"}},
        {"surge2last.DB", {"Arrester", "MyDate", "SeqNr"}},
    };
    for (const auto& [file, fields] : expected) {
        const QString path = dir.filePath(QStringLiteral("lcmdata/") + QString::fromLatin1(file));
        ASSERT_TRUE(QFileInfo::exists(path)) << file;
        const TableInfo* info = nullptr;
        // A linear search of the program's table list by file name; a null result means the
        // program does not know the file.
        for (const TableInfo& t : allTables())
            if (QString::fromLatin1(t.fileName) == QString::fromLatin1(file)) info = &t;
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(columnsInFile(path, info->sqlName), fields) << file;
        EXPECT_EQ(fieldNames(info->table), fields) << file;
    }
    // The eight tables and the record of which maker data evaluated each reading.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("lcmdata"))).entryList(QDir::Files).size(), 9);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("lcmdata/LCDataSource.DB"))));
}

TEST_F(DatabaseTest, SqlNamesEveryTableInOneStatement) {
    ArresterTable(*db).insert(sampleArrester(10500001));
    // SURGE2 and ARRESTER live in different files, yet a single statement joins them by table
    // name; the serial is given as text ('10500001') and still matches the stored number.
    db->exec(QStringLiteral(
        "INSERT INTO SURGE2 (Arrester, MyDate, Ampere, SeqNr) VALUES (10500001, '2026-03-02 10:00:00', 100, 7)"));
    Statement s = db->prepare(QStringLiteral(
        "SELECT ARRESTER.STAPOSPHA, SURGE2.Ampere FROM ARRESTER, SURGE2 "
        "WHERE SURGE2.ARRESTER = '10500001' AND ARRESTER.ID = SURGE2.Arrester"));
    ASSERT_TRUE(s.step());
    // Columns are looked up by name regardless of case, so "staposPHA" and "AMPERE" both resolve.
    EXPECT_EQ(s.text(QStringLiteral("staposPHA")), QStringLiteral("AB__T1__R__"));
    EXPECT_EQ(s.integer(QStringLiteral("AMPERE")), 100);
}

TEST_F(DatabaseTest, DuplicateSerialNumberIsAKeyViolation) {
    ArresterTable table(*db);
    table.insert(sampleArrester(10500001));
    try {
        // Same ID, another station: the store refuses it as a key violation.
        table.insert(sampleArrester(10500001, QStringLiteral("Other")));
        FAIL() << "duplicate stored";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Key violation."));
        EXPECT_TRUE(e.isKeyViolation());
    }
    // Still "AB", not "Other", so the refused insert changed nothing.
    EXPECT_EQ(table.findById(10500001)->station, QStringLiteral("AB"));
}

// The engine's code tells a taken key, not the words of a message: another constraint is none,
// nor is a message that only reads the same.
TEST_F(DatabaseTest, OnlyTheEnginesKeyCodeIsAKeyViolation) {
    try {
        // ID -1 breaks a rule other than the key, and its error must not be taken for a key
        // violation.
        db->exec(QStringLiteral("INSERT INTO ARRESTER (ID, STATION) VALUES (-1, 'Old')"));
        FAIL() << "a negative serial stored";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.isKeyViolation()) << e.text().toStdString();
    }
    // An error made only from the key-violation message is not one, so the flag comes from the
    // engine's code and not from the text.
    EXPECT_FALSE(DbError(DbError::keyViolationText()).isKeyViolation());
}

// A sensor serial number has eight decimal digits: a store with any other is refused with the
// rule's message, also in a table written before the rule, whose records stay readable.
TEST_F(DatabaseTest, SerialNumbersOfOtherThanEightDigitsAreRefused) {
    ArresterTable table(*db);
    // ID 5 is stored directly through SQL. The connection is then closed and reopened to show that
    // such a row does not stop the opening and is still readable.
    db->exec(QStringLiteral("INSERT INTO ARRESTER (ID, STATION) VALUES (5, 'Old')"));
    db.reset();
    db = Database::open(dir.filePath(QStringLiteral("lcmdata")));
    ArresterTable reopened(*db);
    ASSERT_TRUE(reopened.findById(5));
    EXPECT_EQ(reopened.findById(5)->station, QStringLiteral("Old"));

    // The edges: 9999999 (seven digits) and 100000000 (nine) are refused, 10000000 and 99999999
    // are accepted, and a negative eight-digit number is refused.
    const std::pair<std::int64_t, bool> cases[] = {
        {5, false},        {123, false},       {1234567, false}, {9999999, false}, {100000000, false},
        {-10200001, false}, {10000000, true},  {99999999, true},  {10200001, true},
    };
    for (const auto& [id, valid] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(isSerialNumber(id), valid);
        // The free function and the store must agree; a refused insert throws the rule's own text.
        try {
            reopened.insert(sampleArrester(id));
            EXPECT_TRUE(valid);
        } catch (const DbError& e) {
            EXPECT_FALSE(valid);
            EXPECT_EQ(e.text(), serialNumberRuleText());
        }
    }
    // The old record keeps its number until it is stored again: then it needs a valid one.
    EXPECT_THROW(reopened.update(5, sampleArrester(5)), DbError);
    EXPECT_EQ(reopened.findById(5)->station, QStringLiteral("Old"));
    // Updating with a new valid ID moves the record: 5 is gone and 10200005 is found.
    reopened.update(5, sampleArrester(10200005));
    EXPECT_FALSE(reopened.findById(5));
    EXPECT_TRUE(reopened.findById(10200005));
}

TEST_F(DatabaseTest, RecordsRoundTripWithDatesAsSortableText) {
    ArresterTable table(*db);
    ArresterRecord r = sampleArrester(10510001);
    r.opVoltage = 98.5;
    r.aId = QStringLiteral("A-77");
    table.insert(r);
    const auto back = table.findById(10510001);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->updated, r.updated);
    EXPECT_EQ(back->opVoltage, 98.5);
    EXPECT_EQ(back->aId, QStringLiteral("A-77"));
    Statement raw = db->prepare(QStringLiteral("SELECT UPDATED FROM ARRESTER"));
    ASSERT_TRUE(raw.step());
    // The stored form is zero-padded "yyyy-MM-dd HH:mm:ss", so ordering the text orders the times.
    EXPECT_EQ(raw.text(0), QStringLiteral("2026-03-01 12:30:05"));
}

TEST_F(DatabaseTest, OutsideTextNeverChangesTheQuery) {
    ArresterTable table(*db);
    // A quote, a double quote, a semicolon and a comment marker. Insert and lookup must treat all
    // of it as plain data.
    const QString hostile = QStringLiteral("O'Brien\"; DROP TABLE ARRESTER; --");
    table.insert(sampleArrester(10500001, hostile));
    table.insert(sampleArrester(10500002));
    const auto found = table.findByStationPosPhase(hostile, QStringLiteral("T1"), QStringLiteral("R"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, 10500001);
    // Both rows remain and the lookup found the first record, so nothing in the station text ran
    // as a statement.
    EXPECT_EQ(table.all().size(), 2u);
}

// A row waits in LCDATATEMP, in its own file, and the transaction touches three files.
TEST_F(DatabaseTest, FailedTransactionAcrossFilesChangesNothing) {
    db->exec(QStringLiteral(
        "INSERT INTO LCDATATEMP (Arrester, MyDate, TempID) VALUES (5, '2026-01-01 00:00:00', 1)"));
    try {
        Transaction t(*db);
        db->exec(QStringLiteral(
            "INSERT INTO LCDATA (Arrester, MyDate, Note) SELECT Arrester, MyDate, 'n' FROM LCDATATEMP"));
        db->exec(QStringLiteral("DELETE FROM LCDATATEMP"));
        // A note over 20 characters is refused by the table's check, after both changes.
        db->exec(QStringLiteral(
            "INSERT INTO TOTALLEAKAGE (Arrester, Note) VALUES (5, '123456789012345678901')"));
        // Never reached: the check throws first. Leaving the scope without a commit must undo both
        // earlier changes in the other two files.
        t.commit();
        FAIL() << "check not enforced";
    } catch (const DbError&) {
    }
    // Counts as before the transaction: nothing moved to LCDATA, and the temporary row is still
    // there.
    EXPECT_EQ(db->count(Table::LCData), 0);
    EXPECT_EQ(db->count(Table::LCDataTemp), 1);
    EXPECT_EQ(db->count(Table::TotalLeakage), 0);
}

TEST_F(DatabaseTest, CommittedChangesAreSeenByANewConnection) {
    {
        Transaction t(*db);
        ArresterTable(*db).insert(sampleArrester(10500042));
        // Two files are changed in one transaction before the commit.
        db->exec(QStringLiteral("INSERT INTO SURGE2LAST (Arrester, MyDate, SeqNr) VALUES (10500042, '2026-01-01 00:00:00', 3)"));
        t.commit();
    }
    auto other = Database::open(db->directory());
    EXPECT_TRUE(ArresterTable(*other).findById(10500042));
    EXPECT_EQ(other->count(Table::Surge2Last), 1);
    // Emptying through the second connection is seen by the first, so changes flow both ways.
    other->emptyTable(Table::Surge2Last);
    EXPECT_EQ(db->count(Table::Surge2Last), 0);
}

TEST_F(DatabaseTest, BlobsKeepEveryByte) {
    QByteArray blob(400, '\0');
    // i*7 modulo 256 takes all 256 byte values in the first 256 positions, because 7 is odd. With
    // 400 bytes every value, zero included, is stored at least once.
    for (int i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 7);
    Statement ins = db->prepare(QStringLiteral(
        "INSERT INTO LCDATA (Arrester, MyDate, Measurements) VALUES (?1, ?2, ?3)"));
    ins.bind(1, std::int64_t{9}).bind(2, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))).bind(3, blob);
    ins.run();
    Statement sel = db->prepare(QStringLiteral("SELECT * FROM LCDATA"));
    ASSERT_TRUE(sel.step());
    EXPECT_EQ(sel.blob(8), blob);  // by position, in the table's field order
    // The field name is matched regardless of case, and the date comes back as it was bound.
    EXPECT_EQ(sel.dateTime(QStringLiteral("mydate")), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
}

TEST(DbText, ReadsTheStoredFormAsTheGeneralParserDoes) {
    // Valid times, impossible dates (2023-02-29, month 13, hour 24, minute 60), the year range
    // edges, wrong separators, missing padding, a trailing space, a letter, and the empty text.
    // Each must read exactly as Qt's parser reads it with the stored format, both value and
    // validity.
    const char* const texts[] = {
        "2026-03-01 12:30:05", "2024-02-29 00:00:00", "2023-02-29 10:00:00", "2026-13-01 10:00:00",
        "2026-03-01 24:00:00", "2026-03-01 12:60:00", "0000-01-01 00:00:00", "9999-12-31 23:59:59",
        "2026/03/01 12:30:05", "2026-03-01T12:30:05", "2026-03-01 12:30:5",  "2026-03-01 12:30:05 ",
        "2026-0a-01 12:30:05", "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QString t = QString::fromLatin1(text);
        EXPECT_EQ(fromDbText(t), QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        EXPECT_EQ(fromDbText(t).isValid(), QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    }
}

// Opening a file of an earlier version replaces its (Arrester, MyDate) indexes by ones that hold
// every field a history reads, and keeps its rows.
TEST(DatabaseMigration, OlderFilesGetTheHistoryIndexesAndKeepTheirRows) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("LCData.DB"));
    // Builds an LCData.DB in the earlier layout with a plain connection: the table, its index
    // LCDATA_AD on (Arrester, MyDate), and one row.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE LCDATA (Arrester INTEGER, MyDate TEXT, Temp INTEGER, Voltage INTEGER, "
                           "ResCurrent REAL, StdCond REAL, Recommended REAL, "
                           "Note TEXT CHECK (Note IS NULL OR length(Note) <= 20), Measurements BLOB);"
                           "CREATE INDEX LCDATA_AD ON LCDATA (Arrester, MyDate);"
                           "INSERT INTO LCDATA VALUES (7, '2026-01-02 03:04:05', 20, 130, 1.5, 2.5, 50, 'old', x'00');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    auto db = Database::open(dir.path());
    QStringList indexes;
    // The file's schema is reached under the name lcdata. After opening, LCDATA_HISTORY must be
    // its only index, so LCDATA_AD is gone.
    Statement list = db->prepare(QStringLiteral("SELECT name FROM lcdata.sqlite_schema WHERE type = 'index' ORDER BY name"));
    while (list.step()) indexes << list.text(0);
    EXPECT_EQ(indexes, QStringList{QStringLiteral("LCDATA_HISTORY")});

    const QString history = QStringLiteral(
        "SELECT Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note FROM LCDATA "
        "WHERE Arrester = ?1 AND MyDate > ?2 ORDER BY MyDate");
    // Column 3 of each plan row is its detail text. "COVERING INDEX" means every selected field is
    // read from the index, and no "TEMP B-TREE" means ORDER BY MyDate needs no separate sort.
    Statement plan = db->prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + history);
    plan.bind(1, 7).bind(2, QString());
    QString detail;
    while (plan.step()) detail += plan.text(3) + QLatin1Char('\n');
    EXPECT_TRUE(detail.contains(QStringLiteral("COVERING INDEX LCDATA_HISTORY"))) << detail.toStdString();
    EXPECT_FALSE(detail.contains(QStringLiteral("TEMP B-TREE"))) << detail.toStdString();

    Statement rows = db->prepare(history);
    rows.bind(1, 7).bind(2, QString());
    ASSERT_TRUE(rows.step());
    // Note, at position 7, still holds "old", so the row survived the index change.
    EXPECT_EQ(rows.text(7), QStringLiteral("old"));
}

}  // namespace
