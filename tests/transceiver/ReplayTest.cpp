// Replays the captures in tests/data/transceiver through the link and checks every frame it
// delivers against the capture.

#include "CaptureFile.h"
#include "LinkHarness.h"

#include "transceiver/Crc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace varnek::test {
namespace {

namespace fs = std::filesystem;

// Lists the .hex captures under the test data directory, sorted so that the test instances always
// come in the same order.
std::vector<fs::path> captures() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(VARNEK_TEST_DATA_DIR) / "transceiver"))
        if (entry.path().extension() == ".hex") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class Replay : public ::testing::TestWithParam<fs::path> {};

// Steps run in file order. Out writes and checks that exactly one unchanged write reached the
// stream. In scripts a chunk with its delay. Frame and Timeout read with whichever reader the last
// Reader step chose.
TEST_P(Replay, DeliversTheCapturedFrames) {
    const std::vector<CaptureStep> steps = readCaptureFile(GetParam());
    LinkHarness h;
    ASSERT_TRUE(h.link->Open());
    // Reads use the escaped reader until a Reader step names "marked", and a later Reader step
    // with any other word switches back.
    bool marked = false;
    Bytes last;
    int frames = 0;
    for (const CaptureStep& step : steps) {
        SCOPED_TRACE("line " + std::to_string(step.line));
        switch (step.kind) {
        case CaptureStep::Kind::Reader:
            marked = step.word == "marked";
            break;
        case CaptureStep::Kind::Out: {
            const std::size_t before = h.log->writes.size();
            ASSERT_EQ(h.link->Write(step.bytes), LinkResult::LinkOk);
            ASSERT_EQ(h.log->writes.size(), before + 1);
            EXPECT_EQ(h.log->writes.back(), step.bytes);
            break;
        }
        case CaptureStep::Kind::In:
            h.stream->addChunk(step.bytes, step.delayMs);
            break;
        case CaptureStep::Kind::Frame: {
            const LinkHarness::Read read = marked ? h.readMarked() : h.readEscaped();
            ASSERT_EQ(read.result, LinkResult::LinkOk);
            EXPECT_EQ(read.bytes.size(), step.bytes.size());
            EXPECT_EQ(read.bytes, step.bytes);
            last = read.bytes;
            ++frames;
            break;
        }
        case CaptureStep::Kind::Intact:
            ASSERT_FALSE(last.empty());
            // An intact frame gives zero when the CRC runs from CrcInitial over the payload and
            // its CRC bytes, leaving out the closing ETX.
            EXPECT_EQ(ComputeCrc(CrcInitial, last.data(), static_cast<int>(last.size()) - 1), 0);
            break;
        case CaptureStep::Kind::Timeout: {
            const LinkHarness::Read read = marked ? h.readMarked() : h.readEscaped();
            EXPECT_EQ(read.result, LinkResult::LinkTimeout);
            break;
        }
        }
    }
    EXPECT_GT(frames, 0) << "a capture without frames checks nothing";
    // Every captured byte must belong to some checked frame; leftovers would mean the capture was
    // cut off or misread.
    EXPECT_EQ(h.link->pendingCount(), 0) << "bytes left over after the last frame";
}

INSTANTIATE_TEST_SUITE_P(Captures, Replay, ::testing::ValuesIn(captures()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             // Test names come from the file stem. gtest accepts only letters,
                             // digits and underscores in a parameter name, so every other
                             // character becomes '_'.
                             std::string name = info.param.stem().string();
                             std::replace_if(name.begin(), name.end(),
                                             [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

}  // namespace
}  // namespace varnek::test
