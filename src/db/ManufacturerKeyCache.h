#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace varnek::db {

// Cost of turning the password into a key (Argon2id). Chosen when a file is written and stored in
// its header, so the shipped data can be costly to attack while tests stay quick.
struct ManufacturerKdfLimits {
    std::uint32_t opsLimit = 0;
    std::uint64_t memLimit = 0;  // bytes

    static ManufacturerKdfLimits minimum();      // tests only
    static ManufacturerKdfLimits interactive();  // the shipped data
    static ManufacturerKdfLimits moderate();     // the most a reader accepts
    // Within [minimum, moderate]: anything else in a header is a damaged or foreign file, and
    // is refused before a damaged value can make the derivation take minutes or gigabytes.
    bool acceptable() const;

    bool operator==(const ManufacturerKdfLimits&) const = default;
};

// Derives the key of a manufacturer data file from the password. Every window opens the data on
// its own, and Argon2id is slow on purpose, so derived keys are kept for the process, looked up
// by a hash of password, salt and limits. Safe to call from several threads.
class ManufacturerKeyCache {
public:
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kSaltSize = 16;
    using Key = std::array<unsigned char, kKeySize>;
    using Salt = std::array<unsigned char, kSaltSize>;

    // Throws ManufacturerError when the derivation itself fails (out of memory).
    static Key derive(const QString& password, const Salt& salt, const ManufacturerKdfLimits& limits);

    // How many derivations actually ran in this process.
    static std::size_t derivationCount();
    // Forgets every kept key, so the next use of each derives it again (the keys are wiped).
    static void forget();
};

}  // namespace varnek::db
