/*
 * Updates a CRC over a byte range four bits at a time, using a 16-entry table.
 */
#include "transceiver/Crc.h"

namespace varnek {

namespace {
// CRC of the 16 nibble values.
constexpr std::uint16_t kNibbleTable[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00,
                                            0x2800, 0xE401, 0xA001, 0x6C00, 0x7800, 0xB401,
                                            0x5000, 0x9C01, 0x8801, 0x4400};
}  // namespace

std::uint16_t ComputeCrc(std::uint16_t initial, const std::uint8_t* bytes, int count) {
    std::uint16_t c = initial;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        // low nibble first, then the high nibble
        const std::uint16_t t = static_cast<std::uint16_t>((c >> 4) ^ kNibbleTable[c & 0xF] ^
                                                           kNibbleTable[b & 0xF]);
        // Each step shifts the remainder right by a nibble and XORs in the table entries for the
        // nibble shifted out and for the data nibble. A count of 0 returns initial unchanged.
        c = static_cast<std::uint16_t>((t >> 4) ^ kNibbleTable[t & 0xF] ^ kNibbleTable[b >> 4]);
    }
    return c;
}

}  // namespace varnek
