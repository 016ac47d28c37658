/*
 * Reads and writes the sealed file laid out in the header. seal fills the header fields, draws a
 * fresh salt and nonce, derives the key through ManufacturerKeyCache, stores the key check, then
 * encrypts the image with the finished header as additional data. open checks, in this order, the
 * size and magic, the format version, the key-derivation id and the limits, then the key check,
 * and only then decrypts; each failure throws a ManufacturerError with its own Reason. Each copy
 * of the derived key is wiped once it has been used.
 */
#include "db/ManufacturerCipher.h"

#include "db/ManufacturerError.h"

#include <sodium.h>

#include <cstring>

namespace varnek::db {

namespace {

using Reason = ManufacturerError::Reason;

constexpr char kMagic[8] = {'V', 'A', 'R', 'N', 'E', 'K', 'M', 'F'};
constexpr std::uint16_t kKdfArgon2id = crypto_pwhash_ALG_ARGON2ID13;
constexpr char kCheckLabel[] = "varnek manufacturer key check";

// These must match the offsets in the layout table of ManufacturerCipher.h.
constexpr int kOffVersion = 8, kOffKdf = 10, kOffOps = 12, kOffMem = 16, kOffSalt = 24,
              kOffNonce = 40, kOffCheck = 64;
constexpr int kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int kCheckSize = crypto_generichash_BYTES_MIN;

// If a library size changed, these assertions would stop the build instead of letting the fields
// overlap.
static_assert(kOffNonce + kNonceSize == kOffCheck);
static_assert(kOffCheck + kCheckSize == ManufacturerCipher::kHeaderSize);
static_assert(kOffSalt + static_cast<int>(ManufacturerKeyCache::kSaltSize) == kOffNonce);
static_assert(ManufacturerCipher::kTagSize == crypto_aead_xchacha20poly1305_ietf_ABYTES);

const unsigned char* bytes(const QByteArray& a, int offset = 0) {
    return reinterpret_cast<const unsigned char*>(a.constData()) + offset;
}

unsigned char* bytes(QByteArray& a, int offset = 0) {
    return reinterpret_cast<unsigned char*>(a.data()) + offset;
}

// Reads from the highest byte down. Bytes 01 00 at offset 8 give 0 at i = 1, then (0 << 8) | 1 = 1
// at i = 0.
std::uint64_t readLe(const QByteArray& a, int offset, int size) {
    std::uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | bytes(a, offset)[i];
    return v;
}

// Only the low `size` bytes of v are written; higher bits are dropped.
void writeLe(QByteArray& a, int offset, int size, std::uint64_t v) {
    for (int i = 0; i < size; ++i) bytes(a, offset)[i] = static_cast<unsigned char>(v >> (8 * i));
}

using Check = std::array<unsigned char, kCheckSize>;

// Hashes the label keyed by the derived key, giving crypto_generichash_BYTES_MIN (16) bytes.
Check keyCheck(const ManufacturerKeyCache::Key& key) {
    Check check;
    crypto_generichash(check.data(), check.size(), reinterpret_cast<const unsigned char*>(kCheckLabel),
                       sizeof kCheckLabel - 1, key.data(), key.size());
    return check;
}

// seal and open both take the salt from the header bytes, so seal derives its key from the salt it
// has just written.
ManufacturerKeyCache::Salt saltOf(const QByteArray& header) {
    ManufacturerKeyCache::Salt salt;
    std::memcpy(salt.data(), bytes(header, kOffSalt), salt.size());
    return salt;
}

}  // namespace

QByteArray ManufacturerCipher::seal(const QByteArray& image, const QString& password,
                                    const ManufacturerKdfLimits& limits) {
    if (!limits.acceptable())
        throw ManufacturerError(Reason::Unsupported,
                                QStringLiteral("key derivation limits out of the accepted range"));
    if (sodium_init() < 0)
        throw ManufacturerError(Reason::Unsupported,
                                QStringLiteral("the cryptography library cannot be initialised"));

    // Header, ciphertext and tag in a single buffer; each header byte is written below before the
    // header is used as additional data.
    QByteArray out(kHeaderSize + image.size() + kTagSize, '\0');
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    writeLe(out, kOffVersion, 2, kFormatVersion);
    writeLe(out, kOffKdf, 2, kKdfArgon2id);
    writeLe(out, kOffOps, 4, limits.opsLimit);
    writeLe(out, kOffMem, 8, limits.memLimit);
    // A fresh salt and nonce on every call, so sealing the same image twice yields different
    // files.
    randombytes_buf(bytes(out, kOffSalt), ManufacturerKeyCache::kSaltSize);
    randombytes_buf(bytes(out, kOffNonce), kNonceSize);

    ManufacturerKeyCache::Key key = ManufacturerKeyCache::derive(password, saltOf(out), limits);
    const Check check = keyCheck(key);
    std::memcpy(bytes(out, kOffCheck), check.data(), check.size());

    unsigned long long sealedSize = 0;
    // The header is complete, key check included, before it becomes the additional data; changing
    // any of bytes 0..79 afterwards makes decryption fail.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        bytes(out, kHeaderSize), &sealedSize, bytes(image), static_cast<unsigned long long>(image.size()),
        bytes(out), kHeaderSize, nullptr, bytes(out, kOffNonce), key.data());
    sodium_memzero(key.data(), key.size());
    return out;
}

QByteArray ManufacturerCipher::open(const QByteArray& sealed, const QString& password) {
    // The size is checked before any offset is read, so every header field read below lies inside
    // the buffer.
    if (sealed.size() < kHeaderSize + kTagSize || std::memcmp(sealed.constData(), kMagic, sizeof kMagic) != 0)
        throw ManufacturerError(Reason::NotThisFormat, QStringLiteral("not a manufacturer data file"));
    const auto version = readLe(sealed, kOffVersion, 2);
    if (version != kFormatVersion)
        throw ManufacturerError(Reason::Unsupported,
                                QStringLiteral("file format version %1 is not supported (this program "
                                               "reads version %2)")
                                    .arg(version)
                                    .arg(kFormatVersion));
    const auto kdf = readLe(sealed, kOffKdf, 2);
    if (kdf != kKdfArgon2id)
        throw ManufacturerError(Reason::Unsupported,
                                QStringLiteral("unknown key derivation %1").arg(kdf));
    const ManufacturerKdfLimits limits{static_cast<std::uint32_t>(readLe(sealed, kOffOps, 4)),
                                       readLe(sealed, kOffMem, 8)};
    // A header asking for limits outside the accepted range counts as Damaged, not Unsupported.
    if (!limits.acceptable())
        throw ManufacturerError(Reason::Damaged,
                                QStringLiteral("the file is damaged (key derivation limits out of range)"));

    if (sodium_init() < 0)
        throw ManufacturerError(Reason::Unsupported,
                                QStringLiteral("the cryptography library cannot be initialised"));
    // Repeated opens with the same password, salt and limits get the key from the cache without
    // running Argon2id again.
    ManufacturerKeyCache::Key key = ManufacturerKeyCache::derive(password, saltOf(sealed), limits);
    const Check check = keyCheck(key);
    // A comparison whose time does not depend on where the bytes differ. The key is wiped before
    // the throw as well.
    if (sodium_memcmp(check.data(), bytes(sealed, kOffCheck), check.size()) != 0) {
        sodium_memzero(key.data(), key.size());
        throw ManufacturerError(Reason::WrongPassword,
                                QStringLiteral("the password is wrong (or the file header is damaged)"));
    }

    // The first check guarantees cipherSize >= kTagSize; a 96-byte file gives cipherSize 16 and an
    // empty image.
    const qsizetype cipherSize = sealed.size() - kHeaderSize;
    QByteArray image(cipherSize - kTagSize, Qt::Uninitialized);
    unsigned long long imageSize = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
        bytes(image), &imageSize, nullptr, bytes(sealed, kHeaderSize),
        static_cast<unsigned long long>(cipherSize), bytes(sealed), kHeaderSize, bytes(sealed, kOffNonce),
        key.data());
    sodium_memzero(key.data(), key.size());
    // The key check has already passed, so a failure here is blamed on the contents.
    if (rc != 0)
        throw ManufacturerError(Reason::Damaged,
                                QStringLiteral("the file is damaged (its contents fail the authenticity check)"));
    return image;
}

}  // namespace varnek::db
