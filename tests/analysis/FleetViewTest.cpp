// What the fleet window and its reports make of judged rows: sorting and narrowing the table, and
// the bytes of the saved HTML report.

#include "analysis/FleetFilterModel.h"
#include "analysis/FleetHtmlReport.h"
#include "analysis/FleetTableModel.h"

#include <gtest/gtest.h>

namespace varnek::analysis {
namespace {

FleetRow row(const QString& staPosPha, const QString& station, FleetStatus status, std::optional<double> percent) {
    FleetRow r;
    r.staPosPha = staPosPha;
    r.station = station;
    r.status = status;
    r.percent = percent;
    return r;
}

class FleetViewTest : public ::testing::Test {
protected:
    FleetTableModel model;
    FleetFilterModel view;

    void SetUp() override {
        // In the evaluation's order; equal percentages in rows 1 and 4 tell whether ties keep it.
        model.setRows({row("A", "North", FleetStatus::Replace, 131.0), row("B", "South", FleetStatus::Watch, 50.0),
                       row("C", "North", FleetStatus::Watch, 9.5), row("D", "South", FleetStatus::Ok, std::nullopt),
                       row("E", "North", FleetStatus::Ok, 50.0), row("F", "South", FleetStatus::NoData, std::nullopt)},
                      QDate(2025, 1, 1), FleetSettings());
        view.setSourceModel(&model);
    }

    std::string shown() const {
        std::string out;
        for (int r = 0; r < view.rowCount(); ++r) out += view.index(r, 0).data().toString().toStdString();
        return out;
    }
};

TEST_F(FleetViewTest, NumbersSortAsNumbersWithEmptyCellsLastAndTiesInTheEvaluationsOrder) {
    const int percent = static_cast<int>(FleetColumn::Percent);
    struct Case {
        int column;
        Qt::SortOrder order;
        const char* rows;
    } cases[] = {
        {percent, Qt::AscendingOrder, "CBEADF"},   // 9.5 < 50 = 50 < 131, as text "131" would come first
        {percent, Qt::DescendingOrder, "ABECDF"},  // the empty cells stay last, the tie keeps B before E
        {static_cast<int>(FleetColumn::Status), Qt::AscendingOrder, "ABCDEF"},
        {static_cast<int>(FleetColumn::Status), Qt::DescendingOrder, "FDEBCA"},
        {-1, Qt::AscendingOrder, "ABCDEF"},  // unsorted again
    };
    for (const Case& c : cases) {
        view.sort(c.column, c.order);
        EXPECT_EQ(shown(), c.rows) << c.column << " " << c.order;
    }
}

TEST_F(FleetViewTest, AStationNarrowsTheRowsAndKeepsTheirOrder) {
    view.setStation(QStringLiteral("South"));
    EXPECT_EQ(shown(), "BDF");
    view.setStation({});
    EXPECT_EQ(shown(), "ABCDEF");
}

TEST(FleetHtmlReport, SavedFileIsWindows1252WithCrLfAndKeepsEveryName) {
    FleetReportInput input;
    input.asOf = QDate(2025, 1, 1);
    input.station = QStringLiteral("Łódź <east>");
    input.rows = {row("Łód_T1__R__", input.station, FleetStatus::Replace, 120.0)};
    const QByteArray file = fleetReportFile(input);
    EXPECT_EQ(file.count('\n'), file.count("\r\n"));
    EXPECT_TRUE(file.contains("charset=windows-1252"));
    // "Ł" and "ź" are not in the code page and are written as references; "ó" and "µ" are single
    // bytes.
    EXPECT_TRUE(file.contains("&#321;\xF3" "d&#378; &lt;east&gt;")) << file.toStdString();
    EXPECT_FALSE(file.contains('?'));
    EXPECT_TRUE(file.contains("StdCond (\xB5" "A)"));
    EXPECT_TRUE(file.contains(QStringLiteral("<td bgcolor=\"%1\">replace</td>").arg(fleetStatusColour(FleetStatus::Replace)).toLatin1()));
}

}  // namespace
}  // namespace varnek::analysis
