#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace varnek::db {

class ManufacturerData;

// One arrester type of a manufacturer table as it was: its row's values (a JSON array, in column
// order) and a digest over the column names and those values, so two versions of the table can be
// compared type by type.
struct MakerTypeRow {
    QString type;
    QByteArray digest;  // 64 hex digits
    QByteArray values;  // JSON array
};

// A version of the manufacturer data, told by its content: a fingerprint over the column names and
// every decrypted row in the file's order. The same table sealed again with another password, or
// copied, is the same version; any changed value is another.
struct MakerDataVersion {
    QByteArray fingerprint;  // BLAKE2b-256, 64 hex digits
    // The first row of each type, in the file's order (the evaluation uses the first).
    std::vector<MakerTypeRow> types;

    static MakerDataVersion of(const ManufacturerData& data);
    // "3fa2c1d0": how a version is named to the user.
    static QString shortName(const QByteArray& fingerprint) { return QString::fromLatin1(fingerprint.left(8)); }
};

}  // namespace varnek::db
