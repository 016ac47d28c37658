// varnek-paradox-fixture OUTDIR: writes the Paradox tables of an earlier installation, as the tests
// need them, with pxlib's writing functions; the blob files (.MB), which pxlib writes only
// through its blob-file functions that Debian's build cannot open again, are written here byte by
// byte from the format's public description.
//
//   OUTDIR/lcmdata/                  an earlier installation: every table, LCData.DB with lcdata.MB
//   OUTDIR/odd-lcmdata/              the same with records an adopt refuses one by one
//   OUTDIR/kinds/kinds.DB, kinds.MB  one field of every kind, three records
//   OUTDIR/broken/<case>/            truncated, mb-missing, mb-short, wrong-kind
//   OUTDIR/archives/*.zip            legacy.zip and one per broken case, and legacy-zip-slip.zip
//   OUTDIR/manufacturerdb/ozrdata.DB         a protected manufacturer table
//   OUTDIR/manufacturerdb-open/ozrdata.DB    the same table unprotected
#include "LegacyData.h"

#include "db/ManufacturerLayout.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTime>
#include <QVariant>

// The library's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

using namespace varnek;

namespace {

// One field of a table as pxlib is told it: its name, pxlib's field kind, and its byte length in
// the record.
struct Column {
    const char* name;
    int type;
    int size;
};

using Row = std::vector<QVariant>;

// Every failure throws. main catches the exception, prints its message and exits with status 1.
void fail(const QString& why) { throw std::runtime_error(why.toStdString()); }

// Encodes text for the tables' code page. The euro sign, Œ and œ get their Windows-1252 bytes, and
// every other character below 0x100 is kept as its own byte. Any other character stops the fixture
// rather than writing a wrong byte; Ø in Øresund, for example, stays one byte.
QByteArray cp1252(const QString& text) {
    QByteArray out;
    for (const QChar c : text) {
        if (c == QChar(0x20AC)) out += char(0x80);
        else if (c == QChar(0x0152)) out += char(0x8C);
        else if (c == QChar(0x0153)) out += char(0x9C);
        else if (c.unicode() < 0x100) out += char(c.unicode());
        else fail(QStringLiteral("no Windows-1252 byte for %1").arg(c));
    }
    return out;
}

void putLe32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char(v >> (8 * i));
}
// Both writers store the low bytes first; putLe16 keeps only the low two bytes of v.
void putLe16(char* p, std::uint32_t v) {
    p[0] = char(v);
    p[1] = char(v >> 8);
}

// The blob file: block 0 its header, then blobs in shared blocks (type 3) of up to 64 entries, or
// in blocks of their own (type 2).
class BlobFile {
public:
    // The header block starts zeroed, and bytes 1 and 2 hold 1, where the blocks appended below
    // keep their block count.
    BlobFile() : bytes_(4096, '\0') { putLe16(bytes_.data() + 1, 1); }

    // The ten bytes a record keeps for `blob`, whose first `leader` bytes it also holds.
    QByteArray place(const QByteArray& blob, int leader, bool ownBlock) {
        // The reference is the leader bytes, then a 32-bit location, a 32-bit length and a 16-bit
        // modification number. A field of c.size bytes therefore passes a leader of c.size - 10.
        QByteArray ref(leader + 10, '\0');
        std::memcpy(ref.data(), blob.constData(), std::size_t(std::min<qsizetype>(leader, blob.size())));
        putLe32(ref.data() + leader + 4, std::uint32_t(blob.size()));
        // Each call numbers its blob one higher, and the same number goes into the blob's block or
        // entry, so the record and the stored blob carry the same number.
        putLe16(ref.data() + leader + 8, ++modification_);
        // A blob that fits in the leader is held by the record alone. Its location stays 0 and
        // nothing is added to the file.
        if (blob.size() <= leader) {
            putLe32(ref.data() + leader, 0);
            return ref;
        }
        // Blobs over 2048 bytes always get blocks of their own, as do blobs the caller asks to
        // place alone. Nine header bytes come before the data: a 3000-byte blob takes (9 + 3000 +
        // 4095) / 4096 = 1 block, and a 4100-byte one takes 2.
        if (ownBlock || blob.size() > 2048) {
            const qsizetype at = bytes_.size();
            const int blocks = int((9 + blob.size() + 4095) / 4096);
            bytes_.append(QByteArray(blocks * 4096, '\0'));
            char* b = bytes_.data() + at;
            b[0] = 2;
            putLe16(b + 1, std::uint32_t(blocks));
            putLe32(b + 3, std::uint32_t(blob.size()));
            putLe16(b + 7, modification_);
            std::memcpy(b + 9, blob.constData(), std::size_t(blob.size()));
            // The location is the block's file offset, a multiple of 4096, with its low byte set
            // to 0xFF.
            putLe32(ref.data() + leader, std::uint32_t(at) | 0xFF);
            return ref;
        }
        // Shared blocks count in 16-byte units. A 600-byte blob needs (600 + 15) / 16 = 38 units.
        const int units = int((blob.size() + 15) / 16);
        // A new shared block is started for the first shared blob, once all 64 entries are used,
        // or when the blob would run past unit 256, which is the end of the 4096-byte block.
        if (shared_ == 0 || entry_ == 64 || freeUnit_ + units > 256) {
            shared_ = bytes_.size();
            bytes_.append(QByteArray(4096, '\0'));
            bytes_[shared_] = 3;
            putLe16(bytes_.data() + shared_ + 1, 1);
            entry_ = 0;
            freeUnit_ = 21;  // after the twelve-byte head and the 64 entries
        }
        // Entry i lies at byte 12 + 5 * i and holds the start unit, the unit count, the
        // modification number, and the bytes used in the last unit, which is 16 when that unit is
        // full. The 64 entries end at byte 332, below unit 21 at byte 336.
        char* e = bytes_.data() + shared_ + 12 + entry_ * 5;
        e[0] = char(freeUnit_);
        e[1] = char(units);
        putLe16(e + 2, modification_);
        e[4] = char(blob.size() % 16 == 0 ? 16 : blob.size() % 16);
        std::memcpy(bytes_.data() + shared_ + freeUnit_ * 16, blob.constData(), std::size_t(blob.size()));
        // A shared block's offset has a zero low byte, so OR-ing in the entry index (at most 63)
        // keeps both in one value.
        putLe32(ref.data() + leader, std::uint32_t(shared_) | std::uint32_t(entry_));
        ++entry_;
        freeUnit_ += units;
        return ref;
    }

    // A file that cannot be written in full stops the fixture.
    void save(const QString& path) const {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes_) != bytes_.size()) fail(QStringLiteral("cannot write %1").arg(path));
    }

private:
    QByteArray bytes_;
    // Offset of the shared block being filled. 0 means none has been started yet, because block 0
    // is always the header.
    qsizetype shared_ = 0;
    int entry_ = 0;
    int freeUnit_ = 0;
    std::uint32_t modification_ = 0;
};

// Turns 'yyyy-MM-dd HH:mm:ss' text into milliseconds: the days after Julian day 1721425 times
// 86400000, plus the time of day. Text that does not parse stops the fixture.
double timestampMs(const QString& text) {
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime t = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !t.isValid()) fail(QStringLiteral("bad date and time %1").arg(text));
    return double(d.toJulianDay() - 1721425) * 86400000.0 + double(t.msecsSinceStartOfDay());
}

// Writes one table through pxlib; `blobs` receives the blob fields' bytes. Blobs go into shared
// blocks, except every `ownEvery`-th one.
void writeTable(const QString& path, const std::vector<Column>& columns, const std::vector<Row>& rows, BlobFile* blobs,
                int keyFields = 0, const char* password = nullptr, int ownEvery = 4) {
    // Starting without the file makes a rerun write the table afresh.
    QFile::remove(path);
    pxdoc_t* doc = PX_new();
    // calloc zeroes the field array. Each name is copied with strdup, so pxlib never points into
    // the caller's strings.
    auto* fields = static_cast<pxfield_t*>(std::calloc(columns.size(), sizeof(pxfield_t)));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        fields[i].px_fname = strdup(columns[i].name);
        fields[i].px_ftype = char(columns[i].type);
        fields[i].px_flen = columns[i].size;
        fields[i].px_fdc = columns[i].type == pxfBCD ? 2 : 0;
    }
    // A table with key fields is created as an indexed one, and numprimkeys then gives how many
    // leading fields form the key; arrester.DB has one.
    if (PX_create_file(doc, fields, int(columns.size()), QFile::encodeName(path).constData(),
                       keyFields ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) < 0)
        fail(QStringLiteral("cannot create %1").arg(path));
    if (keyFields) PX_set_value(doc, "numprimkeys", float(keyFields));
    // Only the manufacturer table is given a password.
    if (password && PX_set_parameter(doc, "password", password) < 0) fail(QStringLiteral("cannot protect %1").arg(path));
    // The record buffer is the sum of the field sizes, laid out in column order. The pointer at
    // advances by each field's size whether the value is null or not, so the later fields keep
    // their offsets.
    int recordSize = 0;
    for (const Column& c : columns) recordSize += c.size;
    int blobCount = 0;
    for (const Row& row : rows) {
        QByteArray record(recordSize, '\0');
        char* at = record.data();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Column& c = columns[i];
            const QVariant& v = row.at(i);
            // A null QVariant leaves the field's bytes zero.
            if (!v.isNull()) {
                switch (c.type) {
                case pxfAlpha: {
                    QByteArray text = cp1252(v.toString());
                    // Text longer than the field is cut to the field's byte length.
                    text.truncate(c.size);
                    PX_put_data_alpha(doc, at, c.size, text.data());
                    break;
                }
                case pxfShort: PX_put_data_short(doc, at, c.size, short(v.toInt())); break;
                case pxfLong:
                case pxfAutoInc: PX_put_data_long(doc, at, c.size, v.toInt()); break;
                case pxfNumber:
                case pxfCurrency: PX_put_data_double(doc, at, c.size, v.toDouble()); break;
                case pxfTimestamp: PX_put_data_double(doc, at, c.size, timestampMs(v.toString())); break;
                case pxfDate:
                    // Dates count their days from the same Julian day as timestampMs.
                    PX_put_data_long(doc, at, c.size, int(QDate::fromString(v.toString(), QStringLiteral("yyyy-MM-dd")).toJulianDay() - 1721425));
                    break;
                case pxfTime:
                    PX_put_data_long(doc, at, c.size, QTime::fromString(v.toString(), QStringLiteral("HH:mm:ss")).msecsSinceStartOfDay());
                    break;
                case pxfLogical: PX_put_data_byte(doc, at, c.size, char(v.toBool() ? 1 : 0)); break;
                case pxfBCD: {
                    // BCD values are passed as their decimal text, such as -12.50 or 7.25.
                    QByteArray digits = v.toString().toLatin1();
                    PX_put_data_bcd(doc, at, 2, digits.data());
                    break;
                }
                case pxfBytes: {
                    QByteArray b = v.toByteArray();
                    // Byte fields are padded with zero bytes or cut to the field size.
                    b.resize(c.size, '\0');
                    PX_put_data_bytes(doc, at, c.size, b.data());
                    break;
                }
                case pxfMemoBLOb:
                case pxfBLOb:
                case pxfGraphic: {
                    // Strings become Windows-1252 bytes, and byte arrays go as they are. Graphic
                    // blobs carry eight zero bytes in front of their data.
                    QByteArray bytes = v.typeId() == QMetaType::QString ? cp1252(v.toString()) : v.toByteArray();
                    if (c.type == pxfGraphic) bytes.prepend(QByteArray(8, '\0'));
                    ++blobCount;
                    // blobCount counts blob values across all rows and fields, so with ownEvery 4
                    // the 4th, 8th and later blobs are asked for blocks of their own. A 20-byte
                    // Measurements field leaves a 10-byte leader, so each 400-byte waveform goes
                    // into the blob file.
                    const QByteArray ref = blobs->place(bytes, c.size - 10, blobCount % ownEvery == 0);
                    std::memcpy(at, ref.constData(), std::size_t(c.size));
                    break;
                }
                default: fail(QStringLiteral("field kind %1 not written").arg(c.type));
                }
            }
            at += c.size;
        }
        // A record pxlib refuses stops the fixture instead of leaving a short table.
        if (PX_put_record(doc, record.data()) < 0) fail(QStringLiteral("cannot write a record of %1").arg(path));
    }
    PX_close(doc);
    PX_delete(doc);
}

// A null pointer becomes a null QVariant, which writeTable leaves as zero bytes.
QVariant text(const char16_t* t) { return t ? QVariant(QString::fromUtf16(t)) : QVariant(); }
// An empty optional likewise becomes a null value and so an empty field.
QVariant number(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

const std::vector<Column> kArrester = {
    {"ID", pxfLong, 4},           {"STATION", pxfAlpha, 30},    {"POS", pxfAlpha, 10},          {"PHASE", pxfAlpha, 5},
    {"STAPOSPHA", pxfAlpha, 11},  {"TYPE", pxfAlpha, 30},       {"MODE", pxfShort, 2},          {"FREQUENCY", pxfShort, 2},
    {"SYSVOLTAGE", pxfNumber, 8}, {"RATVOLTAGE", pxfNumber, 8}, {"OPVOLTAGE", pxfNumber, 8},    {"A_ID", pxfAlpha, 15},
    {"UPDATED", pxfTimestamp, 8}, {"MODEMNO", pxfAlpha, 10},
};
const std::vector<Column> kLCData = {
    {"Arrester", pxfLong, 4},       {"MyDate", pxfTimestamp, 8},     {"Temp", pxfShort, 2},
    {"Voltage", pxfShort, 2},       {"ResCurrent", pxfNumber, 8},    {"StdCond", pxfNumber, 8},
    {"Recommended", pxfNumber, 8},  {"Note", pxfAlpha, 20},          {"Measurements", pxfBLOb, 20},
};
const std::vector<Column> kLCDataTemp = {
    {"Arrester", pxfLong, 4},      {"MyDate", pxfTimestamp, 8},  {"Temp", pxfShort, 2},
    {"Voltage", pxfShort, 2},      {"ResCurrent", pxfNumber, 8}, {"StdCond", pxfNumber, 8},
    {"Recommended", pxfNumber, 8}, {"Measurements", pxfBLOb, 20}, {"TempID", pxfShort, 2},
};
const std::vector<Column> kTotal = {
    {"Arrester", pxfLong, 4}, {"MyDate", pxfTimestamp, 8}, {"Temp", pxfShort, 2}, {"TotCurrent", pxfNumber, 8}, {"Note", pxfAlpha, 20},
};
const std::vector<Column> kTotalTemp = {
    {"Arrester", pxfLong, 4},      {"MyDate", pxfTimestamp, 8}, {"Temp", pxfShort, 2},
    {"Voltage", pxfShort, 2},      {"TotCurrent", pxfNumber, 8}, {"TempID", pxfShort, 2},
};
const std::vector<Column> kSurge = {
    {"Arrester", pxfLong, 4}, {"MyDate", pxfTimestamp, 8}, {"Ampere", pxfShort, 2}, {"SeqNr", pxfShort, 2},
};
const std::vector<Column> kSurgeTemp = {
    {"Arrester", pxfLong, 4},      {"MyDate", pxfTimestamp, 8}, {"Ampere", pxfShort, 2},
    {"SeqNr", pxfShort, 2},        {"SeqNrInternal", pxfShort, 2}, {"ReceiveNo", pxfShort, 2},
};
// The last surges are found by the serial number's text.
const std::vector<Column> kSurgeLast = {{"Arrester", pxfAlpha, 8}, {"MyDate", pxfTimestamp, 8}, {"SeqNr", pxfShort, 2}};

std::vector<Row> resistiveRows(bool odd) {
    std::vector<Row> rows;
    for (const legacy::Resistive& r : legacy::resistive())
        rows.push_back({qlonglong(r.arrester), QString::fromLatin1(r.myDate), r.temp, r.voltage, r.resCurrent, r.stdCond,
                        r.recommended, text(r.note), legacy::waveform(r.wave)});
    if (odd) {
        // A waveform one float short, a reading a second time, a reading without its sensor.
        rows.push_back({qlonglong(10400002), QStringLiteral("2023-01-01 10:00:00"), 20, 220, 1.0, 1.0, 1.0, QVariant(),
                        legacy::waveform(7, 99)});
        // rows.front() is the first legacy reading, so the same reading appears twice.
        rows.push_back(rows.front());
        // The null Arrester leaves zeros in the key field, so this reading has no sensor.
        rows.push_back({QVariant(), QStringLiteral("2023-01-02 10:00:00"), 20, 220, 1.0, 1.0, 1.0, QVariant(), legacy::waveform(8)});
    }
    return rows;
}

// Writes every table of one installation. With odd set, LCData and surge2 get extra records that
// an adopt refuses. The temporary tables are created empty.
void writeInstallation(const QString& dir, bool odd) {
    QDir().mkpath(dir);
    const QDir d(dir);
    std::vector<Row> arrester;
    for (const legacy::Sensor& s : legacy::sensors())
        arrester.push_back({qlonglong(s.id), text(s.station), text(s.pos), text(s.phase), text(s.staPosPha), text(s.type), s.mode,
                            s.frequency, s.sysVoltage, s.ratVoltage, number(s.opVoltage), text(s.aId),
                            QString::fromLatin1(s.updated), QVariant()});
    // Only arrester.DB is given a key, its ID; every other table is written without an index.
    writeTable(d.filePath(QStringLiteral("arrester.DB")), kArrester, arrester, nullptr, 1);

    BlobFile lcdata;
    writeTable(d.filePath(QStringLiteral("LCData.DB")), kLCData, resistiveRows(odd), &lcdata);
    // The blob file in another letter case than its table, as installations have them.
    lcdata.save(d.filePath(QStringLiteral("lcdata.MB")));

    BlobFile temp;
    // The empty table still gets its blob file, which holds just the header block.
    writeTable(d.filePath(QStringLiteral("LCDataTemp.DB")), kLCDataTemp, {}, &temp);
    temp.save(d.filePath(QStringLiteral("LCDataTemp.MB")));

    std::vector<Row> totals;
    for (const legacy::Total& t : legacy::totals())
        totals.push_back({qlonglong(t.arrester), QString::fromLatin1(t.myDate), t.temp, t.totCurrent, text(t.note)});
    writeTable(d.filePath(QStringLiteral("TotalLeakage.DB")), kTotal, totals, nullptr);
    writeTable(d.filePath(QStringLiteral("TotalLeakageTemp.DB")), kTotalTemp, {}, nullptr);

    std::vector<Row> surges;
    for (const legacy::Surge& s : legacy::surges()) surges.push_back({qlonglong(s.arrester), QString::fromLatin1(s.myDate), s.ampere, s.seqNr});
    // A surge of a registered sensor with a sequence number the last-surge table does not name.
    if (odd) surges.push_back({qlonglong(10400002), QStringLiteral("2021-05-05 00:00:00"), 7, 3});
    writeTable(d.filePath(QStringLiteral("surge2.DB")), kSurge, surges, nullptr);
    writeTable(d.filePath(QStringLiteral("surge2Temp.DB")), kSurgeTemp, {}, nullptr);
    std::vector<Row> last;
    for (const legacy::Surge& s : legacy::lastSurges())
        last.push_back({QString::number(s.arrester), QString::fromLatin1(s.myDate), s.seqNr});
    writeTable(d.filePath(QStringLiteral("surge2last.DB")), kSurgeLast, last, nullptr);

    // The index and validity companions of arrester.DB travel with it; nothing here reads them.
    for (const char* name : {"arrester.PX", "arrester.VAL"}) {
        QFile f(d.filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(2048, '\0')) != 2048) fail(QStringLiteral("cannot write %1").arg(name));
    }
}

void writeKinds(const QString& dir) {
    QDir().mkpath(dir);
    const std::vector<Column> columns = {
        {"Alpha", pxfAlpha, 12},     {"Date", pxfDate, 4},        {"Short", pxfShort, 2},   {"Long", pxfLong, 4},
        {"Currency", pxfCurrency, 8}, {"Number", pxfNumber, 8},   {"Logical", pxfLogical, 1}, {"Memo", pxfMemoBLOb, 15},
        {"Blob", pxfBLOb, 15},       {"Graphic", pxfGraphic, 15}, {"Time", pxfTime, 4},     {"Timestamp", pxfTimestamp, 8},
        {"AutoInc", pxfAutoInc, 4},  {"BCD", pxfBCD, 17},         {"Bytes", pxfBytes, 6},
    };
    // At over 2048 bytes, this memo always gets a block of its own.
    const QString longMemo = QStringLiteral("Überspannungsableiter ") + QString(3000, QLatin1Char('x'));
    const std::vector<Row> rows = {
        {QStringLiteral("Grüße €"), QStringLiteral("1999-12-31"), -1234, -2000000000, 12.5, -0.125, true, QStringLiteral("kurz"),
         QByteArray("\x01\x02\x03", 3), QByteArray(600, 'g'), QStringLiteral("00:00:00"), QStringLiteral("2000-02-29 00:00:00"), 1,
         QStringLiteral("-12.50"), QByteArray("\x01\x00\x02", 3)},
        {QStringLiteral("Œuvre"), QStringLiteral("2024-01-31"), 32767, 99999999, 0.0, 1e300, false, longMemo,
         legacy::waveform(9), QByteArray(100, 'h'), QStringLiteral("23:59:59"), QStringLiteral("2024-01-31 14:25:01"), 2,
         QStringLiteral("7.25"), QByteArray("abcdef")},
        Row(columns.size()),
    };
    BlobFile blobs;
    // With ownEvery 2, the six blob values take every path of place. kurz and the three bytes fit
    // their five-byte leaders. The 608-byte graphic, counted third, is shared. The long memo gets
    // its own block by size. The 400-byte waveform is shared. The 108-byte graphic, counted sixth,
    // gets its own block. The third row is all null.
    writeTable(QDir(dir).filePath(QStringLiteral("kinds.DB")), columns, rows, &blobs, 0, nullptr, 2);
    blobs.save(QDir(dir).filePath(QStringLiteral("kinds.MB")));
}

// Only files are copied. An existing target is removed first, because QFile::copy does not
// overwrite.
void copyDir(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QFile::remove(QDir(to).filePath(name));
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name))) fail(QStringLiteral("cannot copy %1").arg(name));
    }
}

void cut(const QString& path, qint64 size) {
    QFile f(path);
    // A file that cannot be cut stops the fixture, so no broken case is left intact by mistake.
    if (!f.resize(size)) fail(QStringLiteral("cannot cut %1").arg(path));
}

// The eight files of an export archive; `rename` gives one entry another name.
void writeArchive(const QString& zipPath, const QString& dir, const QString& from = {}, const QString& to = {}) {
    // The names are matched to the directory's files without regard to case, so lcdata.DB finds
    // LCData.DB. A name with no file is left out of the archive.
    static const char* kEntries[] = {"lcdata.DB", "surge2.DB", "surge2last.DB", "arrester.DB", "TotalLeakage.DB", "lcdata.MB",
                                     "arrester.PX", "arrester.VAL"};
    QFile::remove(zipPath);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) fail(QStringLiteral("cannot create %1").arg(zipPath));
    for (const char* entry : kEntries) {
        const QString name = QString::fromLatin1(entry);
        // Entry names as the old export wrote them; the files as the installation names them.
        QString file;
        for (const QString& f : QDir(dir).entryList(QDir::Files))
            if (f.compare(name, Qt::CaseInsensitive) == 0) file = QDir(dir).filePath(f);
        if (file.isEmpty()) continue;
        zip_source_t* src = zip_source_file(z, QFile::encodeName(file).constData(), 0, -1);
        // Only the entry named by from is stored under the name to; every other entry keeps its
        // own name.
        const QString stored = name == from ? to : name;
        if (!src || zip_file_add(z, stored.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) fail(QStringLiteral("cannot add %1").arg(name));
    }
    if (zip_close(z) < 0) fail(QStringLiteral("cannot write %1").arg(zipPath));
}

// Writes ozrdata.DB with the standard column names. The first column is 30 bytes of text, the rest
// are 8-byte numbers. Two rows are filled with 1 + 0.01 * i + r, so column 3 of row 1 gets 2.03.
void writeManufacturer(const QString& dir, const char* password) {
    QDir().mkpath(dir);
    const QStringList names = db::ManufacturerLayout::standardColumns();
    std::vector<QByteArray> held;
    std::vector<Column> columns;
    for (qsizetype i = 0; i < names.size(); ++i) {
        held.push_back(names[i].toLatin1());
        columns.push_back({held.back().constData(), i == 0 ? pxfAlpha : pxfNumber, i == 0 ? 30 : 8});
    }
    std::vector<Row> rows;
    for (int r = 0; r < 2; ++r) {
        Row row{r == 0 ? QStringLiteral("VX-192 Q") : QStringLiteral("VX-120 R Ø")};
        for (qsizetype i = 1; i < names.size(); ++i) row.push_back(1.0 + 0.01 * double(i) + r);
        rows.push_back(row);
    }
    // Column names point into `held`, which must not move while the table is written.
    writeTable(QDir(dir).filePath(QStringLiteral("ozrdata.DB")), columns, rows, nullptr, 0, password);
}

}  // namespace

// Takes exactly one argument. It returns 2 on wrong usage, 1 when any step fails, and 0 once
// everything has been written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: varnek-paradox-fixture OUTDIR\n", stderr);
        return 2;
    }
    try {
        const QDir out(QString::fromLocal8Bit(argv[1]));
        const QString good = out.filePath(QStringLiteral("lcmdata"));
        writeInstallation(good, false);
        writeInstallation(out.filePath(QStringLiteral("odd-lcmdata")), true);
        writeKinds(out.filePath(QStringLiteral("kinds")));

        const QString broken = out.filePath(QStringLiteral("broken"));
        // Each broken case starts as a copy of the good installation and then spoils one thing.
        for (const char* c : {"truncated", "mb-missing", "mb-short", "wrong-kind"}) copyDir(good, QDir(broken).filePath(QString::fromLatin1(c)));
        const QDir b(broken);
        // The last 700 bytes of LCData.DB are cut away.
        cut(b.filePath(QStringLiteral("truncated/LCData.DB")), QFileInfo(b.filePath(QStringLiteral("truncated/LCData.DB"))).size() - 700);
        QFile::remove(b.filePath(QStringLiteral("mb-missing/lcdata.MB")));
        // lcdata.MB is kept to its header block plus 200 bytes, so blob data beyond that point is
        // gone.
        cut(b.filePath(QStringLiteral("mb-short/lcdata.MB")), 4096 + 200);
        // Ampere as text where a whole number belongs.
        std::vector<Row> surges;
        for (const legacy::Surge& s : legacy::surges())
            surges.push_back({qlonglong(s.arrester), QString::fromLatin1(s.myDate), QString::number(s.ampere), s.seqNr});
        // Only surge2.DB is rewritten, with Ampere as a six-byte text field holding the number's
        // digits.
        writeTable(b.filePath(QStringLiteral("wrong-kind/surge2.DB")),
                   {{"Arrester", pxfLong, 4}, {"MyDate", pxfTimestamp, 8}, {"Ampere", pxfAlpha, 6}, {"SeqNr", pxfShort, 2}}, surges, nullptr);

        const QDir archives(out.filePath(QStringLiteral("archives")));
        QDir().mkpath(archives.path());
        writeArchive(archives.filePath(QStringLiteral("legacy.zip")), good);
        for (const char* c : {"truncated", "mb-missing", "mb-short", "wrong-kind"})
            writeArchive(archives.filePath(QStringLiteral("legacy-%1.zip").arg(QString::fromLatin1(c))), b.filePath(QString::fromLatin1(c)));
        // This archive stores surge2.DB under a name that leads out of the target directory.
        writeArchive(archives.filePath(QStringLiteral("legacy-zip-slip.zip")), good, QStringLiteral("surge2.DB"),
                     QStringLiteral("../surge2.DB"));

        writeManufacturer(out.filePath(QStringLiteral("manufacturerdb")), "fixture-secret");
        writeManufacturer(out.filePath(QStringLiteral("manufacturerdb-open")), nullptr);

        // The stamp comes last, and any earlier failure throws before it, so its presence means
        // every other output was written.
        QFile stamp(out.filePath(QStringLiteral("stamp")));
        if (!stamp.open(QIODevice::WriteOnly)) fail(QStringLiteral("cannot write the stamp"));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "varnek-paradox-fixture: %s\n", e.what());
        return 1;
    }
}
