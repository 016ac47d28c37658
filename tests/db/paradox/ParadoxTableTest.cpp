// Reading the Paradox tables of an earlier installation, as varnek-paradox-fixture wrote them.
#include "LegacyData.h"

#include "db/DbError.h"
#include "db/ParadoxTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace varnek;
using db::ParadoxKind;
using db::ParadoxTable;

namespace {

QString fixture(const QString& relative) { return QDir(QStringLiteral(VARNEK_PARADOX_FIXTURES)).filePath(relative); }

QString refusal(const QString& path) {
    try {
        ParadoxTable table(path);
        for (int i = 0; i < table.recordCount(); ++i) table.record(i);
    } catch (const db::DbError& e) {
        return e.text();
    }
    return {};
}

TEST(ParadoxTable, ReadsEveryFieldKindAsTypedValues) {
    const ParadoxTable table(fixture(QStringLiteral("kinds/kinds.DB")));
    const std::vector<std::pair<QString, ParadoxKind>> expected = {
        {"Alpha", ParadoxKind::Alpha},       {"Date", ParadoxKind::Date},          {"Short", ParadoxKind::ShortInteger},
        {"Long", ParadoxKind::LongInteger},  {"Currency", ParadoxKind::Currency},  {"Number", ParadoxKind::Number},
        {"Logical", ParadoxKind::Logical},   {"Memo", ParadoxKind::Memo},          {"Blob", ParadoxKind::Blob},
        {"Graphic", ParadoxKind::Graphic},   {"Time", ParadoxKind::Time},          {"Timestamp", ParadoxKind::Timestamp},
        {"AutoInc", ParadoxKind::AutoIncrement}, {"BCD", ParadoxKind::Bcd},        {"Bytes", ParadoxKind::Bytes},
    };
    ASSERT_EQ(table.fields().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table.fields()[i].name, expected[i].first);
        EXPECT_EQ(table.fields()[i].kind, expected[i].second) << expected[i].first.toStdString();
    }
    EXPECT_EQ(table.fieldIndex(QStringLiteral("timestamp")), 11);
    EXPECT_EQ(table.codePage(), 1252);
    EXPECT_FALSE(table.isProtected());
    ASSERT_EQ(table.recordCount(), 3);

    const auto first = table.record(0);
    EXPECT_EQ(first[0].toString(), QStringLiteral("Grüße €"));
    EXPECT_EQ(first[1].toString(), QStringLiteral("1999-12-31"));
    EXPECT_EQ(first[2].toLongLong(), -1234);
    EXPECT_EQ(first[3].toLongLong(), -2000000000);
    EXPECT_DOUBLE_EQ(first[4].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(first[5].toDouble(), -0.125);
    EXPECT_EQ(first[6].typeId(), QMetaType::Bool);
    EXPECT_TRUE(first[6].toBool());
    EXPECT_EQ(first[7].toString(), QStringLiteral("kurz"));           // within the record
    EXPECT_EQ(first[8].toByteArray(), QByteArray("\x01\x02\x03", 3));  // within the record
    EXPECT_EQ(first[9].toByteArray(), QByteArray(600, 'g'));           // a picture in the blob file
    EXPECT_EQ(first[10].toString(), QStringLiteral("00:00:00"));
    EXPECT_EQ(first[11].toString(), QStringLiteral("2000-02-29 00:00:00"));
    EXPECT_EQ(first[12].toLongLong(), 1);
    EXPECT_EQ(first[13].toString(), QStringLiteral("-12.50"));
    EXPECT_EQ(first[14].toByteArray(), QByteArray("\x01\x00\x02\x00\x00\x00", 6));

    const auto second = table.record(1);
    EXPECT_EQ(second[0].toString(), QStringLiteral("Œuvre"));
    EXPECT_EQ(second[3].toLongLong(), 99999999);
    EXPECT_DOUBLE_EQ(second[4].toDouble(), 0.0);
    EXPECT_FALSE(second[6].toBool());
    EXPECT_EQ(second[7].toString(), QStringLiteral("Überspannungsableiter ") + QString(3000, QLatin1Char('x')));  // a block of its own
    EXPECT_EQ(second[8].toByteArray(), legacy::waveform(9));  // a shared block
    EXPECT_EQ(second[10].toString(), QStringLiteral("23:59:59"));
    EXPECT_EQ(second[11].toString(), QStringLiteral("2024-01-31 14:25:01"));
    EXPECT_EQ(second[13].toString(), QStringLiteral("7.25"));

    // An empty record: every field empty, the zero of a long integer included.
    for (const QVariant& v : table.record(2)) EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
    EXPECT_THROW(table.record(3), db::DbError);
}

TEST(ParadoxTable, ReadsTheReadingsOfAnInstallationWithTheirBlobs) {
    // The table is LCData.DB, its blob file lcdata.MB.
    const ParadoxTable table(fixture(QStringLiteral("lcmdata/LCData.DB")));
    EXPECT_TRUE(table.blobPath().endsWith(QStringLiteral("/lcdata.MB")));
    ASSERT_EQ(std::size_t(table.recordCount()), legacy::resistive().size());
    for (int i = 0; i < table.recordCount(); ++i) {
        const legacy::Resistive& r = legacy::resistive()[std::size_t(i)];
        const auto v = table.record(i);
        EXPECT_EQ(v[0].toLongLong(), r.arrester);
        EXPECT_EQ(v[1].toString(), QString::fromLatin1(r.myDate));
        EXPECT_EQ(v[2].toInt(), r.temp);
        EXPECT_DOUBLE_EQ(v[4].toDouble(), r.resCurrent);
        EXPECT_EQ(v[7].toString(), r.note ? QString::fromUtf16(r.note) : QString());
        EXPECT_EQ(v[8].toByteArray(), legacy::waveform(r.wave)) << "record " << i;
    }
}

TEST(ParadoxTable, AnEmptyTableHasItsFieldsAndNoRecords) {
    const ParadoxTable table(fixture(QStringLiteral("lcmdata/surge2Temp.DB")));
    EXPECT_EQ(table.fields().size(), 6u);
    EXPECT_EQ(table.recordCount(), 0);
}

TEST(ParadoxTable, BrokenFilesAreRefusedWithTheReason) {
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"broken/truncated/LCData.DB", "is cut short"},
        {"broken/mb-missing/LCData.DB", "the blob file LCData.MB is missing"},
        {"broken/mb-short/LCData.DB", "beyond the end of lcdata.MB"},
        {"lcmdata/arrester.PX", "is not a Paradox table"},
        {"lcmdata/lcdata.MB", "is not a Paradox table"},
        {"archives/legacy.zip", "is not a Paradox table"},
    };
    for (const auto& c : cases) {
        const QString why = refusal(fixture(QString::fromLatin1(c.file)));
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.reason))) << c.file << ": " << why.toStdString();
    }
}

// The library trusts the header: it follows the chain of blocks from the first one named, without
// a bound of its own, and takes a key from wherever the version puts it. A chain that leaves the
// file or runs in a circle, or a key it would read from nowhere, would keep it reading forever.
TEST(ParadoxTable, HeadersTheLibraryWouldFollowForeverAreRefusedFirst) {
    QFile in(fixture(QStringLiteral("lcmdata/LCData.DB")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray sound = in.readAll();
    const qsizetype firstBlock = 2048;  // the fixture's header size; its one block follows
    const struct {
        const char* what;
        std::vector<std::pair<qsizetype, QByteArray>> bytes;  // offset, bytes written there
        const char* reason;
    } cases[] = {
        {"no blocks counted, records 0, but a first block named",
         {{6, QByteArray(4, 0)}, {12, QByteArray(2, 0)}},
         "points to block 1 of 0"},
        {"first block beyond the blocks counted", {{14, QByteArray("\x02\x00", 2)}}, "points to block 2 of 1"},
        {"the one block names itself as next", {{firstBlock, QByteArray("\x01\x00", 2)}}, "in a circle"},
        {"a version the library does not know", {{0x39, QByteArray("\x0f", 1)}}, "version this program does not know (15)"},
        {"a version without the second key, first key saying it is there",
         {{0x39, QByteArray("\x04", 1)}, {0x25, QByteArray("\x00\xff\x00\xff", 4)}},
         "names no key for its version (4)"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        QByteArray bytes = sound;
        for (const auto& [at, patch] : c.bytes) bytes.replace(at, patch.size(), patch);
        const QString path = dir.filePath(QStringLiteral("LCData.DB"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        const QString why = refusal(path);
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.reason))) << c.what << ": " << why.toStdString();
    }
}

TEST(ParadoxTable, BlobFilesInSeveralLetterCasesAreRefusedAsAmbiguous) {
    QTemporaryDir dir;
    for (const QString& name : {QStringLiteral("LCData.DB"), QStringLiteral("lcdata.MB")})
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("lcmdata/") + name), dir.filePath(name)));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("lcmdata/lcdata.MB")), dir.filePath(QStringLiteral("LCDATA.mb"))));
    const QString why = refusal(dir.filePath(QStringLiteral("LCData.DB")));
    EXPECT_TRUE(why.contains(QStringLiteral("several blob files"))) << why.toStdString();
}

TEST(ParadoxTable, AProtectedTableIsReadWithoutItsPassword) {
    const ParadoxTable open(fixture(QStringLiteral("manufacturerdb-open/ozrdata.DB")));
    const ParadoxTable sealed(fixture(QStringLiteral("manufacturerdb/ozrdata.DB")), ParadoxTable::Protection::Read);
    EXPECT_FALSE(open.isProtected());
    EXPECT_TRUE(sealed.isProtected());
    ASSERT_EQ(sealed.recordCount(), open.recordCount());
    for (int i = 0; i < open.recordCount(); ++i) EXPECT_EQ(sealed.record(i), open.record(i));
    EXPECT_EQ(sealed.record(1)[0].toString(), QStringLiteral("VX-120 R Ø"));
    // Not where the tables of an installation are read.
    EXPECT_TRUE(refusal(fixture(QStringLiteral("manufacturerdb/ozrdata.DB"))).contains(QStringLiteral("is password-protected")));
}

}  // namespace

namespace {

// Tables damaged at random places: each is read to its end or refused, never read beyond what
// its files hold (the AddressSanitizer run watches the reader).
TEST(ParadoxTable, DamagedTablesAreReadOrRefusedButNeverOverrun) {
    QTemporaryDir dir;
    const QStringList files = {QStringLiteral("LCData.DB"), QStringLiteral("lcdata.MB")};
    QByteArray sound[2];
    for (int f = 0; f < 2; ++f) {
        QFile in(fixture(QStringLiteral("lcmdata/") + files[f]));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        sound[f] = in.readAll();
    }
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        for (int f = 0; f < 2; ++f) {
            QByteArray bytes = sound[f];
            // The header and the records of the table, the block heads of the blob file.
            const int changes = 1 + int(next() % 4);
            for (int c = 0; c < changes; ++c) {
                const qsizetype at = f == 0 ? (next() % 2 ? qsizetype(next() % 0x80) : qsizetype(next() % bytes.size()))
                                            : qsizetype(4096 * (1 + next() % 2) + next() % 340);
                if (at < bytes.size()) bytes[at] = char(next());
            }
            QFile out(dir.filePath(files[f]));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        if (!refusal(dir.filePath(files[0])).isEmpty()) ++refused;
    }
    EXPECT_GT(refused, 0);
}

}  // namespace
