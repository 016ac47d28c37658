#pragma once

#include <cstdint>
#include <span>

namespace varnek {

// Reflected CRC-16 with polynomial 0x8005 (CRC-16/ARC) computed a nibble at a time, with the
// caller's initial value and no final exclusive-or. The transceiver uses CrcInitial everywhere.
constexpr std::uint16_t CrcInitial = 0xCC01;

std::uint16_t ComputeCrc(std::uint16_t initial, const std::uint8_t* bytes, int count);

inline std::uint16_t ComputeCrc(std::uint16_t initial, std::span<const std::uint8_t> bytes) {
    return ComputeCrc(initial, bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace varnek
