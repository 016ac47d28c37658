#pragma once

// Captured link traffic as hex text, one step a line, replayed by ReplayTest:
//
//   # comment                   ignored, as are blank lines
//   reader escaped|marked       which reader delivers the frames of this capture
//   out <hex bytes>             the PC wrote these bytes
//   in [@ms] <hex bytes>        one read from the adapter returned these bytes, after ms of silence
//   frame <hex bytes>           the next frame the reader must deliver
//   intact                      the frame just delivered carries an intact checksum
//   timeout                     the next read gets nothing within its wait
//
// A line that starts with white space continues the bytes of the line above.

#include "transceiver/Frames.h"

#include <filesystem>
#include <string>
#include <vector>

namespace varnek::test {

struct CaptureStep {
    enum class Kind { Reader, Out, In, Frame, Intact, Timeout };
    Kind kind = Kind::In;
    Bytes bytes;
    int delayMs = 0;
    std::string word;  // the reader's name for Kind::Reader
    int line = 0;
};

// Throws std::runtime_error naming the file and line of the first thing it cannot read.
std::vector<CaptureStep> readCaptureFile(const std::filesystem::path& path);

}  // namespace varnek::test
