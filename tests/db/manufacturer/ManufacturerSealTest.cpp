/*
 * Tests the sealed file format of ManufacturerCipher. SetUp seals the sample table once and keeps
 * its bytes. The tests flip single bits, cut the file short or extend it, and check that opening
 * fails with the reason that fits the part changed. Other tests check that the file is not a
 * readable SQLite database, that no plain text from the table shows in it, that each seal uses
 * fresh random bytes, and that sealing refuses key-derivation limits out of range.
 */
#include "ManufacturerFixtures.h"

#include "db/ManufacturerCipher.h"
#include "db/ManufacturerData.h"
#include "db/ManufacturerError.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

using namespace varnek::db;
using namespace varnek::db::testing;
using Reason = ManufacturerError::Reason;

namespace {

class ManufacturerSealTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = dir.filePath(QStringLiteral("ozrdata.DB"));
        sampleWriter().save(file, kTestPassword, ManufacturerKdfLimits::minimum());
        sealed = readAll(file);
        // Later tests index into the header and the tag, so the file must be longer than both
        // together.
        ASSERT_GT(sealed.size(), ManufacturerCipher::kHeaderSize + ManufacturerCipher::kTagSize);
    }

    // Opens `bytes` as a file, the way the program does; the reason it was refused.
    std::optional<Reason> refusal(const QByteArray& bytes) {
        // Goes through ManufacturerData::open on a real file, not the cipher alone, so the reason
        // seen is the one the program reports. Returns nullopt if the file opened.
        const QString changed = dir.filePath(QStringLiteral("changed.DB"));
        writeAll(changed, bytes);
        try {
            ManufacturerData::open(changed, kTestPassword);
        } catch (const ManufacturerError& e) {
            return e.reason();
        }
        return std::nullopt;
    }

    // XORs one byte with mask. The default 0x01 changes only the lowest bit.
    static QByteArray flipped(QByteArray bytes, qsizetype at, char mask = 0x01) {
        bytes[at] = static_cast<char>(bytes[at] ^ mask);
        return bytes;
    }

    QTemporaryDir dir;
    QString file;
    QByteArray sealed;
};

}  // namespace

TEST_F(ManufacturerSealTest, WrongPasswordIsToldApartFromDamage) {
    try {
        // The password differs by one trailing space. The message must say the password is wrong
        // and name the file.
        ManufacturerData::open(file, QStringLiteral("test-pass-1 "));
        FAIL() << "opened with a wrong password";
    } catch (const ManufacturerError& e) {
        EXPECT_EQ(e.reason(), Reason::WrongPassword);
        EXPECT_TRUE(e.text().contains(QStringLiteral("password is wrong"))) << e.what();
        EXPECT_TRUE(e.text().contains(file)) << e.what();
    }
    EXPECT_THROW(ManufacturerData::open(file, QString()), ManufacturerError);
}

TEST_F(ManufacturerSealTest, EveryChangedByteIsRefused) {
    const std::set<Reason> refusals{Reason::NotThisFormat, Reason::Unsupported, Reason::WrongPassword, Reason::Damaged};
    for (qsizetype at = 0; at < sealed.size(); ++at) {
        // Flipping the lowest bit and the highest bit of every byte covers each header field and
        // the ciphertext. Any of the four reasons counts, but success does not.
        for (char mask : {char(0x01), char(0x80)}) {
            const QByteArray bytes = flipped(sealed, at, mask);
            try {
                ManufacturerCipher::open(bytes, kTestPassword);
                ADD_FAILURE() << "byte " << at << " changed unnoticed";
            } catch (const ManufacturerError& e) {
                EXPECT_TRUE(refusals.count(e.reason())) << "byte " << at << ": " << e.what();
            }
        }
    }
}

TEST_F(ManufacturerSealTest, EachPartOfTheFileIsCheckedForWhatItHolds) {
    // The tag is the last kTagSize bytes, so tag - 1 is the last encrypted byte.
    const qsizetype tag = sealed.size() - ManufacturerCipher::kTagSize;
    const struct {
        const char* part;
        qsizetype at;
        Reason reason;
    } cases[] = {
        {"magic", 0, Reason::NotThisFormat},
        {"format version", 8, Reason::Unsupported},
        {"key derivation", 10, Reason::Unsupported},
        {"operations limit", 12, Reason::Damaged},
        {"memory limit, high byte", 23, Reason::Damaged},
        {"memory limit, low byte", 16, Reason::Damaged},
        {"salt", 30, Reason::WrongPassword},
        {"nonce", 50, Reason::Damaged},
        {"key check", 70, Reason::WrongPassword},
        {"first encrypted byte", ManufacturerCipher::kHeaderSize, Reason::Damaged},
        {"last encrypted byte", tag - 1, Reason::Damaged},
        {"tag", tag + 7, Reason::Damaged},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(flipped(sealed, c.at)), c.reason) << c.part;

    // An empty file, or one byte less than a header and a tag, cannot be this format. Dropping or
    // adding one byte at the end reads as damage.
    EXPECT_EQ(refusal(QByteArray()), Reason::NotThisFormat);
    EXPECT_EQ(refusal(sealed.left(ManufacturerCipher::kHeaderSize + ManufacturerCipher::kTagSize - 1)),
              Reason::NotThisFormat);
    EXPECT_EQ(refusal(sealed.chopped(1)), Reason::Damaged);
    EXPECT_EQ(refusal(sealed + '\0'), Reason::Damaged);
    EXPECT_EQ(refusal(sealed), std::nullopt);
}

TEST_F(ManufacturerSealTest, TheFileIsNoReadableDatabase) {
    sqlite3* db = nullptr;
    // SQLite may open a non-database file without error. The failure SQLITE_NOTADB shows up at the
    // first query, so both calls must run before rc is checked.
    int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(rc, SQLITE_NOTADB);

    // None of these strings from the table or its SQLite image may appear in the sealed bytes.
    for (const char* plain : {"SQLite format 3", "Arrester type", "VX-12", "OZRDATA"})
        EXPECT_FALSE(sealed.contains(plain)) << plain;
}

TEST_F(ManufacturerSealTest, SealingTwiceGivesUnrelatedBytes) {
    const QByteArray image = sampleWriter().image();
    const QByteArray a = ManufacturerCipher::seal(image, kTestPassword, ManufacturerKdfLimits::minimum());
    const QByteArray b = ManufacturerCipher::seal(image, kTestPassword, ManufacturerKdfLimits::minimum());
    // Bytes 24 to 63 are the salt and the nonce. Two seals of the same image with the same
    // password must differ there, yet both must open to the same image.
    EXPECT_NE(a.mid(24, 40), b.mid(24, 40));  // salt and nonce
    EXPECT_EQ(ManufacturerCipher::open(a, kTestPassword), image);
    EXPECT_EQ(ManufacturerCipher::open(b, kTestPassword), image);
}

TEST(ManufacturerCipherTest, RefusesLimitsOutsideTheAcceptedRange) {
    // Twice the moderate memory limit, and an operations limit of zero, are both outside the
    // accepted range.
    const ManufacturerKdfLimits tooCostly{ManufacturerKdfLimits::moderate().opsLimit,
                                          ManufacturerKdfLimits::moderate().memLimit * 2};
    EXPECT_THROW(ManufacturerCipher::seal("x", kTestPassword, tooCostly), ManufacturerError);
    EXPECT_THROW(ManufacturerCipher::seal("x", kTestPassword, ManufacturerKdfLimits{0, 8192}), ManufacturerError);
}
