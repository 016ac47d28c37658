// The administration window's re-evaluation without the window: what the dry run foretells of the
// fleet is what the applied run gives, and a run stopped on its way leaves every file as it was.
#include "admin/ReevaluationJob.h"

#include "analysis/FleetEvaluation.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/MakerDataVersion.h"
#include "db/ManufacturerData.h"
#include "db/ManufacturerWriter.h"
#include "db/ReadingSources.h"
#include "db/Statement.h"
#include "evaluation/Waveforms.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace varnek::admin {
namespace {

const QDateTime kNow(QDate(2026, 4, 2), QTime(9, 0, 0));

QByteArray blob() {
    Waveforms w;
    const double twoPi = 6.283185307179586;
    for (int j = 0; j < kSamplesPerChannel; ++j) {
        w.current[j] = static_cast<float>(32768.0 + 3200 * std::cos(twoPi * j / 36) + 160 * std::cos(3 * twoPi * j / 36));
        w.probe[j] = static_cast<float>(32768.0 + 1950 * std::cos(twoPi * j / 36) + 195 * std::cos(3 * twoPi * j / 36));
    }
    return encodeMeasurements(w);
}

QString table(const QString& path, double vx24Recommended) {
    db::ManufacturerWriter writer;
    std::vector<double> values(writer.layout().columnCount() - 1, 1.0);
    values[0] = vx24Recommended;
    writer.addRow(QStringLiteral("VX-24"), values);
    writer.save(path, QStringLiteral("pw"), db::ManufacturerKdfLimits::minimum());
    return path;
}

// Ten sensors of VX-24 with a reading each, stored "ok" (50 of 312.5) under the earlier table;
// the current table recommends 1 µA, so every one of them would be "replace".
struct Fixture {
    QTemporaryDir dir;
    QString lcmdata = dir.filePath(QStringLiteral("lcmdata"));
    QString current = table(dir.filePath(QStringLiteral("ozrdata.DB")), 1.0);

    Fixture() {
        const auto earlier = db::MakerDataVersion::of(*db::ManufacturerData::open(table(dir.filePath(QStringLiteral("earlier.DB")), 312.5), QStringLiteral("pw")));
        const auto db = db::Database::open(lcmdata);
        const std::int64_t version = db::ReadingSources(*db).record(earlier, kNow.addYears(-1));
        for (std::int64_t id = 10500001; id <= 10500010; ++id) {
            db::ArresterRecord r;
            r.id = id;
            r.station = QStringLiteral("AB");
            r.pos = QStringLiteral("T%1").arg(id % 4);
            r.phase = QString::number(id);
            r.type = QStringLiteral("VX-24");
            r.mode = 3;
            r.frequency = 50;
            r.sysVoltage = 132;
            r.ratVoltage = 120;
            r.updated = kNow.addYears(-1);
            db::ArresterTable(*db).insert(r);
            const QDateTime when = kNow.addDays(-10);
            db::Statement s = db->prepare(QStringLiteral(
                "INSERT INTO LCDATA (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note, Measurements) "
                "VALUES (?1, ?2, 21, 130, 45, 50, 312.5, '', ?3)"));
            s.bind(1, id).bind(2, when).bind(3, blob());
            s.run();
            db::ReadingSources(*db).setSaved(id, db::toDbText(when), version);
        }
    }

    ReevaluationJob job() const { return ReevaluationJob({lcmdata, current, QStringLiteral("pw"), {}, [] { return kNow; }}); }

    std::map<QString, QByteArray> files() const {
        std::map<QString, QByteArray> out;
        for (QDirIterator it(lcmdata, QDir::Files); it.hasNext();) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) out[it.fileName()] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        }
        return out;
    }
};

TEST(ReevaluationJob, TheDryRunForetellsTheFleetTheAppliedRunGives) {
    Fixture f;
    const auto before = f.files();
    const auto preview = f.job().dryRun({}, {}, nullptr);
    ASSERT_EQ(preview.outcome, ReevaluationJob::Outcome::Done) << preview.error.toStdString();
    EXPECT_EQ(f.files(), before);
    ASSERT_TRUE(preview.fleetCompared);
    ASSERT_EQ(preview.fleet.size(), 1u);
    EXPECT_EQ(preview.fleet[0].from, analysis::FleetStatus::Ok);
    EXPECT_EQ(preview.fleet[0].to, analysis::FleetStatus::Replace);
    EXPECT_EQ(preview.fleet[0].sensors, 10);

    const auto applied = f.job().apply({}, {}, nullptr);
    ASSERT_EQ(applied.outcome, ReevaluationJob::Outcome::Done) << applied.error.toStdString();
    EXPECT_EQ(applied.summary.changed, 10);
    EXPECT_EQ(applied.backups.size(), 2);
    for (const auto& row : analysis::evaluateFleet(*db::Database::open(f.lcmdata), kNow.date(), {}))
        EXPECT_EQ(row.status, analysis::FleetStatus::Replace) << row.id;
    // Nothing is left to do, and nothing would change.
    const auto again = f.job().dryRun({}, {}, nullptr);
    EXPECT_EQ(again.summary.examined, 0);
    EXPECT_TRUE(again.fleet.empty());
}

TEST(ReevaluationJob, AStopOnTheWayLeavesEveryFileAsItWas) {
    Fixture f;
    const auto before = f.files();
    // Cancel pressed while the readings are worked through: after they are rewritten in the
    // transaction, before it is committed.
    std::atomic<bool> stop = false;
    const auto result = f.job().apply({}, [&](double) { stop = true; }, &stop);
    EXPECT_EQ(result.outcome, ReevaluationJob::Outcome::Cancelled);
    EXPECT_TRUE(result.backups.isEmpty());
    EXPECT_EQ(f.files(), before);
}

TEST(ReevaluationJob, AFailureIsTheResultsText) {
    Fixture f;
    QFile::remove(f.current);
    const auto result = f.job().dryRun({}, {}, nullptr);
    EXPECT_EQ(result.outcome, ReevaluationJob::Outcome::Failed);
    EXPECT_TRUE(result.error.contains(f.current)) << result.error.toStdString();
}

}  // namespace
}  // namespace varnek::admin
