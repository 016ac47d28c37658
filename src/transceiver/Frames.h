#pragma once

// Frame forms on the wire between PC and transceiver.
//
//   short command    STX letter ETX                              PC -> transceiver: F ? 1 R
//   checked command  STX letter crcLo crcHi ETX (crc over letter) PC -> transceiver: G N +
//   escaped message  STX letter escaped-body ETX (letter as is)  PC -> transceiver: A
//   reply frame      STX escaped-payload ETX                     transceiver -> PC (receive)
//                    payload = letter, record data [, crcLo crcHi over all before]
//   marked reply     '*'|STX letter bytes... '!'|ETX, no escapes  transceiver -> PC (setup)
//
// Escape rule: a body byte below 0x20 travels as DLE, byte + 0x20; 0x20..0xFF go as they are,
// so STX, ETX and DLE never appear unescaped inside a body.

#include <cstdint>
#include <span>
#include <vector>

namespace varnek {

constexpr std::uint8_t STX = 0x02;
constexpr std::uint8_t ETX = 0x03;
constexpr std::uint8_t DLE = 0x10;
constexpr std::uint8_t MarkStart = 0x2A;  // '*'
constexpr std::uint8_t MarkEnd = 0x21;    // '!'

using Bytes = std::vector<std::uint8_t>;

Bytes escapeBody(std::span<const std::uint8_t> body);
Bytes shortCommand(char letter);
Bytes checkedCommand(char letter);
Bytes escapedMessage(char letter, std::span<const std::uint8_t> body);
// A reply frame as the transceiver sends it: STX, escaped payload, ETX. With `withCrc` the CRC
// (low byte first) over the payload is appended before escaping.
Bytes replyFrame(std::span<const std::uint8_t> payload, bool withCrc);

// Appends the CRC of `data` (low byte first), as frames carry it.
void appendCrc(Bytes& data);

}  // namespace varnek
