/*
 * Tests the manufacturer table after a seal-and-open round trip. ManufacturerWriter seals sample
 * rows into a temporary directory, and ManufacturerData::open reads them back by position, by
 * column name and through the typed accessors. Other tests check that ManufacturerLayout and
 * ManufacturerWriter refuse tables they cannot hold, as ManufacturerError reasons. More tests
 * check that the password can come from ProgramSettings and that the key is derived once for a
 * given password and file.
 */
#include "ManufacturerFixtures.h"

#include "base/ProgramSettings.h"
#include "db/ManufacturerData.h"
#include "db/ManufacturerError.h"
#include "db/ManufacturerKeyCache.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnek;
using namespace varnek::db;
using namespace varnek::db::testing;
using Reason = ManufacturerError::Reason;

namespace {

class ManufacturerDataTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("ozrdata.DB")) const { return dir.filePath(name); }
    // Seals with the minimum key-derivation limits so each test stays fast, and returns the sealed
    // file's path for open().
    QString seal(const ManufacturerWriter& w, const QString& name = QStringLiteral("ozrdata.DB")) const {
        w.save(path(name), kTestPassword, ManufacturerKdfLimits::minimum());
        return path(name);
    }
    QTemporaryDir dir;
};

// Runs f and returns the reason of the ManufacturerError it throws. Other exception types pass
// through to the test. If nothing is thrown, it records a failure and returns Damaged only because
// the function must return a value.
Reason reasonOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ManufacturerError& e) {
        return e.reason();
    }
    ADD_FAILURE() << "no ManufacturerError thrown";
    return Reason::Damaged;
}

}  // namespace

TEST_F(ManufacturerDataTest, ValuesComeBackByPositionNameAndAccessor) {
    const auto data = ManufacturerData::open(seal(sampleWriter()), kTestPassword);
    EXPECT_EQ(data->types(), (QStringList{"VX-12", "VX-24", "VX-36"}));
    EXPECT_EQ(data->layout().columns(), ManufacturerLayout::standardColumns());

    const auto row = data->findType(QStringLiteral("VX-24"));
    ASSERT_TRUE(row.has_value());
    // Column 0 holds the type and columns 1 to 30 its numbers, so the row's values are
    // cellValue(1, c) with c from 1 to 30.
    ASSERT_EQ(row->columnCount(), 31);
    EXPECT_EQ(row->type(), QStringLiteral("VX-24"));
    EXPECT_EQ(row->value(0).toString(), QStringLiteral("VX-24"));
    for (int c = 1; c < 31; ++c) EXPECT_EQ(row->value(c).toDouble(), cellValue(1, c)) << "column " << c;

    // The accessors map onto fixed columns: recommended is 1, Ires temperature 2-9, Ires voltage
    // 10-15, third standard 16, I3rd temperature 17-24 and I3rd voltage 25-30.
    EXPECT_EQ(row->recommended(), cellValue(1, 1));
    EXPECT_EQ(row->thirdStd(), cellValue(1, 16));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(row->resTempFactors()[i], cellValue(1, 2 + i));
        EXPECT_EQ(row->thirdTempFactors()[i], cellValue(1, 17 + i));
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(row->resVoltageFactors()[i], cellValue(1, 10 + i));
        EXPECT_EQ(row->thirdVoltageFactors()[i], cellValue(1, 25 + i));
    }
    // A name that differs from the layout's only in case still finds the column: column 13 gives
    // cellValue(1, 13) = 213.25.
    EXPECT_EQ(row->value(QStringLiteral("ires 0.7 P.U.")).toDouble(), cellValue(1, 13));
    EXPECT_EQ(row->value(QStringLiteral("ARRESTER TYPE")).toString(), QStringLiteral("VX-24"));
    // Index 31 is one past the last column, and "Ires 1.0 p.u." names no column in the layout, so
    // both throw DbError.
    EXPECT_THROW(row->value(31), DbError);
    EXPECT_THROW(row->value(QStringLiteral("Ires 1.0 p.u.")), DbError);
}

TEST_F(ManufacturerDataTest, FindTypeIsAnExactMatch) {
    const auto data = ManufacturerData::open(seal(sampleWriter()), kTestPassword);
    EXPECT_TRUE(data->findType(QStringLiteral("VX-36")).has_value());
    // Lookup is exact: different case, a trailing space, a prefix, an empty string and an SQL-like
    // string each find nothing.
    for (const char* absent : {"vx-36", "VX-36 ", "VX", "", "VX-36' OR '1'='1"})
        EXPECT_FALSE(data->findType(QString::fromUtf8(absent)).has_value()) << absent;
}

TEST_F(ManufacturerDataTest, NamedColumnsAreFoundWhereverTheFileKeepsThem) {
    // Free columns at 10-15 and 25-30, the voltage factors after them in another order.
    QStringList columns = ManufacturerLayout::standardColumns();
    QStringList named;
    // Appends pairs in the order third-voltage(5 - i), res-voltage(i), so column 31 + 2i holds
    // third factor 5 - i and column 32 + 2i holds res factor i.
    for (int i = 0; i < 6; ++i) named << ManufacturerLayout::thirdVoltageName(5 - i) << ManufacturerLayout::resVoltageName(i);
    for (int i = 0; i < 6; ++i) {
        columns[10 + i] = QStringLiteral("spare %1").arg(i);
        columns[25 + i] = QStringLiteral("spare %1").arg(6 + i);
    }
    columns << named;
    const auto data = ManufacturerData::open(seal(sampleWriter(columns)), kTestPassword);
    const auto row = data->findType(QStringLiteral("VX-12"));
    ASSERT_TRUE(row.has_value());
    for (int i = 0; i < 6; ++i) {
        // For example, with i = 0 the res factor comes from column 32 and the third factor 5 from
        // column 31, none of them from the spare columns.
        EXPECT_EQ(row->resVoltageFactors()[i], cellValue(0, 31 + 2 * i + 1));
        EXPECT_EQ(row->thirdVoltageFactors()[i], cellValue(0, 31 + 2 * (5 - i)));
    }
    // Temperature factors still come from their positions, so factor 7 is column 24.
    EXPECT_EQ(row->thirdTempFactors()[7], cellValue(0, 24));
}

TEST(ManufacturerLayoutTest, RefusesTablesTheProgramCannotRead) {
    const QStringList standard = ManufacturerLayout::standardColumns();
    const auto with = [&](int at, const QString& name) {
        QStringList c = standard;
        c[at] = name;
        return c;
    };
    QStringList swapped = standard;
    // Swapping puts column 10's voltage name at 5, where a positional temperature factor belongs.
    swapped.swapItemsAt(5, 10);  // "Ires 0.4 p.u." into a temperature factor's place
    const struct {
        const char* what;
        QStringList columns;
    } cases[] = {
        {"too few columns", standard.mid(0, 24)},
        {"column 0 not the type", with(0, QStringLiteral("Type"))},
        {"named column missing", with(12, QStringLiteral("spare"))},
        {"named column at a positional place", swapped},
        {"name given twice", with(30, QStringLiteral("ires 0.4 p.u."))},
        {"empty name", with(2, QStringLiteral(" "))},
        {"control character", with(2, QStringLiteral("a\nb"))},
    };
    // Only constructing the layout is needed. Each list must make the constructor throw BadLayout.
    for (const auto& c : cases)
        EXPECT_EQ(reasonOf([&] { ManufacturerLayout{c.columns}; }), Reason::BadLayout) << c.what;
}

TEST(ManufacturerWriterTest, RefusesRowsItCouldNotStoreFaithfully) {
    ManufacturerWriter w;
    // rowValues(0, 31) gives 30 numbers, one for each column after the type.
    w.addRow(QStringLiteral("VX-12"), rowValues(0, 31));
    std::vector<double> nan = rowValues(1, 31);
    nan[4] = std::nan("");
    const struct {
        const char* what;
        QString type;
        std::vector<double> values;
    } cases[] = {
        {"repeated type", QStringLiteral("VX-12"), rowValues(1, 31)},
        {"empty type", QStringLiteral("  "), rowValues(1, 31)},
        {"short row", QStringLiteral("VX-24"), rowValues(1, 30)},
        {"not a number", QStringLiteral("VX-24"), nan},
    };
    // The cases give a type already added, a type of only whitespace, 29 numbers (rowValues(1,
    // 30)), and a NaN. rowCount staying 1 shows that no refused row was kept.
    for (const auto& c : cases) EXPECT_EQ(reasonOf([&] { w.addRow(c.type, c.values); }), Reason::BadLayout) << c.what;
    EXPECT_EQ(w.rowCount(), 1);
}

TEST_F(ManufacturerDataTest, OpensWithThePasswordFromTheProgramSettings) {
    const QString file = seal(sampleWriter());
    const QString defaults = path(QStringLiteral("varnek.conf"));
    {
        QSettings conf(defaults, QSettings::IniFormat);
        conf.setValue(ProgramSettings::kManufacturerPassword, kTestPassword);
    }
    auto userStore = [&](const char* name) {
        return std::make_unique<QSettings>(path(QString::fromLatin1(name)), QSettings::IniFormat);
    };
    EXPECT_EQ(ManufacturerData::open(file, ProgramSettings(userStore("user1.ini"), defaults))->types().size(), 3);

    try {
        // The defaults file does not exist, so no password is found. The error must name the
        // settings key, so the user knows what to set.
        ManufacturerData::open(file, ProgramSettings(userStore("user2.ini"), path(QStringLiteral("none.conf"))));
        FAIL() << "opened without a password";
    } catch (const ManufacturerError& e) {
        EXPECT_EQ(e.reason(), Reason::NoPassword);
        EXPECT_TRUE(e.text().contains(ProgramSettings::kManufacturerPassword)) << e.what();
    }
}

TEST_F(ManufacturerDataTest, MissingFileIsNamedInTheError) {
    try {
        ManufacturerData::open(path(QStringLiteral("absent.DB")), kTestPassword);
        FAIL();
    } catch (const ManufacturerError& e) {
        EXPECT_EQ(e.reason(), Reason::MissingFile);
        EXPECT_TRUE(e.text().contains(path(QStringLiteral("absent.DB")))) << e.what();
    }
}

TEST_F(ManufacturerDataTest, TheKeyIsDerivedOncePerPasswordAndFile) {
    const QString file = seal(sampleWriter());
    ManufacturerData::open(file, kTestPassword);
    // The first open has already derived the key, so reopening the same file with the same
    // password must not derive it again.
    const std::size_t before = ManufacturerKeyCache::derivationCount();
    ManufacturerData::open(file, kTestPassword);
    EXPECT_EQ(ManufacturerKeyCache::derivationCount(), before);

    // The cached key of the right password never opens the file for a wrong one.
    EXPECT_EQ(reasonOf([&] { ManufacturerData::open(file, QStringLiteral("test-pass-2")); }), Reason::WrongPassword);
    // A wrong password costs exactly one new derivation, and the right password's key still opens
    // the file afterwards.
    EXPECT_EQ(ManufacturerKeyCache::derivationCount(), before + 1);
    EXPECT_NO_THROW(ManufacturerData::open(file, kTestPassword));
}
