#include "db/ParadoxTable.h"

#include "db/DbError.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTime>

// The library's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace varnek::db {

// The table file (.DB), as far as it is checked here before the library reads it:
//   0   u16  record size                    5   u8   block size in KiB (1, 2, 3, 4, 8, 16, 32)
//   2   u16  header size (the blocks follow) 6  u32  records
//   4   u8   file type (0 keyed, 2 unkeyed) 12  u16  blocks in the file
//  14   u16  first block                 33   u16  fields
//  37   u32  key of a protected table (older files; FF00FF00 or 0 when unused)
//  92   u32  key of a protected table (files with a data header)
// all little-endian. Each data block opens with six bytes (next, previous, last record's offset).
//
// A blob field ends in ten bytes that say where its bytes are: u32 offset in the blob file (the
// low byte an index within a shared block, 0xFF for a block of its own), u32 length, u16
// modification number; the bytes before them hold the blob's start, or all of it when it fits.
// The blob file (.MB) is made of 4096-byte blocks, block 0 its header (first byte 0). A blob of
// its own block starts there with type 2, u16 blocks, u32 length, u16 modification number, then
// the bytes. A shared block (type 3) has a twelve-byte head and at 12 a table of 64 five-byte
// entries: data offset / 16, length in 16-byte units rounded up, u16 modification number, length
// modulo 16 (16 for a multiple). A picture (graphic) has eight more bytes before its data, counted
// in the length.

namespace {

constexpr int kFixedHeader = 0x58;
constexpr int kDataHeaderKey = 0x5C;
constexpr int kFileVersion = 0x39;
constexpr qint64 kMbBlock = 4096;

std::uint32_t le16(const char* p) { return std::uint8_t(p[0]) | std::uint32_t(std::uint8_t(p[1])) << 8; }
std::uint32_t le32(const char* p) { return le16(p) | le16(p + 2) << 16; }

// Long integers, dates and times are 32-bit big-endian with the sign bit flipped; all zero is
// empty. Read here rather than by the library, whose reader looks at eight bytes of a four-byte
// copy on 64-bit systems and so can take an empty field for a value.
QVariant signedLong(const char* p) {
    const std::uint32_t raw = std::uint32_t(std::uint8_t(p[0])) << 24 | std::uint32_t(std::uint8_t(p[1])) << 16 |
                              std::uint32_t(std::uint8_t(p[2])) << 8 | std::uint8_t(p[3]);
    if (raw == 0) return {};
    return qlonglong(std::int32_t(raw ^ 0x80000000u));
}

ParadoxKind kindOf(int type, bool& known) {
    known = true;
    switch (type) {
    case pxfAlpha: return ParadoxKind::Alpha;
    case pxfDate: return ParadoxKind::Date;
    case pxfShort: return ParadoxKind::ShortInteger;
    case pxfLong: return ParadoxKind::LongInteger;
    case pxfCurrency: return ParadoxKind::Currency;
    case pxfNumber: return ParadoxKind::Number;
    case pxfLogical: return ParadoxKind::Logical;
    case pxfMemoBLOb: return ParadoxKind::Memo;
    case pxfBLOb: return ParadoxKind::Blob;
    case pxfFmtMemoBLOb: return ParadoxKind::FormattedMemo;
    case pxfOLE: return ParadoxKind::Ole;
    case pxfGraphic: return ParadoxKind::Graphic;
    case pxfTime: return ParadoxKind::Time;
    case pxfTimestamp: return ParadoxKind::Timestamp;
    case pxfAutoInc: return ParadoxKind::AutoIncrement;
    case pxfBCD: return ParadoxKind::Bcd;
    case pxfBytes: return ParadoxKind::Bytes;
    default: known = false; return ParadoxKind::Bytes;
    }
}

// The bytes of each kind in a record; 0 for kinds whose size the table declares.
int fixedSize(ParadoxKind kind) {
    switch (kind) {
    case ParadoxKind::Date:
    case ParadoxKind::LongInteger:
    case ParadoxKind::Time:
    case ParadoxKind::AutoIncrement: return 4;
    case ParadoxKind::ShortInteger: return 2;
    case ParadoxKind::Currency:
    case ParadoxKind::Number:
    case ParadoxKind::Timestamp: return 8;
    case ParadoxKind::Logical: return 1;
    case ParadoxKind::Bcd: return 17;
    default: return 0;
    }
}

bool inBlobFile(ParadoxKind kind) {
    return kind == ParadoxKind::Memo || kind == ParadoxKind::Blob || kind == ParadoxKind::FormattedMemo ||
           kind == ParadoxKind::Ole || kind == ParadoxKind::Graphic;
}

// Windows-1252 from 0x80 to 0x9F; the other bytes are their own code points.
constexpr char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

QString ParadoxField::kindName(ParadoxKind kind) {
    switch (kind) {
    case ParadoxKind::Alpha: return QStringLiteral("alpha");
    case ParadoxKind::Date: return QStringLiteral("date");
    case ParadoxKind::ShortInteger: return QStringLiteral("short integer");
    case ParadoxKind::LongInteger: return QStringLiteral("long integer");
    case ParadoxKind::Currency: return QStringLiteral("currency");
    case ParadoxKind::Number: return QStringLiteral("number");
    case ParadoxKind::Logical: return QStringLiteral("logical");
    case ParadoxKind::Memo: return QStringLiteral("memo");
    case ParadoxKind::Blob: return QStringLiteral("binary blob");
    case ParadoxKind::FormattedMemo: return QStringLiteral("formatted memo");
    case ParadoxKind::Ole: return QStringLiteral("OLE object");
    case ParadoxKind::Graphic: return QStringLiteral("graphic");
    case ParadoxKind::Time: return QStringLiteral("time");
    case ParadoxKind::Timestamp: return QStringLiteral("timestamp");
    case ParadoxKind::AutoIncrement: return QStringLiteral("autoincrement");
    case ParadoxKind::Bcd: return QStringLiteral("BCD number");
    case ParadoxKind::Bytes: return QStringLiteral("bytes");
    }
    return QStringLiteral("unknown");
}

// The library's document and the blob file, opened once.
struct ParadoxTable::Library {
    pxdoc_t* doc = nullptr;
    QString lastError;
    mutable QFile blobFile;
    mutable bool blobOpened = false;

    ~Library() {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
        }
    }
    static void onError(pxdoc_t*, int level, const char* message, void* data) {
        if (level == PX_Warning || !data) return;
        static_cast<Library*>(data)->lastError = QString::fromUtf8(message);
    }
};

QString ParadoxTable::findBlobFile(const QString& path) {
    const QFileInfo table(path);
    const QString wanted = table.completeBaseName() + QStringLiteral(".MB");
    const QDir dir = table.absoluteDir();
    if (QFileInfo(dir.filePath(wanted)).isFile()) return dir.filePath(wanted);
    QStringList found;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) found << name;
    if (found.size() > 1)
        throw DbError(QStringLiteral("%1 has several blob files: %2").arg(table.fileName(), found.join(QStringLiteral(", "))));
    return found.isEmpty() ? QString() : dir.filePath(found.front());
}

ParadoxTable::ParadoxTable(const QString& path, Protection protection) : path_(path), library_(std::make_unique<Library>()) {
    const QString name = QFileInfo(path).fileName();
    const auto refuse = [&](const QString& why) { return DbError(QStringLiteral("%1 %2").arg(name, why)); };

    // The library trusts the header; what it says is held against the file first.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw refuse(QStringLiteral("cannot be opened (%1)").arg(file.errorString()));
    const qint64 size = file.size();
    const QByteArray head = file.read(kDataHeaderKey + 4);
    if (head.size() < kFixedHeader) throw refuse(QStringLiteral("is not a Paradox table (%1 bytes)").arg(size));
    const char* h = head.constData();
    recordSize_ = int(le16(h));
    const std::uint32_t headerSize = le16(h + 2);
    const int fileType = std::uint8_t(h[4]);
    const int blockKiB = std::uint8_t(h[5]);
    const std::uint32_t records = le32(h + 6);
    const std::uint32_t blocks = le16(h + 12);
    const int fieldCount = int(le16(h + 33));
    if ((fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB) || recordSize_ <= 0 ||
        headerSize < std::uint32_t(kFixedHeader) || fieldCount <= 0 || fieldCount > 255 ||
        (blockKiB != 1 && blockKiB != 2 && blockKiB != 3 && blockKiB != 4 && blockKiB != 8 && blockKiB != 16 && blockKiB != 32))
        throw refuse(QStringLiteral("is not a Paradox table"));
    const qint64 blockSize = qint64(blockKiB) * 1024;
    const qint64 needed = qint64(headerSize) + qint64(blocks) * blockSize;
    if (size < needed) throw refuse(QStringLiteral("is cut short: %1 bytes of the %2 its header states").arg(size).arg(needed));
    if (qint64(records) > qint64(blocks) * ((blockSize - 6) / recordSize_))
        throw refuse(QStringLiteral("states %1 records, more than its %2 blocks hold").arg(records).arg(blocks));

    // A protected table's blocks are enciphered with the key its header holds; the library
    // deciphers them, and follows the chain of blocks blindly, which on a damaged protected table
    // can run forever. Such tables are read only where the caller trusts the file.
    // Where the key stands depends on the version: tables of Paradox 4 and later (version byte 5
    // and up) carry a second header part with it, older ones only the first key. The library takes
    // the second part's key whenever the first reads FF00FF00, and on an older table (or a version
    // it does not know) that key is whatever its memory held: such a header is refused rather than
    // read with a key nobody knows.
    const int version = std::uint8_t(h[kFileVersion]);
    if (version < 3 || version > 12) throw refuse(QStringLiteral("is of a Paradox version this program does not know (%1)").arg(version));
    const bool dataHeader = version >= 5;
    const std::uint32_t oldKey = le32(h + 37);
    if (oldKey == 0xFF00FF00u && !dataHeader) throw refuse(QStringLiteral("names no key for its version (%1)").arg(version));
    if (dataHeader && (head.size() < kDataHeaderKey + 4 || headerSize < kDataHeaderKey + 4))
        throw refuse(QStringLiteral("is not a Paradox table"));
    const std::uint32_t newKey = dataHeader ? le32(h + kDataHeaderKey) : 0;
    protected_ = (oldKey != 0 && oldKey != 0xFF00FF00u) || newKey != 0;
    if (protected_ && protection == Protection::Refuse)
        throw refuse(QStringLiteral("is password-protected; only the manufacturer table may be"));
    if (!protected_) {
        // The chain of data blocks the library will follow: within the file, each block once. The
        // library starts at the first block the header names even when the header counts no blocks.
        std::vector<bool> seen(blocks + 1, false);
        std::uint32_t block = le16(h + 14);
        qint64 held = 0;
        while (block != 0) {
            if (block > blocks) throw refuse(QStringLiteral("has a block that points to block %1 of %2").arg(block).arg(blocks));
            if (seen[block]) throw refuse(QStringLiteral("has blocks that point to each other in a circle"));
            seen[block] = true;
            char blockHead[6];
            if (!file.seek(qint64(headerSize) + qint64(block - 1) * blockSize) || file.read(blockHead, 6) != 6)
                throw refuse(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
            const auto lastOffset = std::int16_t(le16(blockHead + 4));
            if (lastOffset >= 0) held += lastOffset / recordSize_ + 1;
            if (lastOffset >= 0 && qint64(lastOffset) + recordSize_ > blockSize - 6)
                throw refuse(QStringLiteral("has a block that holds more records than fit"));
            block = le16(blockHead);
        }
        if (held != qint64(records))
            throw refuse(QStringLiteral("states %1 records; its blocks hold %2").arg(records).arg(held));
    }
    file.close();

    library_->doc = PX_new3(&Library::onError, nullptr, nullptr, nullptr, library_.get());
    if (!library_->doc) throw refuse(QStringLiteral("cannot be read (out of memory)"));
    if (PX_open_file(library_->doc, QFile::encodeName(path).constData()) < 0)
        throw refuse(QStringLiteral("cannot be read (%1)").arg(library_->lastError));
    const pxhead_t* px = library_->doc->px_head;
    recordCount_ = PX_get_num_records(library_->doc);
    codePage_ = px->px_doscodepage;
    if (recordCount_ < 0 || PX_get_num_fields(library_->doc) != fieldCount) throw refuse(QStringLiteral("cannot be read"));

    int offset = 0;
    bool blobs = false;
    for (int i = 0; i < fieldCount; ++i) {
        const pxfield_t* f = PX_get_field(library_->doc, i);
        if (!f) throw refuse(QStringLiteral("field %1 cannot be read").arg(i + 1));
        bool known = false;
        const ParadoxKind kind = kindOf(std::uint8_t(f->px_ftype), known);
        ParadoxField field{text(f->px_fname ? f->px_fname : "", f->px_fname ? qsizetype(std::strlen(f->px_fname)) : 0), kind,
                           f->px_flen};
        if (!known) throw refuse(QStringLiteral("field \"%1\" is of an unknown kind (%2)").arg(field.name).arg(int(std::uint8_t(f->px_ftype))));
        const int fixed = fixedSize(kind);
        if (field.size <= 0 || (fixed && field.size != fixed) || (inBlobFile(kind) && field.size < 10))
            throw refuse(QStringLiteral("field \"%1\" (%2) has the size %3").arg(field.name, ParadoxField::kindName(kind)).arg(field.size));
        blobs = blobs || inBlobFile(kind);
        offsets_.push_back(offset);
        decimals_.push_back(f->px_fdc);
        offset += field.size;
        fields_.push_back(field);
    }
    if (offset != recordSize_) throw refuse(QStringLiteral("has fields of %1 bytes in records of %2").arg(offset).arg(recordSize_));
    if (blobs) blobPath_ = findBlobFile(path);
}

ParadoxTable::~ParadoxTable() = default;

int ParadoxTable::fieldIndex(const QString& name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QString ParadoxTable::text(const char* data, qsizetype size) const {
    const qsizetype end = std::find(data, data + size, '\0') - data;
    if (codePage_ == 0 || codePage_ == 1252) {
        QString out;
        out.reserve(end);
        for (qsizetype i = 0; i < end; ++i) {
            const std::uint8_t b = std::uint8_t(data[i]);
            out += b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b);
        }
        return out;
    }
    // Tables of DOS installations name their code page by its number.
    for (const QString& candidate : {QStringLiteral("IBM%1").arg(codePage_), QStringLiteral("windows-%1").arg(codePage_)}) {
        QStringDecoder decoder(candidate.toLatin1().constData());
        if (decoder.isValid()) return decoder.decode(QByteArrayView(data, end));
    }
    throw DbError(QStringLiteral("%1 is written in code page %2, which cannot be read here").arg(QFileInfo(path_).fileName()).arg(codePage_));
}

QByteArray ParadoxTable::blob(const ParadoxField& field, const char* data) const {
    const int leader = field.size - 10;
    const std::uint32_t pointer = le32(data + leader);
    const std::uint32_t length = le32(data + leader + 4);
    if (length == 0) return {};
    const int extra = field.kind == ParadoxKind::Graphic ? 8 : 0;
    if (length <= std::uint32_t(leader)) return QByteArray(data, qsizetype(length));

    const QString name = QFileInfo(path_).fileName();
    const auto refuse = [&](const QString& why) { return DbError(QStringLiteral("%1, field \"%2\": %3").arg(name, field.name, why)); };
    if (blobPath_.isEmpty()) throw refuse(QStringLiteral("the blob file %1.MB is missing").arg(QFileInfo(path_).completeBaseName()));
    if (protected_) throw refuse(QStringLiteral("the blob file of a password-protected table cannot be read"));
    QFile& mb = library_->blobFile;
    if (!library_->blobOpened) {
        mb.setFileName(blobPath_);
        if (!mb.open(QIODevice::ReadOnly)) throw refuse(QStringLiteral("%1 cannot be opened (%2)").arg(blobPath_, mb.errorString()));
        library_->blobOpened = true;
        char type = 1;
        if (mb.size() < kMbBlock || !mb.getChar(&type) || type != 0)
            throw refuse(QStringLiteral("%1 is not a blob file").arg(QFileInfo(blobPath_).fileName()));
    }
    const auto readAt = [&](qint64 at, qint64 n) {
        if (at < 0 || n < 0 || at + n > mb.size() || !mb.seek(at))
            throw refuse(QStringLiteral("a blob of %1 bytes lies beyond the end of %2").arg(length).arg(QFileInfo(blobPath_).fileName()));
        const QByteArray bytes = mb.read(n);
        if (bytes.size() != n) throw refuse(QStringLiteral("%1 cannot be read (%2)").arg(blobPath_, mb.errorString()));
        return bytes;
    };
    const qint64 block = qint64(pointer & 0xFFFFFF00u);
    const int index = int(pointer & 0xFF);
    if (block == 0 || block % kMbBlock != 0) throw refuse(QStringLiteral("a blob points to the offset %1 of the blob file").arg(block));
    const QByteArray head = readAt(block, 12);
    const int type = std::uint8_t(head[0]);
    if (type == 2) {
        const int headSize = 9 + extra;
        if (index != 0xFF) throw refuse(QStringLiteral("a blob points into a block of its own with the index %1").arg(index));
        if (le32(head.constData() + 3) != length)
            throw refuse(QStringLiteral("a blob of %1 bytes finds a block of %2").arg(length).arg(le32(head.constData() + 3)));
        const qint64 span = qint64(le16(head.constData() + 1)) * kMbBlock;
        if (headSize + qint64(length) - extra > span) throw refuse(QStringLiteral("a blob of %1 bytes overruns its block").arg(length));
        return readAt(block + headSize, qint64(length) - extra);
    }
    if (type == 3) {
        if (index >= 64) throw refuse(QStringLiteral("a blob points to the entry %1 of a shared block").arg(index));
        const QByteArray entry = readAt(block + 12 + index * 5, 5);
        const qint64 at = qint64(std::uint8_t(entry[0])) * 16;
        const qint64 stored = (qint64(std::uint8_t(entry[1])) - 1) * 16 + std::uint8_t(entry[4]);
        if (stored != qint64(length)) throw refuse(QStringLiteral("a blob of %1 bytes finds an entry of %2").arg(length).arg(stored));
        if (at < 12 + 64 * 5 || at + stored > kMbBlock) throw refuse(QStringLiteral("a blob overruns its shared block"));
        return readAt(block + at + extra, stored - extra);
    }
    throw refuse(QStringLiteral("a blob points to a block of type %1").arg(type));
}

QVariant ParadoxTable::value(int index, const char* data) const {
    const ParadoxField& field = fields_[std::size_t(index)];
    pxdoc_t* doc = library_->doc;
    char* bytes = const_cast<char*>(data);
    switch (field.kind) {
    case ParadoxKind::Alpha: {
        if (data[0] == '\0') return {};
        return text(data, field.size);
    }
    case ParadoxKind::ShortInteger: {
        short int v = 0;
        if (PX_get_data_short(doc, bytes, field.size, &v) <= 0) return {};
        return qlonglong(v);
    }
    case ParadoxKind::LongInteger:
    case ParadoxKind::AutoIncrement: return signedLong(data);
    case ParadoxKind::Number:
    case ParadoxKind::Currency: {
        double v = 0;
        if (PX_get_data_double(doc, bytes, field.size, &v) <= 0) return {};
        return v;
    }
    case ParadoxKind::Logical: {
        char v = 0;
        if (PX_get_data_byte(doc, bytes, field.size, &v) <= 0) return {};
        return v != 0;
    }
    case ParadoxKind::Date: {
        const QVariant days = signedLong(data);
        if (days.isNull()) return {};
        const QDate date = QDate::fromJulianDay(days.toLongLong() + 1721425);
        if (!date.isValid() || date.year() < 1) throw DbError(QStringLiteral("\"%1\" holds no date").arg(field.name));
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    case ParadoxKind::Time: {
        const QVariant ms = signedLong(data);
        if (ms.isNull()) return {};
        return QTime::fromMSecsSinceStartOfDay(int(ms.toLongLong() % 86400000)).toString(QStringLiteral("HH:mm:ss"));
    }
    case ParadoxKind::Timestamp: {
        double ms = 0;
        if (PX_get_data_double(doc, bytes, field.size, &ms) <= 0) return {};
        if (!std::isfinite(ms) || ms < 86400000.0 || ms > 4e14)
            throw DbError(QStringLiteral("\"%1\" holds no date and time").arg(field.name));
        const auto whole = static_cast<qint64>(std::floor(ms / 1000.0));
        const QDate date = QDate::fromJulianDay(whole / 86400 + 1721425);
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(whole % 86400) * 1000);
        return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
    }
    case ParadoxKind::Bcd: {
        if (data[0] == '\0') return {};
        // The first byte repeats the field's decimals; the library refuses (and loses its buffer)
        // when they differ.
        const int decimals = decimals_[std::size_t(index)];
        if ((std::uint8_t(data[0]) & 0x3F) != decimals)
            throw DbError(QStringLiteral("\"%1\" holds a number of %2 decimals, not %3").arg(field.name).arg(std::uint8_t(data[0]) & 0x3F).arg(decimals));
        char* digits = nullptr;
        if (PX_get_data_bcd(doc, reinterpret_cast<unsigned char*>(bytes), decimals, &digits) <= 0 || !digits) return {};
        // The library writes the decimal point of the C locale in force.
        QString number = QString::fromLatin1(digits).replace(QLatin1Char(','), QLatin1Char('.'));
        doc->free(doc, digits);
        return number;
    }
    case ParadoxKind::Bytes: {
        if (data[0] == '\0') return {};
        return QByteArray(data, field.size);
    }
    case ParadoxKind::Memo:
    case ParadoxKind::FormattedMemo: {
        const QByteArray b = blob(field, data);
        if (b.isEmpty()) return {};
        return text(b.constData(), b.size());
    }
    case ParadoxKind::Blob:
    case ParadoxKind::Ole:
    case ParadoxKind::Graphic: {
        const QByteArray b = blob(field, data);
        if (b.isEmpty()) return {};
        return b;
    }
    }
    return {};
}

std::vector<QVariant> ParadoxTable::record(int index) const {
    if (index < 0 || index >= recordCount_)
        throw DbError(QStringLiteral("%1 has no record %2").arg(QFileInfo(path_).fileName()).arg(index + 1));
    QByteArray buffer(recordSize_, '\0');
    library_->lastError.clear();
    if (!PX_get_record(library_->doc, index, buffer.data()))
        throw DbError(QStringLiteral("%1: record %2 cannot be read (%3)")
                          .arg(QFileInfo(path_).fileName())
                          .arg(index + 1)
                          .arg(library_->lastError.isEmpty() ? QStringLiteral("outside the file") : library_->lastError));
    std::vector<QVariant> values;
    values.reserve(fields_.size());
    try {
        for (std::size_t i = 0; i < fields_.size(); ++i) values.push_back(value(int(i), buffer.constData() + offsets_[i]));
    } catch (const DbError& e) {
        // Reasons of a field are told with their record; those of the files name them already.
        if (e.text().startsWith(QLatin1Char('"')))
            throw DbError(QStringLiteral("%1: record %2: %3").arg(QFileInfo(path_).fileName()).arg(index + 1).arg(e.text()));
        throw;
    }
    return values;
}

}  // namespace varnek::db
