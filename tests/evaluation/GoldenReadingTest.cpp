// A resistive record kept as a file, with the stored results pinned to the bit: whatever changes
// in the chain (analysis, factors, roundings), a reading of these bytes must keep these values.
#include "EvaluationFixture.h"

#include "db/Statement.h"
#include "evaluation/ResistiveEvaluation.h"

#include <QFile>
#include <QRegularExpression>

#include <bit>

namespace varnek::test {
namespace {

// Hex bytes separated by white space; '#' starts a comment line.
QByteArray readHexFixture(const QString& name) {
    QFile f(QStringLiteral(VARNEK_TEST_DATA_DIR "/evaluation/") + name);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QByteArray bytes;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.trimmed().startsWith('#')) continue;
        for (const QByteArray& hex : line.simplified().split(' '))
            if (!hex.isEmpty()) bytes.append(static_cast<char>(hex.toInt(nullptr, 16)));
    }
    return bytes;
}

class GoldenReadingTest : public DatabaseFixture {};

TEST_F(GoldenReadingTest, ThreePhaseRecordGivesThePinnedCurrents) {
    const QByteArray data = readHexFixture(QStringLiteral("k-record-three-phase.hex"));
    ASSERT_EQ(data.size(), kReadingRecordSize);
    EXPECT_EQ(data, recordData(RecordSpec{}));  // the tests' builder lays out the same bytes

    addArrester(arrester(10500001, 3, 100));
    ASSERT_TRUE(evaluateResistiveRecord(context(), data, 1));
    db::Statement s = db->prepare(QStringLiteral("SELECT ResCurrent, StdCond, Recommended FROM LCDATATEMP"));
    ASSERT_TRUE(s.step());
    const float resCurrent = static_cast<float>(s.real(0));
    const float stdCond = static_cast<float>(s.real(1));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(resCurrent), 0x448752E0U) << resCurrent;  // 1082.5898 µA
    EXPECT_EQ(std::bit_cast<std::uint32_t>(stdCond), 0x44900E6DU) << stdCond;  // 1152.4508 µA
    EXPECT_EQ(s.real(2), 600.0);
}

}  // namespace
}  // namespace varnek::test
