#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace varnek::db {

// The kinds of field a Paradox table (the single-file tables of earlier installations) declares.
enum class ParadoxKind {
    Alpha,          // text of at most the field's size
    Date,           // calendar date
    ShortInteger,   // 16-bit
    LongInteger,    // 32-bit
    Currency,       // a real number shown as money
    Number,         // a real number
    Logical,        // true or false
    Memo,           // text kept in the blob file
    Blob,           // bytes kept in the blob file
    FormattedMemo,  // formatted text kept in the blob file
    Ole,            // an embedded object kept in the blob file
    Graphic,        // a picture kept in the blob file
    Time,           // time of day
    Timestamp,      // date and time of day
    AutoIncrement,  // 32-bit, numbered by the table
    Bcd,            // a packed decimal number
    Bytes,          // bytes kept in the record
};

struct ParadoxField {
    QString name;
    ParadoxKind kind = ParadoxKind::Alpha;
    int size = 0;  // bytes of the field in a record

    // "alpha", "long integer", "timestamp", ...
    static QString kindName(ParadoxKind kind);
};

// One Paradox table (.DB) read-only, with the blob file (.MB) of the same name beside it, paired
// without regard to letter case ("LCData.DB" with "lcdata.MB"). Its records come as typed values:
//   Alpha, Memo, FormattedMemo  QString, from the table's code page (Windows-1252 in practice)
//   ShortInteger, LongInteger,
//   AutoIncrement               qlonglong
//   Number, Currency            double
//   Bcd                         QString, the decimal number ("-12.50")
//   Logical                     bool
//   Date                        QString "yyyy-MM-dd"
//   Time                        QString "HH:mm:ss"
//   Timestamp                   QString "yyyy-MM-dd HH:mm:ss" (fractions of a second dropped)
//   Blob, Ole, Graphic, Bytes   QByteArray
// An empty field is a null QVariant. Every failure throws db::DbError with the reason: a file
// that is not a Paradox table or is shorter than its header says, blocks that point outside the
// file or in a circle, a record or blob that points outside its file, a blob file that is missing
// when a record needs it, a protected table where none is expected.
class ParadoxTable {
public:
    // Whether a password-protected table is read: its blocks are deciphered without the password,
    // with the key its own header carries, but a damaged protected table cannot be checked
    // before it is read. Refused unless the file is trusted (the manufacturer table a tool is
    // given).
    enum class Protection { Refuse, Read };

    explicit ParadoxTable(const QString& path, Protection protection = Protection::Refuse);
    ~ParadoxTable();
    ParadoxTable(const ParadoxTable&) = delete;
    ParadoxTable& operator=(const ParadoxTable&) = delete;

    const QString& path() const { return path_; }
    // The blob file paired with the table; empty when there is none beside it.
    const QString& blobPath() const { return blobPath_; }
    const std::vector<ParadoxField>& fields() const { return fields_; }
    // The field of that name, compared without regard to case; -1 when there is none.
    int fieldIndex(const QString& name) const;
    int recordCount() const { return recordCount_; }
    int codePage() const { return codePage_; }
    // A password-protected table: its blocks are enciphered on disk.
    bool isProtected() const { return protected_; }

    // The values of record `index` (0-based), one per field. Throws db::DbError.
    std::vector<QVariant> record(int index) const;

    // The blob file of the table at `path`: "<name>.MB" beside it, any letter case; empty when
    // there is none. Throws db::DbError when several files differing only in case would fit.
    static QString findBlobFile(const QString& path);

private:
    struct Library;
    QVariant value(int field, const char* data) const;
    QByteArray blob(const ParadoxField& field, const char* data) const;
    QString text(const char* data, qsizetype size) const;

    QString path_;
    QString blobPath_;
    std::vector<ParadoxField> fields_;
    std::vector<int> offsets_;
    std::vector<int> decimals_;  // of BCD fields
    int recordCount_ = 0;
    int recordSize_ = 0;
    int codePage_ = 0;
    bool protected_ = false;
    std::unique_ptr<Library> library_;
};

}  // namespace varnek::db
