// Archives made to harm the database: tables whose schema carries rules, indexes, computed fields or
// options of its own, values of other kinds, and entries that inflate far beyond what they hold.

#include "TransferFixture.h"

#include "admin/ArchiveCheck.h"
#include "admin/ArchiveCompanions.h"
#include "db/ArchiveTableFile.h"
#include "admin/ArchiveTexts.h"
#include "admin/ExportOperation.h"
#include "admin/ImportOperation.h"
#include "admin/MergeOperation.h"

#include <QFileInfo>

#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>
#include <zlib.h>

namespace varnek::admin::testing {
namespace {

using Button = Prompter::Button;
using Outcome = ArchiveResult::Outcome;
using db::Table;

// Opens a table file directly with SQLite and runs one or more statements in order. A failed open
// only returns from this helper, because the ASSERT is inside a void function.
void sqlExec(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Returns an empty array when the file cannot be opened; the caller checks the size.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The schema objects of a table file, as the engine keeps them.
QStringList schemaOf(const QString& path) {
    // Read-only, so comparing schemas cannot alter the file being compared.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // Ordering by name lets two files compare equal whatever order their objects were created in;
    // each object becomes "type|name|tbl_name|sql".
    sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name", -1, &s, nullptr);
    QStringList out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList cells;
        for (int i = 0; i < 4; ++i) cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
        out << cells.join(QLatin1Char('|'));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// A sound export unpacked into parts, put together again with one table rebuilt by a schema trick.
class HostileArchiveTest : public TransferTest {
protected:
    // The unpacked entries of the sound export; each case edits one of them.
    QString parts = work.filePath(QStringLiteral("parts"));
    QString hostile = work.filePath(QStringLiteral("hostile.zip"));
    // A newly created database whose schema is the reference every imported table must match byte
    // for byte.
    QString fresh = work.filePath(QStringLiteral("fresh/lcmdata"));

    void SetUp() override {
        // The fixture setup runs first, so sourceDir and the archive path exist before the export.
        TransferTest::SetUp();
        ScriptedPrompter prompter;
        ASSERT_TRUE(ExportOperation(sourceDir).run(archive, prompter).done());
        QDir().mkpath(parts);
        unpackAll(archive, parts);
        // Opening creates the fresh database's files.
        db::Database::open(fresh);
    }

    QString part(const QString& name) const { return QDir(parts).filePath(name); }

    // `entry`'s table made again by `create` (a CREATE TABLE of the name NEW, and whatever
    // follows) and filled from the sound one by `fill` (reading the old table as OLD); the
    // companions made afresh from the tables, so only the trick can be refused.
    void rebuild(const QString& entry, const QString& table, const QString& create, const QString& fill) {
        // Renames the table to OLD, runs the case's CREATE and any extra statements, copies rows
        // through the fill query, drops OLD and gives NEW the table's name. VACUUM then rewrites
        // the file. For example, the fill "SELECT * FROM OLD" copies every row unchanged under the
        // new schema.
        sqlExec(part(entry), QStringLiteral("ALTER TABLE %1 RENAME TO OLD; %2; INSERT INTO NEW %3; DROP TABLE OLD; "
                                            "ALTER TABLE NEW RENAME TO %1; VACUUM")
                                 .arg(table, create, fill));
        // The index and rules companions describe arrester.DB and the blob companion describes
        // lcdata.DB, so they are read from the rebuilt files.
        const db::ArchiveTableFile arrester(part(QStringLiteral("arrester.DB")), Table::Arrester);
        const db::ArchiveTableFile lcdata(part(QStringLiteral("lcdata.DB")), Table::LCData);
        writeFile(part(kIndexCompanion), ArchiveCompanions::indexCompanion(arrester));
        writeFile(part(kRulesCompanion), ArchiveCompanions::rulesCompanion(arrester));
        writeFile(part(kBlobCompanion), ArchiveCompanions::blobCompanion(lcdata, {}));
        std::vector<std::pair<QString, QString>> entries;
        // Every entry, in archive order, is zipped from its unpacked path, whether or not it was
        // rebuilt.
        for (const ArchiveEntry& e : archiveEntries()) entries.push_back({QString::fromLatin1(e.name), part(QString::fromLatin1(e.name))});
        zipFiles(hostile, entries);
    }
};

TEST_F(HostileArchiveTest, TablesAreTakenAsDataIntoOurOwnSchema) {
    // Tricks whose rows are all sound: the rows come in, the trick does not.
    struct Case {
        const char* name;
        const char* entry;
        const char* table;
        const char* create;
        const char* fill;
    };
    const Case cases[] = {
        {"a rule of its own", "surge2.DB", "SURGE2",
         "CREATE TABLE NEW (Arrester INTEGER, MyDate TEXT, Ampere INTEGER, SeqNr INTEGER CHECK (SeqNr < 10))",
         "SELECT * FROM OLD"},
        {"a unique and an expression index", "TotalLeakage.DB", "TOTALLEAKAGE",
         "CREATE TABLE NEW (Arrester INTEGER, MyDate TEXT, Temp INTEGER, TotCurrent REAL, Note TEXT); "
         "CREATE UNIQUE INDEX one_per_sensor ON NEW (Arrester); CREATE INDEX scaled ON NEW (abs(Temp) * 9223372036854775807)",
         "SELECT * FROM OLD"},
        {"no row numbers", "surge2.DB", "SURGE2",
         "CREATE TABLE NEW (Arrester INTEGER, MyDate TEXT, Ampere INTEGER, SeqNr INTEGER, "
         "PRIMARY KEY (Arrester, MyDate, SeqNr)) WITHOUT ROWID",
         "SELECT * FROM OLD"},
        {"fields of another declared kind", "lcdata.DB", "LCDATA",
         "CREATE TABLE NEW (Arrester ANY, MyDate DATETIME, Temp, Voltage NUMERIC, ResCurrent DOUBLE, StdCond FLOAT, "
         "Recommended NUMERIC, Note VARCHAR(20), Measurements)",
         "SELECT * FROM OLD"},
        {"a main table with rules and a key of its own", "arrester.DB", "ARRESTER",
         "CREATE TABLE NEW (ID INTEGER NOT NULL CHECK (ID > 10000000), STATION TEXT UNIQUE, POS TEXT, PHASE TEXT, "
         "STAPOSPHA TEXT, TYPE TEXT, MODE INTEGER, FREQUENCY INTEGER, SYSVOLTAGE REAL, RATVOLTAGE REAL, "
         "OPVOLTAGE REAL, A_ID TEXT, UPDATED TEXT, MODEMNO TEXT, PRIMARY KEY (ID, STATION))",
         "SELECT * FROM OLD"},
    };
    // The source rows are read once; every case's import must yield exactly these rows.
    std::map<Table, QStringList> sourceRows;
    {
        auto src = source();
        for (Table t : archivedTables()) sourceRows[t] = rows(*src, t);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the sound parts, so no earlier rebuild carries over.
        QDir(parts).removeRecursively();
        QDir().mkpath(parts);
        unpackAll(archive, parts);
        rebuild(QString::fromLatin1(c.entry), QString::fromLatin1(c.table), QString::fromLatin1(c.create),
                QString::fromLatin1(c.fill));

        // &c - cases is the case's index, so every import goes to its own new database:
        // imported-0, imported-1 and so on.
        const QString local = work.filePath(QStringLiteral("imported-%1/lcmdata").arg(&c - cases));
        db::Database::open(local);
        ScriptedPrompter importing({Button::Ok});
        const ArchiveResult imported = ImportOperation(local, fixedClock()).run(hostile, importing);
        ASSERT_TRUE(imported.done()) << imported.message.toStdString();
        // Byte for byte the schema a new database gets, with the archive's rows.
        for (const db::TableInfo& t : db::allTables())
            EXPECT_EQ(schemaOf(QDir(local).filePath(QString::fromLatin1(t.fileName))),
                      schemaOf(QDir(fresh).filePath(QString::fromLatin1(t.fileName))))
                << t.fileName;
        {
            auto db = db::Database::open(local);
            for (Table t : archivedTables()) EXPECT_EQ(rows(*db, t), sourceRows.at(t)) << db::tableInfo(t).fileName;
            // What the archive's rules would have refused is stored as usual afterwards.
            addSurge(*db, 10200001, at(9, 1), 100, 11);
            addTotal(*db, 10200001, at(9, 1), 0.5);
            addReading(*db, 10200001, at(9, 1), 1.0, waveform(7));
        }
        // And the imported database exports and merges again.
        ScriptedPrompter exporting;
        // Named by case index, so no case exports over another's archive.
        const QString again = work.filePath(QStringLiteral("again-%1.zip").arg(&c - cases));
        EXPECT_TRUE(ExportOperation(local).run(again, exporting).done()) << askedTexts(exporting).join(QLatin1Char(';')).toStdString();

        ScriptedPrompter merging({Button::Ok});
        // targetDir is shared by all cases, so later merges meet the rows earlier ones added.
        MergeOperation merge(targetDir);
        const ArchiveResult merged = merge.run(hostile, merging);
        ASSERT_TRUE(merged.done()) << merged.message.toStdString();
        for (const db::TableInfo& t : db::allTables())
            EXPECT_EQ(schemaOf(QDir(targetDir).filePath(QString::fromLatin1(t.fileName))),
                      schemaOf(QDir(fresh).filePath(QString::fromLatin1(t.fileName))))
                << t.fileName;
    }
}

TEST_F(HostileArchiveTest, TablesThatAreNotOurDataAreRefused) {
    struct Case {
        const char* name;
        const char* entry;
        const char* table;
        const char* create;
        const char* fill;
        const char* reason;
    };
    // Each reason is traced from its fill query. Temp + 0.5 on a first row with Temp 19 gives
    // '19.5'. ID * 1000 turns 10200001 into 10200001000. UNION ALL repeats the two sensors, so row
    // 3 is the first repeat of row 1's ID.
    const Case cases[] = {
        {"a stored computed field", "lcdata.DB", "LCDATA",
         "CREATE TABLE NEW (Arrester INTEGER, MyDate TEXT, Temp INTEGER, Voltage INTEGER, ResCurrent REAL, StdCond REAL, "
         "Recommended REAL, Note TEXT, Measurements BLOB, Twice INTEGER GENERATED ALWAYS AS (Temp * 2) STORED)",
         "SELECT * FROM OLD", "lcdata.DB has the fields Arrester,MyDate,Temp,Voltage,ResCurrent,StdCond,Recommended,Note,Measurements,Twice"},
        {"one of our fields computed", "surge2.DB", "SURGE2",
         "CREATE TABLE NEW (Arrester INTEGER, MyDate TEXT, Ampere INTEGER, SeqNr INTEGER AS (Ampere + 1))",
         "SELECT Arrester, MyDate, Ampere FROM OLD", "surge2.DB computes its field SeqNr instead of storing it"},
        {"text in a number field", "surge2last.DB", "SURGE2LAST",
         "CREATE TABLE NEW (Arrester INTEGER, MyDate TEXT, SeqNr TEXT)",
         "SELECT Arrester, MyDate, 'seven' FROM OLD", "surge2last.DB row 1: SeqNr 'seven': a text, not a whole number"},
        {"a real number in a whole-number field", "TotalLeakage.DB", "TOTALLEAKAGE",
         "CREATE TABLE NEW (Arrester INTEGER, MyDate TEXT, Temp REAL, TotCurrent REAL, Note TEXT)",
         "SELECT Arrester, MyDate, Temp + 0.5, TotCurrent, Note FROM OLD",
         "TotalLeakage.DB row 1: Temp '19.5': a real number, not a whole number"},
        {"a number beyond 32 bits", "lcdata.DB", "LCDATA",
         "CREATE TABLE NEW (Arrester INTEGER, MyDate TEXT, Temp INTEGER, Voltage INTEGER, ResCurrent REAL, StdCond REAL, "
         "Recommended REAL, Note TEXT, Measurements BLOB)",
         "SELECT Arrester, MyDate, 9223372036854775807, Voltage, ResCurrent, StdCond, Recommended, Note, Measurements FROM OLD",
         "lcdata.DB row 1: Temp '9223372036854775807': out of range"},
        {"an amplitude that is no class", "surge2.DB", "SURGE2",
         "CREATE TABLE NEW (Arrester INTEGER, MyDate TEXT, Ampere INTEGER, SeqNr INTEGER)",
         "SELECT Arrester, MyDate, 7, SeqNr FROM OLD", "surge2.DB row 1: Ampere '7': not an amplitude class"},
        {"a date that is none", "surge2.DB", "SURGE2",
         "CREATE TABLE NEW (Arrester INTEGER, MyDate TEXT, Ampere INTEGER, SeqNr INTEGER)",
         "SELECT Arrester, '2025-02-30 10:00:00', Ampere, SeqNr FROM OLD",
         "surge2.DB row 1: MyDate '2025-02-30 10:00:00': not a date and time"},
        {"a serial number of ten digits", "arrester.DB", "ARRESTER",
         "CREATE TABLE NEW (ID INTEGER PRIMARY KEY, STATION TEXT, POS TEXT, PHASE TEXT, STAPOSPHA TEXT, TYPE TEXT, "
         "MODE INTEGER, FREQUENCY INTEGER, SYSVOLTAGE REAL, RATVOLTAGE REAL, OPVOLTAGE REAL, A_ID TEXT, UPDATED TEXT, MODEMNO TEXT)",
         "SELECT ID * 1000, STATION, POS, PHASE, STAPOSPHA, TYPE, MODE, FREQUENCY, SYSVOLTAGE, RATVOLTAGE, OPVOLTAGE, A_ID, "
         "UPDATED, MODEMNO FROM OLD",
         "arrester.DB row 1: ID '10200001000': not a sensor serial number"},
        {"the same sensor twice", "arrester.DB", "ARRESTER",
         "CREATE TABLE NEW (ID INTEGER, STATION TEXT, POS TEXT, PHASE TEXT, STAPOSPHA TEXT, TYPE TEXT, "
         "MODE INTEGER, FREQUENCY INTEGER, SYSVOLTAGE REAL, RATVOLTAGE REAL, OPVOLTAGE REAL, A_ID TEXT, UPDATED TEXT, MODEMNO TEXT)",
         "SELECT * FROM OLD UNION ALL SELECT * FROM OLD", "arrester.DB row 3: ID 10200001 is there more than once"},
        {"a waveform of another length", "lcdata.DB", "LCDATA",
         "CREATE TABLE NEW (Arrester INTEGER, MyDate TEXT, Temp INTEGER, Voltage INTEGER, ResCurrent REAL, StdCond REAL, "
         "Recommended REAL, Note TEXT, Measurements BLOB)",
         "SELECT Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note, zeroblob(12) FROM OLD",
         "lcdata.DB row 1: Measurements 12 bytes: not 400 bytes of waveform"},
        {"a note too long", "TotalLeakage.DB", "TOTALLEAKAGE",
         "CREATE TABLE NEW (Arrester INTEGER, MyDate TEXT, Temp INTEGER, TotCurrent REAL, Note TEXT)",
         "SELECT Arrester, MyDate, Temp, TotCurrent, 'a note of more than twenty characters' FROM OLD",
         "TotalLeakage.DB row 1: Note 'a note of more than twenty characters': longer than 20 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(parts).removeRecursively();
        QDir().mkpath(parts);
        unpackAll(archive, parts);
        rebuild(QString::fromLatin1(c.entry), QString::fromLatin1(c.table), QString::fromLatin1(c.create),
                QString::fromLatin1(c.fill));
        // Hashes are taken after the rebuild, which touches only the parts folder, so any change
        // to the target would come from the import or the merge.
        const auto before = fileHashes(targetDir);

        ScriptedPrompter importing({Button::Ok});
        const ArchiveResult imported = ImportOperation(targetDir, fixedClock()).run(hostile, importing);
        EXPECT_EQ(imported.outcome, Outcome::Refused);
        // The message starts with the import's general text and a newline, then gives the reason.
        EXPECT_TRUE(imported.message.startsWith(texts::kImportErroneous + QLatin1Char('\n'))) << imported.message.toStdString();
        EXPECT_TRUE(imported.message.contains(QString::fromLatin1(c.reason))) << imported.message.toStdString();
        EXPECT_EQ(fileHashes(targetDir), before);

        // The same archive must be refused by merge too, and leave the target unchanged.
        ScriptedPrompter merging({Button::Ok});
        const ArchiveResult merged = MergeOperation(targetDir).run(hostile, merging);
        EXPECT_EQ(merged.outcome, Outcome::Refused);
        EXPECT_TRUE(merged.message.startsWith(texts::kMergeErroneous + QLatin1Char('\n'))) << merged.message.toStdString();
        EXPECT_TRUE(merged.message.contains(QString::fromLatin1(c.reason))) << merged.message.toStdString();
        EXPECT_EQ(fileHashes(targetDir), before);
    }
}

// A zip file written by hand, so an entry can declare what it likes.
struct ZipEntry {
    QString name;
    // Stored entries keep their bytes as they are; deflated ones hold headerless deflate data.
    QByteArray data;  // as stored: raw deflate when `deflated`
    bool deflated = false;
    // The declared size can differ from what the data really inflates to; the lying case relies on
    // this.
    std::uint64_t size = 0;  // the inflated size declared
    // CRC-32 over the inflated bytes, as declared in the headers.
    std::uint32_t crc = 0;
};

// Method 0: the bytes stored unchanged, with their real size and CRC.
ZipEntry stored(const QString& name, const QByteArray& bytes) {
    return {name, bytes, false, std::uint64_t(bytes.size()),
            std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())))};
}

// `head` followed by `zeroMiB` MiB of zeros as raw deflate: each MiB of zeros is one independent
// block of about a kilobyte, so a gibibyte costs a megabyte and no time to make.
ZipEntry deflatedWithZeros(const QString& name, const QByteArray& head, int zeroMiB) {
    // Compresses one buffer as headerless deflate (window bits -15) at level 9. deflateBound plus
    // 64 bytes lets one deflate call take all the input. A full flush ends on a byte boundary
    // without the final-block bit, so separately made pieces can be joined.
    const auto flushed = [](const QByteArray& in, int flush) {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        QByteArray out(int(deflateBound(&z, uLong(in.size()))) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        out.resize(int(z.total_out));
        deflateEnd(&z);
        return out;
    };
    const QByteArray mib(1 << 20, '\0');
    // One MiB is compressed once and then appended zeroMiB times, so a gibibyte costs 1024 copies
    // of one small block.
    const QByteArray zeroBlock = flushed(mib, Z_FULL_FLUSH);
    // An empty head adds no bytes, so the entry is only zeros.
    ZipEntry e{name, head.isEmpty() ? QByteArray() : flushed(head, Z_FULL_FLUSH), true, 0, 0};
    e.data.reserve(e.data.size() + zeroBlock.size() * zeroMiB + 2);
    for (int i = 0; i < zeroMiB; ++i) e.data += zeroBlock;
    e.data += QByteArray("\x03\x00", 2);  // an empty last block
    // For 1024 MiB after the table this declares 2^30 plus the table's size, the size the second
    // case expects in its message.
    e.size = std::uint64_t(head.size()) + (std::uint64_t(zeroMiB) << 20);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head.constData()), uInt(head.size()));
    const uLong mibCrc = crc32(0, reinterpret_cast<const Bytef*>(mib.constData()), uInt(mib.size()));
    // crc32_combine extends the CRC by each MiB of zeros from that MiB's own CRC, without ever
    // building the gibibyte.
    for (int i = 0; i < zeroMiB; ++i) crc = crc32_combine(crc, mibCrc, 1 << 20);
    e.crc = std::uint32_t(crc);
    return e;
}

// Builds a zip archive in memory: for each entry a local header, its name, any extra field and its
// data; then the central directory and the end record. Offsets are 32-bit, which holds for
// archives under 2 MiB.
void writeZip(const QString& path, const std::vector<ZipEntry>& entries) {
    QByteArray out, directory;
    // Appends the low `bytes` bytes of v in little-endian order.
    const auto le = [](QByteArray& b, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xFF);
    };
    for (const ZipEntry& e : entries) {
        const std::uint32_t offset = std::uint32_t(out.size());
        const QByteArray name = e.name.toUtf8();
        // 1 GiB plus a table stays below 0xFFFFFFFF, so the entries written here use the 32-bit
        // size fields.
        const bool large = e.size >= 0xFFFFFFFFu;
        QByteArray extra;
        if (large) {
            // A ZIP64 extra field: header id 1, 16 bytes of data, then the inflated and stored
            // sizes, 8 bytes each.
            le(extra, 1, 2), le(extra, 16, 2), le(extra, e.size, 8), le(extra, std::uint64_t(e.data.size()), 8);
        }
        // Local header: signature, version needed (45 with ZIP64, else 20), flags 0, method (8
        // deflate, 0 stored), time and date 0.
        le(out, 0x04034b50, 4), le(out, large ? 45 : 20, 2), le(out, 0, 2), le(out, e.deflated ? 8 : 0, 2), le(out, 0, 4);
        // CRC, stored size and inflated size; 0xFFFFFFFF tells readers to take the sizes from the
        // ZIP64 field.
        le(out, e.crc, 4), le(out, large ? 0xFFFFFFFFu : std::uint32_t(e.data.size()), 4),
            le(out, large ? 0xFFFFFFFFu : std::uint32_t(e.size), 4);
        le(out, std::uint64_t(name.size()), 2), le(out, std::uint64_t(extra.size()), 2);
        out += name + extra + e.data;
        // Central record: signature, version made by, version needed, flags, then method, time and
        // date, and CRC on the next line.
        le(directory, 0x02014b50, 4), le(directory, 45, 2), le(directory, large ? 45 : 20, 2), le(directory, 0, 2);
        le(directory, e.deflated ? 8 : 0, 2), le(directory, 0, 4), le(directory, e.crc, 4);
        le(directory, large ? 0xFFFFFFFFu : std::uint32_t(e.data.size()), 4),
            le(directory, large ? 0xFFFFFFFFu : std::uint32_t(e.size), 4);
        // Name and extra lengths, then zero comment length, disk number and attributes, then the
        // local header's offset.
        le(directory, std::uint64_t(name.size()), 2), le(directory, std::uint64_t(extra.size()), 2), le(directory, 0, 2);
        le(directory, 0, 2), le(directory, 0, 2), le(directory, 0, 4), le(directory, offset, 4);
        directory += name + extra;
    }
    const std::uint32_t directoryAt = std::uint32_t(out.size());
    out += directory;
    // End record: signature, disk numbers 0, entry counts on this disk and in all, directory size
    // and offset, and no comment.
    le(out, 0x06054b50, 4), le(out, 0, 2), le(out, 0, 2), le(out, entries.size(), 2), le(out, entries.size(), 2);
    le(out, std::uint64_t(directory.size()), 4), le(out, directoryAt, 4), le(out, 0, 2);
    writeFile(path, out);
}

// While it lives, no file of this process grows beyond `bytes`: a write past it fails instead.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the test
    // process; only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the saved limits and the default signal action, so later tests can write freely.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit saved_{};
};

TEST_F(HostileArchiveTest, InflatingEntriesStopBeforeTheyFillTheDisk) {
    const QByteArray table = readAll(part(QStringLiteral("lcdata.DB")));
    ASSERT_GT(table.size(), 0);
    struct Case {
        const char* name;
        ZipEntry entry;
        QString reason;
    };
    // Inflates to the table followed by a gibibyte of zeros, while its size and CRC declare the
    // table alone.
    ZipEntry lying = deflatedWithZeros(QStringLiteral("lcdata.DB"), table, 1024);
    lying.size = std::uint64_t(table.size());
    lying.crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(table.constData()), uInt(table.size())));
    const Case cases[] = {
        {"a gibibyte of zeros", deflatedWithZeros(QStringLiteral("lcdata.DB"), {}, 1024),
         QStringLiteral("lcdata.DB cannot be unpacked: entry is not a table file.")},
        {"a table followed by a gibibyte of zeros", deflatedWithZeros(QStringLiteral("lcdata.DB"), table, 1024),
         QStringLiteral("lcdata.DB cannot be unpacked: entry of %1 bytes holds a table file of %2 bytes.")
             .arg((std::uint64_t(1) << 30) + std::uint64_t(table.size()))
             .arg(table.size())},
        {"a gibibyte declared as the table's size", lying,
         QStringLiteral("lcdata.DB cannot be unpacked: entry inflates beyond the %1 bytes the archive declares for it.")
             .arg(table.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZipEntry> entries;
        // Every entry is stored as it was except the one the case replaces.
        for (const ArchiveEntry& e : archiveEntries()) {
            const QString name = QString::fromLatin1(e.name);
            entries.push_back(name == c.entry.name ? c.entry : stored(name, readAll(part(name))));
        }
        writeZip(hostile, entries);
        // 1024 small blocks plus the stored tables stay under 2 MiB, as the deflate helper's
        // comment promises.
        EXPECT_LT(QFileInfo(hostile).size(), 2 << 20);
        const auto before = fileHashes(targetDir);

        ArchiveResult imported, merged;
        {
            // A few megabytes may be written, never the gibibyte.
            FileSizeLimit limit(8 << 20);
            ScriptedPrompter importing({Button::Ok});
            imported = ImportOperation(targetDir, fixedClock()).run(hostile, importing);
            ScriptedPrompter merging({Button::Ok});
            merged = MergeOperation(targetDir).run(hostile, merging);
        }
        // Both operations are checked after the limit is lifted, so the checks themselves are
        // never blocked by it.
        EXPECT_EQ(imported.outcome, Outcome::Refused);
        EXPECT_EQ(imported.message, texts::withReason(texts::kImportErroneous, c.reason));
        EXPECT_EQ(merged.outcome, Outcome::Refused);
        EXPECT_EQ(merged.message, texts::withReason(texts::kMergeErroneous, c.reason));
        EXPECT_EQ(fileHashes(targetDir), before);
    }
}

TEST_F(HostileArchiveTest, UnpackKeepsAMarginOfFreeSpace) {
    const QString into = work.filePath(QStringLiteral("into"));
    QDir().mkpath(into);
    // Too little from the start: nothing is written.
    const QString refused = ArchiveCheck::unpack(archive, into, ArchiveCheck::Depth::EveryPage, {},
                                                 [](const QString&) { return std::int64_t(40) << 20; });
    EXPECT_TRUE(refused.startsWith(QStringLiteral("The archive's tables need "))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("has 40.0 MB free"))) << refused.toStdString();
    EXPECT_TRUE(QDir(into).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // The disk fills up while the unpack runs (someone else writes): it stops and clears up.
    int asked = 0;
    // The first query reports 1 TiB, which passes the check before writing; every later one
    // reports 1 MiB, so the unpack stops midway.
    const QString stopped = ArchiveCheck::unpack(archive, into, ArchiveCheck::Depth::EveryPage, {}, [&](const QString& dir) {
        EXPECT_EQ(dir, into);
        return ++asked == 1 ? std::int64_t(1) << 40 : std::int64_t(1) << 20;
    });
    // lcdata.DB is the first entry in archive order, so the first check made during the unpack
    // fails on it.
    EXPECT_EQ(stopped, QStringLiteral("lcdata.DB cannot be unpacked: the disk of %1 has only 1.0 MB free.").arg(into));
    // Whatever was written before stopping has been removed.
    EXPECT_TRUE(QDir(into).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // With room enough it passes.
    EXPECT_EQ(ArchiveCheck::unpack(archive, into, ArchiveCheck::Depth::EveryPage, {}), QString());
}

}  // namespace
}  // namespace varnek::admin::testing
