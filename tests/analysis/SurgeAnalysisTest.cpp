/*
 * Checks loading of one sensor's surges, the grid model that displays them and the session's
 * counting by amplitude class. loadSurgeHistory keeps surges strictly after UPDATED, oldest first,
 * with the larger amplitude first when times are equal. SurgeSession.selectArrester picks an
 * arrester by station, position and phase, and then exposes its surges, class counts, class lines
 * and report input. SurgeGridModel.setSurges takes the session's list for display.
 */
#include "AnalysisFixture.h"

#include "analysis/SurgeGridModel.h"
#include "analysis/SurgeHistory.h"
#include "analysis/SurgeSession.h"
#include "reports/ReportFormat.h"

namespace varnek::analysis::testing {
namespace {

using Surges = AnalysisTest;

QStringList column(const SurgeGridModel& m, int c) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.data(m.index(r, c)).toString();
    return out;
}

TEST_F(Surges, ListAfterUpdatedOldestFirstLargerClassFirstAtEqualTimes) {
    addArrester(arrester(10200001));
    addSurge(10200001, at(3), 10, 7);
    addSurge(10200001, at(3), 1000, 8);
    addSurge(10200001, at(2), 250, 6);
    addSurge(10200001, kUpdated, 10000, 5);  // exactly UPDATED: hidden
    addSurge(10200001, at(1), 100, 4);       // before UPDATED
    addSurge(10200002, at(4), 100, 1);       // another sensor
    // The result is 250 at at(2), then at at(3) 1000 before 10, even though 1000 was added later.
    // The rows at or before UPDATED and the other sensor's row are dropped.
    const auto surges = loadSurgeHistory(*db, 10200001, kUpdated);
    ASSERT_EQ(surges.size(), 3u);
    EXPECT_EQ(surges[0].ampere, 250);
    EXPECT_EQ(surges[1].ampere, 1000);
    EXPECT_EQ(surges[2].ampere, 10);
}

TEST_F(Surges, GridTextsAndClassCounts) {
    addArrester(arrester(10200001));
    const int amperes[] = {10, 100, 1000, 5000, 10000, 250, 10, 10000};
    for (int i = 0; i < 8; ++i) addSurge(10200001, at(2, 10, i), amperes[i], i);
    SurgeSession session(*db);
    ASSERT_TRUE(session.selectArrester("AB", "T1", "R"));
    SurgeGridModel model;
    model.setSurges(session.surges());
    EXPECT_EQ(column(model, 0), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    // Amplitudes show as class text. 250 falls inside no class, so it is shown as its plain
    // number.
    EXPECT_EQ(column(model, 2),
              (QStringList{"10-99", "100-999", "1000-4999", "5000-9999", ">10000", "250", "10-99", ">10000"}));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), reports::dateTimeText(at(2, 10, 0)));
    EXPECT_EQ(column(model, 3).front(), "0");
    EXPECT_EQ(SurgeGridModel::kHiddenColumn, 3);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Amplitude (Apeak)");

    // 250 is counted in no class.
    EXPECT_EQ(session.counts().counts, (std::array<int, 5>{2, 1, 1, 1, 2}));
    // Each line is the class label, padding and the count. The count of spaces differs per label,
    // as spelled out here.
    EXPECT_EQ(session.classLines(), (QStringList{"10-99" + QString(22, ' ') + "2", "100-999" + QString(18, ' ') + "1",
                                                 "1000-4999" + QString(14, ' ') + "1",
                                                 "5000-9999" + QString(14, ' ') + "1", ">10000" + QString(19, ' ') + "2"}));
    const auto input = session.reportInput();
    EXPECT_EQ(input.surges.size(), 8u);
    EXPECT_EQ(input.counts, session.counts());
    ASSERT_TRUE(input.arrester);
    EXPECT_EQ(input.arrester->id, 10200001);
}

TEST_F(Surges, ChangedRecordShowsNoSurgesAndZeroCounts) {
    auto a = arrester(10200001);
    // UPDATED set after the only surge, so selection succeeds but shows nothing, and every count
    // is zero.
    a.updated = at(20);
    addArrester(a);
    addSurge(10200001, at(3), 10, 1);
    SurgeSession session(*db);
    ASSERT_TRUE(session.selectArrester("AB", "T1", "R"));
    EXPECT_TRUE(session.surges().empty());
    EXPECT_EQ(session.counts().counts, (std::array<int, 5>{}));
    // A failed selection returns false but leaves the session open.
    EXPECT_FALSE(session.selectArrester("AB", "T1", "S"));
    EXPECT_TRUE(session.isOpen());
}

}  // namespace
}  // namespace varnek::analysis::testing
