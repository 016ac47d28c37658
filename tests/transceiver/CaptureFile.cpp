/*
 * Parses a capture file line by line into CaptureSteps in file order, and each step keeps the
 * number of its source line. A line that starts with white space adds its hex bytes to the
 * previous step instead of making a new one. Any line it cannot read throws std::runtime_error
 * prefixed with the file and line number, so parsing stops at the first fault.
 */
#include "CaptureFile.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace varnek::test {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, int line, const std::string& why) {
    throw std::runtime_error(path.string() + ":" + std::to_string(line) + ": " + why);
}

// Reads the remaining words as bytes, and each word must be exactly two hex digits. So 0A is
// accepted, while A, 0x0A and 1G are refused.
void appendHex(std::istringstream& words, Bytes& bytes, const std::filesystem::path& path, int line) {
    std::string word;
    while (words >> word) {
        std::size_t used = 0;
        unsigned long value = 0;
        try {
            value = std::stoul(word, &used, 16);
        } catch (const std::exception&) {
            // A word that stoul cannot parse at all is forced to fail the check below.
            used = 0;
        }
        if (word.size() != 2 || used != 2 || value > 0xFF) fail(path, line, "not a hex byte: " + word);
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
}

}  // namespace

std::vector<CaptureStep> readCaptureFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    std::vector<CaptureStep> steps;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        // Drops the carriage return left by CRLF line endings.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.find_first_not_of(" \t") == std::string::npos) continue;
        std::istringstream words(text);
        if (text[0] == ' ' || text[0] == '\t') {
            if (steps.empty()) fail(path, line, "continuation without a line to continue");
            appendHex(words, steps.back().bytes, path, line);
            continue;
        }
        std::string keyword;
        words >> keyword;
        // Only the first character marks a comment, so "#x" counts as a comment as well.
        if (keyword[0] == '#') continue;
        CaptureStep step;
        step.line = line;
        if (keyword == "reader") {
            step.kind = CaptureStep::Kind::Reader;
            words >> step.word;
            if (step.word != "escaped" && step.word != "marked") fail(path, line, "unknown reader");
        } else if (keyword == "out" || keyword == "in" || keyword == "frame") {
            step.kind = keyword == "out"  ? CaptureStep::Kind::Out
                        : keyword == "in" ? CaptureStep::Kind::In
                                          : CaptureStep::Kind::Frame;
            // Only in lines take the optional "@ms" delay, which must be a non-negative integer;
            // without it, the first word is read as a hex byte. For example, "in @20 02 03" waits
            // 20 ms and then returns two bytes.
            if (step.kind == CaptureStep::Kind::In && words.peek() != EOF) {
                words >> std::ws;
                if (words.peek() == '@') {
                    words.get();
                    if (!(words >> step.delayMs) || step.delayMs < 0) fail(path, line, "bad delay");
                }
            }
            appendHex(words, step.bytes, path, line);
        } else if (keyword == "intact") {
            step.kind = CaptureStep::Kind::Intact;
        } else if (keyword == "timeout") {
            step.kind = CaptureStep::Kind::Timeout;
        } else {
            fail(path, line, "unknown keyword " + keyword);
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

}  // namespace varnek::test
