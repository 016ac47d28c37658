#pragma once

#include "db/ManufacturerKeyCache.h"

#include <QByteArray>
#include <QString>

namespace varnek::db {

// The sealed form of the manufacturer data: an SQLite database image, encrypted and authenticated
// with a key derived from the password. All numbers little-endian.
//
//   offset  size  field
//        0     8  magic "VARNEKMF"
//        8     2  format version, 1
//       10     2  key derivation, 2 = Argon2id v1.3
//       12     4  Argon2id operations limit
//       16     8  Argon2id memory limit, bytes
//       24    16  salt
//       40    24  XChaCha20-Poly1305 nonce
//       64    16  key check: keyed BLAKE2b-128 of a fixed label under the derived key
//       80     n  the database image, encrypted
//     80+n    16  Poly1305 tag over bytes 0..79 (as additional data) and the encrypted image
//
// The whole header is authenticated, so no byte of the file can change unnoticed. The key check
// only lets a wrong password be told apart from damaged contents; it says nothing a guesser could
// not learn from the tag at the same cost.
class ManufacturerCipher {
public:
    static constexpr int kHeaderSize = 80;
    static constexpr int kTagSize = 16;
    static constexpr int kFormatVersion = 1;

    // Fresh salt and nonce every time. Throws ManufacturerError for unacceptable limits.
    static QByteArray seal(const QByteArray& image, const QString& password,
                           const ManufacturerKdfLimits& limits);

    // The database image, or ManufacturerError saying why not (NotThisFormat, Unsupported,
    // WrongPassword, Damaged). Never returns unauthenticated bytes.
    static QByteArray open(const QByteArray& sealed, const QString& password);
};

}  // namespace varnek::db
