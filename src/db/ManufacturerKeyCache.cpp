/*
 * Turns a password into a file key with Argon2id and keeps each key for the rest of the process.
 * derive hashes the UTF-8 password, salt and limits into a cache id, looks it up in a process-wide
 * map under a mutex, and runs Argon2id only when the id is missing, counting each run. forget
 * wipes and drops every kept key but leaves the count. The limit presets map to libsodium's cost
 * constants.
 */
#include "db/ManufacturerKeyCache.h"

#include "db/ManufacturerError.h"

#include <sodium.h>

#include <map>
#include <mutex>

namespace varnek::db {

static_assert(ManufacturerKeyCache::kKeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert(ManufacturerKeyCache::kSaltSize == crypto_pwhash_SALTBYTES);

ManufacturerKdfLimits ManufacturerKdfLimits::minimum() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

ManufacturerKdfLimits ManufacturerKdfLimits::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

ManufacturerKdfLimits ManufacturerKdfLimits::moderate() {
    return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}

// Each limit is checked separately against both bounds; a default-constructed value (both zero) is
// below the minimum and is refused.
bool ManufacturerKdfLimits::acceptable() const {
    const ManufacturerKdfLimits lo = minimum(), hi = moderate();
    return opsLimit >= lo.opsLimit && opsLimit <= hi.opsLimit && memLimit >= lo.memLimit &&
           memLimit <= hi.memLimit;
}

namespace {

using CacheId = std::array<unsigned char, crypto_generichash_BYTES>;

struct Cache {
    std::mutex mutex;
    std::map<CacheId, ManufacturerKeyCache::Key> keys;
    std::size_t derivations = 0;
};

// A function-local static, built on first use, with thread-safe initialisation.
Cache& cache() {
    static Cache instance;
    return instance;
}

// Eight little-endian bytes, so each number adds the same bytes on any platform.
void appendU64(crypto_generichash_state& state, std::uint64_t v) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
    crypto_generichash_update(&state, bytes, sizeof bytes);
}

// The password's length goes in first so that no two (password, salt) pairs hash alike, and the
// map never holds the password itself.
CacheId cacheId(const QByteArray& password, const ManufacturerKeyCache::Salt& salt,
                const ManufacturerKdfLimits& limits) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    appendU64(state, static_cast<std::uint64_t>(password.size()));
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(password.constData()),
                              static_cast<unsigned long long>(password.size()));
    crypto_generichash_update(&state, salt.data(), salt.size());
    // The limits are part of the id, so the same password and salt with other limits give a
    // separate entry.
    appendU64(state, limits.opsLimit);
    appendU64(state, limits.memLimit);
    CacheId id;
    crypto_generichash_final(&state, id.data(), id.size());
    return id;
}

}  // namespace

ManufacturerKeyCache::Key ManufacturerKeyCache::derive(const QString& password, const Salt& salt,
                                                       const ManufacturerKdfLimits& limits) {
    if (sodium_init() < 0)
        throw ManufacturerError(ManufacturerError::Reason::Unsupported,
                                QStringLiteral("the cryptography library cannot be initialised"));
    // A copy of its own, so the UTF-8 bytes can be wiped on every path.
    QByteArray utf8 = password.toUtf8();
    const CacheId id = cacheId(utf8, salt, limits);

    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    // A hit returns a copy of the kept key; no derivation is counted.
    if (auto it = c.keys.find(id); it != c.keys.end()) {
        sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
        return it->second;
    }
    // Derived under the lock: two windows opening at once should not both pay for it.
    Key key;
    const int rc = crypto_pwhash(key.data(), key.size(), utf8.constData(),
                                 static_cast<unsigned long long>(utf8.size()), salt.data(),
                                 limits.opsLimit, static_cast<size_t>(limits.memLimit),
                                 crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    // A failed derivation leaves no entry and adds nothing to the count, so the next call tries
    // again.
    if (rc != 0)
        throw ManufacturerError(ManufacturerError::Reason::Unsupported,
                                QStringLiteral("the key cannot be derived (out of memory)"));
    ++c.derivations;
    c.keys.emplace(id, key);
    return key;
}

void ManufacturerKeyCache::forget() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    // Keys are zeroed before the map frees them; the derivation count stays as it was.
    for (auto& [id, key] : c.keys) sodium_memzero(key.data(), key.size());
    c.keys.clear();
}

std::size_t ManufacturerKeyCache::derivationCount() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.derivations;
}

}  // namespace varnek::db
