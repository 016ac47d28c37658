/*
 * Tests the list and the type check of ArresterTypes. The source is a manufacturer file that SetUp
 * writes with three types, and its password is stored in the settings given to ArresterTypes. The
 * tests cover the listing order, exact matching, and a file that does not exist.
 */
#include "admin/ArresterTypes.h"
#include "base/ProgramSettings.h"
#include "db/DbError.h"
#include "db/ManufacturerWriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnek;
using namespace varnek::admin;

namespace {

class ArresterTypesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Initialised from dir, which is declared first and so exists by then.
    QString file = dir.filePath(QStringLiteral("ozrdata.DB"));
    ProgramSettings settings{std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat),
                             QString()};

    void SetUp() override {
        db::ManufacturerWriter writer;
        const int numbers = writer.layout().columnCount() - 1;
        // Each row gets columnCount() - 1 numbers besides its type name, all 1.0.
        for (const char* type : {"VX-24", "AB 96'x", "VX-12"}) writer.addRow(QString::fromUtf8(type), std::vector<double>(numbers, 1.0));
        writer.save(file, QStringLiteral("pw-admin"), db::ManufacturerKdfLimits::minimum());
        // The file's password is saved under kManufacturerPassword in the settings ArresterTypes
        // is given.
        settings.setValue(ProgramSettings::kManufacturerPassword, QStringLiteral("pw-admin"));
    }
};

TEST_F(ArresterTypesTest, ListsTheTypesInTheDataOrder) {
    // The list keeps the written order, not sorted order: "AB 96'x" would sort first but stays
    // second.
    EXPECT_EQ(ArresterTypes(file, &settings).list(), (QStringList{"VX-24", "AB 96'x", "VX-12"}));
}

TEST_F(ArresterTypesTest, ChecksTypesExactly) {
    const ArresterTypes types(file, &settings);
    // Matching is exact. A different case or a trailing space makes a type Unknown, and the empty
    // text counts as Known.
    const std::pair<QString, ArresterTypes::Check> cases[] = {
        {"VX-24", ArresterTypes::Check::Known},   {"AB 96'x", ArresterTypes::Check::Known},
        {"", ArresterTypes::Check::Known},        {"vx-24", ArresterTypes::Check::Unknown},
        {"VX-24 ", ArresterTypes::Check::Unknown}, {"VX' OR '1'='1", ArresterTypes::Check::Unknown},
    };
    for (const auto& [type, expected] : cases) {
        QString message;
        EXPECT_EQ(types.check(type, &message), expected) << type.toStdString();
        // Neither Known nor Unknown sets a message.
        EXPECT_TRUE(message.isEmpty());
    }
}

TEST_F(ArresterTypesTest, MissingDataIsReportedNotTakenForAnUnknownType) {
    const ArresterTypes types(dir.filePath(QStringLiteral("none.DB")), &settings);
    QString message;
    // A missing file is Unavailable with a message, not Unknown, and list() throws DbError rather
    // than returning nothing.
    EXPECT_EQ(types.check(QStringLiteral("VX-24"), &message), ArresterTypes::Check::Unavailable);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_THROW(types.list(), db::DbError);
}

}  // namespace
