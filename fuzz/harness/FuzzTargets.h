#pragma once

// The fuzz harnesses: each takes one input, runs the code where outside bytes enter, and checks
// what it can of the result (FuzzCheck.h). The libFuzzer executables call one each; the
// regression test replays the saved inputs of every one.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnek::fuzz {

using Harness = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // executable fuzz_<name>, corpus and regression folder <name>
    Harness run;
};

// Reply frames through EscapedFrameScanner and USB_ftdi over a MemoryStream, in any chunking.
int linkEscaped(const std::uint8_t* data, std::size_t size);
// Marked replies through MarkedReplyScanner and USB_ftdi, likewise.
int linkMarked(const std::uint8_t* data, std::size_t size);
// 'K' record data through evaluateResistiveRecord, with a registered arrester and manufacturer row
// made from the input.
int resistiveRecord(const std::uint8_t* data, std::size_t size);
// 'F' record data through evaluateTotalRecord.
int totalRecord(const std::uint8_t* data, std::size_t size);
// The receive dialogue with the transceiver's answers from the input, then the save of every row.
int receiveDialogue(const std::uint8_t* data, std::size_t size);
// Surge blocks through SurgeDownload::handleBlock, then saveSurges.
int surgeBlock(const std::uint8_t* data, std::size_t size);
// Setup entries built from arrester rows of any content, stored and read back.
int setupEntry(const std::uint8_t* data, std::size_t size);
// Template expansion, Windows-1252 and the HTML reports over records of any content.
int templateExpansion(const std::uint8_t* data, std::size_t size);
// The archive check of import and merge, then the import or merge itself.
int archive(const std::uint8_t* data, std::size_t size);
// A Paradox table with its blob file through the reader, then taken in as resistive readings.
int paradoxTable(const std::uint8_t* data, std::size_t size);
// A fleet server's binary COPY stream through the reader into rows of one table's fields.
int pgCopy(const std::uint8_t* data, std::size_t size);

const std::vector<Target>& targets();

}  // namespace varnek::fuzz
