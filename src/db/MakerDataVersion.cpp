/*
 * Gives a manufacturer table a content-based identity: a whole-table BLAKE2b digest over a fixed
 * heading, the column names and every value of every row in order, plus, for the first row of each
 * type, a digest of its own and its values as a JSON array. Digest wraps a libsodium hashing state
 * and frames each value with a kind byte and, where needed, a length, so different inputs cannot
 * feed the same bytes. jsonOf splits values by type the same way Digest does. Each row's values go
 * into the whole digest and the row's own digest in the same pass.
 */
#include "db/MakerDataVersion.h"

#include "db/ManufacturerData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtEndian>

#include <sodium.h>

namespace varnek::db {

namespace {

// Feeds values into a BLAKE2b-256 state in a form that cannot be read two ways: each value with
// a kind byte and, for texts and blobs, its length.
class Digest {
public:
    // Unkeyed, with crypto_generichash_BYTES (32) of output, which hex() turns into 64 hex digits.
    Digest() { crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES); }
    void bytes(const void* data, std::size_t size) {
        crypto_generichash_update(&state_, static_cast<const unsigned char*>(data), size);
    }
    // A fixed eight little-endian bytes, so the same number hashes alike on every platform.
    void u64(std::uint64_t v) {
        unsigned char le[8];
        qToLittleEndian(v, le);
        bytes(le, sizeof le);
    }
    // The length prefix keeps neighbouring texts apart: "ab" then "c" feeds 2,"ab",1,"c", while
    // "a" then "bc" feeds 1,"a",2,"bc".
    void text(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        u64(static_cast<std::uint64_t>(utf8.size()));
        bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    }
    // Int and LongLong share the kind 'I', so a value read as either type hashes alike. Any other
    // type falls to 'T' and is hashed as its text.
    void value(const QVariant& v) {
        unsigned char kind = 0;
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            kind = 'N';
            bytes(&kind, 1);
            return;
        case QMetaType::LongLong:
        case QMetaType::Int:
            kind = 'I';
            bytes(&kind, 1);
            u64(static_cast<std::uint64_t>(v.toLongLong()));
            return;
        case QMetaType::Double: {
            kind = 'R';
            bytes(&kind, 1);
            const double d = v.toDouble();
            std::uint64_t bits;
            // Doubles are hashed by their raw bits, so 0.0 and -0.0 give different digests.
            std::memcpy(&bits, &d, sizeof bits);
            u64(bits);
            return;
        }
        case QMetaType::QByteArray: {
            kind = 'B';
            bytes(&kind, 1);
            const QByteArray b = v.toByteArray();
            u64(static_cast<std::uint64_t>(b.size()));
            bytes(b.constData(), static_cast<std::size_t>(b.size()));
            return;
        }
        default:
            kind = 'T';
            bytes(&kind, 1);
            text(v.toString());
        }
    }
    // Finalises the state, so each Digest is read once; of() calls it at most once per row digest
    // and once for the whole.
    QByteArray hex() {
        unsigned char out[crypto_generichash_BYTES];
        crypto_generichash_final(&state_, out, sizeof out);
        return QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex();
    }

private:
    crypto_generichash_state state_;
};

// Byte arrays have no case here and fall to the default, stored as their toString() text.
QJsonValue jsonOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QJsonValue::Null;
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
        return QJsonValue(v.toDouble());
    default:
        return QJsonValue(v.toString());
    }
}

}  // namespace

MakerDataVersion MakerDataVersion::of(const ManufacturerData& data) {
    const QStringList columns = data.layout().columns();
    Digest whole;
    // sizeof counts the terminating zero, so one is subtracted to hash only the visible
    // characters.
    const char head[] = "VARNEK-MAKERDATA 1";
    whole.bytes(head, sizeof head - 1);
    // The count goes before the names so that the list of names can be read only one way.
    whole.u64(static_cast<std::uint64_t>(columns.size()));
    for (const QString& c : columns) whole.text(c);

    MakerDataVersion version;
    QSet<QString> seen;
    for (const ManufacturerRow& row : data.rows()) {
        // A fresh digest per row that also covers the column names, so renaming a column changes
        // every type's digest even when no value changes.
        Digest own;
        own.u64(static_cast<std::uint64_t>(columns.size()));
        for (const QString& c : columns) own.text(c);
        QJsonArray values;
        for (int i = 0; i < row.columnCount(); ++i) {
            const QVariant v = row.value(i);
            whole.value(v);
            own.value(v);
            values.append(jsonOf(v));
        }
        const QString type = row.type();
        // The row's values are already in the whole digest; only its entry is skipped. Rows of
        // types A, B, A give two entries, A from the first row and B.
        if (seen.contains(type)) continue;
        seen.insert(type);
        version.types.push_back({type, own.hex(), QJsonDocument(values).toJson(QJsonDocument::Compact)});
    }
    version.fingerprint = whole.hex();
    return version;
}

}  // namespace varnek::db
