/*
 * Tests the manufacturer file that the build tree ships. Opened with the build tree's default
 * settings or the shipped password, it must hold eight types in the standard layout. Each row must
 * pass plausibility checks on its currents and factors, and the cost parameters in the file header
 * must equal the interactive limits.
 */
#include "ManufacturerFixtures.h"

#include "base/DataPaths.h"
#include "base/ProgramSettings.h"
#include "db/ManufacturerData.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace varnek;
using namespace varnek::db;
using namespace varnek::db::testing;

namespace {

// The build tree is laid out as a portable installation: the sample data and the default
// settings beside the executables.
const DataPaths& buildTree() {
    // Built once and shared by all tests, since the build directory does not change while they
    // run.
    static const DataPaths paths = DataPaths::forExecutable(QStringLiteral(VARNEK_BUILD_DIR));
    return paths;
}

template <std::size_t N>
void expectFactorsThroughOne(const std::array<double, N>& f, std::size_t standardAt, const QString& what) {
    // The factor at standardAt must be exactly 1, and the factors must fall strictly from first to
    // last. With N = 8, that is seven comparisons.
    EXPECT_EQ(f[standardAt], 1.0) << what.toStdString();
    for (std::size_t i = 0; i + 1 < N; ++i) EXPECT_GT(f[i], f[i + 1]) << what.toStdString() << " at " << i;
}

}  // namespace

TEST(ShippedManufacturerDataTest, OpensWithTheDefaultSettingsOfTheBuildTree) {
    ASSERT_FALSE(shippedPassword().isEmpty());
    const ProgramSettings settings(nullptr, buildTree().defaultSettingsFile);
    const auto data = ManufacturerData::open(buildTree().manufacturerFile(), settings);
    EXPECT_EQ(data->types().size(), 8);
    EXPECT_EQ(data->layout().columns(), ManufacturerLayout::standardColumns());
}

TEST(ShippedManufacturerDataTest, ValuesArePhysicallyPlausible) {
    const auto data = ManufacturerData::open(buildTree().manufacturerFile(), shippedPassword());
    for (const ManufacturerRow& row : data->rows()) {
        const QString t = row.type();
        EXPECT_GE(row.recommended(), 100.0) << t.toStdString();
        EXPECT_LE(row.recommended(), 1000.0) << t.toStdString();
        // The third standard value must lie between 10 and 30 percent of the recommended value.
        EXPECT_GE(row.thirdStd() / row.recommended(), 0.1) << t.toStdString();
        EXPECT_LE(row.thirdStd() / row.recommended(), 0.3) << t.toStdString();
        // Exactly 1 at +20 °C and 0.7 p.u.; more current below, less above.
        expectFactorsThroughOne(row.resTempFactors(), 3, t + QStringLiteral(" Ires TF"));
        expectFactorsThroughOne(row.thirdTempFactors(), 3, t + QStringLiteral(" I3rd TF"));
        expectFactorsThroughOne(row.resVoltageFactors(), 3, t + QStringLiteral(" Ires p.u."));
        expectFactorsThroughOne(row.thirdVoltageFactors(), 3, t + QStringLiteral(" I3rd p.u."));
    }
}

TEST(ShippedManufacturerDataTest, IsSealedWithTheInteractiveKeyCost) {
    const QByteArray file = readAll(buildTree().manufacturerFile());
    // The operations limit is in bytes 12 to 15 and the memory limit in bytes 16 to 23, so at
    // least 24 bytes are needed.
    ASSERT_GE(file.size(), 24);
    std::uint32_t ops = 0;
    std::uint64_t mem = 0;
    // The bytes are read little-endian, from the highest byte down. For example, bytes 04 00 00 00
    // give 4.
    for (int i = 3; i >= 0; --i) ops = (ops << 8) | static_cast<unsigned char>(file[12 + i]);
    for (int i = 7; i >= 0; --i) mem = (mem << 8) | static_cast<unsigned char>(file[16 + i]);
    EXPECT_EQ(ops, ManufacturerKdfLimits::interactive().opsLimit);
    EXPECT_EQ(mem, ManufacturerKdfLimits::interactive().memLimit);
}
