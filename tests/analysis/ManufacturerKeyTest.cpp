// The leakage current window has the manufacturer data's key made in the background when it
// opens, so the user's first phase choice does not wait for the derivation.
#include "analysis/LeakageSession.h"

#include "base/ProgramSettings.h"
#include "db/ManufacturerKeyCache.h"
#include "db/ManufacturerWriter.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

namespace varnek::analysis {
namespace {

class ManufacturerKeyTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("ozrdata.DB"));
    ProgramSettings settings{std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat),
                             QString()};

    void write(const QString& password) {
        db::ManufacturerWriter writer;
        std::vector<double> numbers(writer.layout().columnCount() - 1, 1.0);
        numbers.back() = 250.0;
        writer.addRow(QStringLiteral("VX-24"), numbers);
        writer.save(file, password, db::ManufacturerKdfLimits::minimum());
    }
};

TEST_F(ManufacturerKeyTest, TheKeyIsMadeBeforeTheFirstLookup) {
    write(QStringLiteral("pw-prepared"));
    settings.setValue(ProgramSettings::kManufacturerPassword, QStringLiteral("pw-prepared"));
    // The writer kept the key it sealed the file with; a new process would not have it.
    db::ManufacturerKeyCache::forget();
    const std::size_t before = db::ManufacturerKeyCache::derivationCount();
    prepareManufacturerKey(file, &settings);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(db::ManufacturerKeyCache::derivationCount(), before + 1);

    const auto lookup = manufacturerLookup(file, &settings);
    EXPECT_TRUE(lookup(QStringLiteral("VX-24")).has_value());
    EXPECT_EQ(db::ManufacturerKeyCache::derivationCount(), before + 1) << "the lookup derived again";
}

// Nothing to prepare: no password, no file, or a file the password does not open. The lookup is
// left to report what is wrong, as before.
TEST_F(ManufacturerKeyTest, WhatCannotBePreparedIsLeftToTheLookup) {
    write(QStringLiteral("pw-right"));
    const std::size_t before = db::ManufacturerKeyCache::derivationCount();
    prepareManufacturerKey(file, &settings);  // no password in the settings
    prepareManufacturerKey(dir.filePath(QStringLiteral("absent.DB")), &settings);
    prepareManufacturerKey(file, nullptr);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(db::ManufacturerKeyCache::derivationCount(), before);

    settings.setValue(ProgramSettings::kManufacturerPassword, QStringLiteral("pw-wrong"));
    prepareManufacturerKey(file, &settings);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_ANY_THROW(manufacturerLookup(file, &settings)(QStringLiteral("VX-24")));
}

}  // namespace
}  // namespace varnek::analysis
