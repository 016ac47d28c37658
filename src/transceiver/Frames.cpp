/*
 * Builds the wire bytes of each frame form in Frames.h. escapeBody applies the escape rule, the
 * command builders wrap a letter (and, for escapedMessage, its escaped body) in STX and ETX, and
 * replyFrame builds a transceiver reply with an optional CRC.
 */
#include "transceiver/Frames.h"

#include "transceiver/Crc.h"

namespace varnek {

Bytes escapeBody(std::span<const std::uint8_t> body) {
    Bytes out;
    out.reserve(body.size() + 8);
    for (std::uint8_t b : body) {
        if (b < 0x20) {
            out.push_back(DLE);
            // For example ETX 0x03 goes out as DLE 0x10 followed by 0x23.
            out.push_back(static_cast<std::uint8_t>(b + 0x20));
        } else {
            out.push_back(b);
        }
    }
    return out;
}

Bytes shortCommand(char letter) {
    return {STX, static_cast<std::uint8_t>(letter), ETX};
}

void appendCrc(Bytes& data) {
    const std::uint16_t crc = ComputeCrc(CrcInitial, data);
    // Low byte first: a CRC of 0x1234 appends 0x34, then 0x12.
    data.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    data.push_back(static_cast<std::uint8_t>(crc >> 8));
}

Bytes checkedCommand(char letter) {
    const std::uint8_t l = static_cast<std::uint8_t>(letter);
    const std::uint16_t crc = ComputeCrc(CrcInitial, &l, 1);
    // The letter and the two CRC bytes go out as they are, without escaping.
    return {STX, l, static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8), ETX};
}

Bytes escapedMessage(char letter, std::span<const std::uint8_t> body) {
    Bytes out{STX, static_cast<std::uint8_t>(letter)};
    const Bytes escaped = escapeBody(body);
    out.insert(out.end(), escaped.begin(), escaped.end());
    out.push_back(ETX);
    return out;
}

Bytes replyFrame(std::span<const std::uint8_t> payload, bool withCrc) {
    Bytes data(payload.begin(), payload.end());
    // The CRC is appended before escaping, so a CRC byte below 0x20 is escaped like any other
    // payload byte.
    if (withCrc) appendCrc(data);
    Bytes out{STX};
    const Bytes escaped = escapeBody(data);
    out.insert(out.end(), escaped.begin(), escaped.end());
    out.push_back(ETX);
    return out;
}

}  // namespace varnek
