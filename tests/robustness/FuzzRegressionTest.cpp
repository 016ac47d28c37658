// Replays every input kept in tests/data/fuzz/<target>/ through its fuzz harness. Each is an input
// that once broke a property the harness checks (see fuzz/harness/); the property must hold now.

#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One kept input: the harness target it is replayed through and the file holding its bytes.
struct Kept {
    const varnek::fuzz::Target* target;
    fs::path file;
};

// Targets with no folder are skipped, and only regular files are taken. Files are sorted because
// directory_iterator gives no fixed order; sorting keeps the run order and the generated test
// names the same from run to run.
std::vector<Kept> keptInputs() {
    std::vector<Kept> kept;
    const fs::path root = fs::path(VARNEK_TEST_DATA_DIR) / "fuzz";
    for (const varnek::fuzz::Target& t : varnek::fuzz::targets()) {
        const fs::path dir = root / t.name;
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) kept.push_back({&t, f});
    }
    return kept;
}

class FuzzRegression : public ::testing::TestWithParam<Kept> {};

TEST_P(FuzzRegression, HarnessPropertiesHold) {
    const Kept& k = GetParam();
    std::ifstream in(k.file, std::ios::binary);
    ASSERT_TRUE(in) << k.file;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int failures = 0;
    // The handler is swapped in for this one run and the previous one put back after, so each
    // broken property is reported as a test failure naming the file, and later tests see the old
    // handler.
    const auto previous = varnek::fuzz::setFailureHandler([&](const std::string& where, const std::string& what) {
        ++failures;
        ADD_FAILURE() << k.file.string() << "\n" << where << ": " << what;
    });
    k.target->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    varnek::fuzz::setFailureHandler(previous);
    EXPECT_EQ(failures, 0);
}

// gtest accepts only letters, digits and underscores in parameter names, so every other character
// becomes '_': target "csv" with file "crash-1.bin" gives "csv_crash_1_bin".
std::string caseName(const ::testing::TestParamInfo<Kept>& info) {
    std::string name = std::string(info.param.target->name) + "_" + info.param.file.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kept, FuzzRegression, ::testing::ValuesIn(keptInputs()), caseName);

// This is the other direction of keptInputs: a folder whose name matches no target would never be
// replayed, so it fails here. Plain files at the root are ignored.
TEST(FuzzRegressionData, EveryKeptFolderBelongsToATarget) {
    const fs::path root = fs::path(VARNEK_TEST_DATA_DIR) / "fuzz";
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_directory()) continue;
        bool known = false;
        for (const varnek::fuzz::Target& t : varnek::fuzz::targets()) known = known || entry.path().filename() == t.name;
        EXPECT_TRUE(known) << entry.path();
    }
}

}  // namespace
