/*
 * Checks how LeakageTableModel turns resistive and total history rows into header titles, cell
 * text and alignment. setHistory takes a mode and pointers to both row vectors, shows the vector
 * for that mode and resets the model. columnCount, headerData, data and hiddenColumn then follow
 * the chosen mode. The helper functions read a row or the header through the model's public
 * interface, the same way a view does.
 */
#include "analysis/LeakageTableModel.h"
#include "reports/ReportFormat.h"

#include <gtest/gtest.h>

namespace varnek::analysis {
namespace {

QStringList titles(const LeakageTableModel& m) {
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c) out << m.headerData(c, Qt::Horizontal).toString();
    return out;
}

QStringList rowTexts(const LeakageTableModel& m, int row) {
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c) out << m.data(m.index(row, c)).toString();
    return out;
}

Qt::Alignment alignment(const LeakageTableModel& m, int row, int column) {
    return m.data(m.index(row, column), Qt::TextAlignmentRole).value<Qt::Alignment>();
}

class TableModel : public ::testing::Test {
protected:
    // Fields in listing order: sensor, date text, temperature, voltage, measured, converted,
    // recommended, note. Row 1 has a recommended value of 0, and row 2 has a quotient of 1e300 /
    // 1e-10 that cannot be finite.
    std::vector<ResistiveRow> resistive{
        {10200001, "2024-05-02 09:00:00", -5, 132, 123.45, 250.04, 500, "first"},
        {10200001, "2024-05-03 14:05:09", 21, 131, 7, 80, 0, ""},
        {10200001, "2024-05-04 08:00:00", 30, 130, 1234567.85, 1e300, 1e-10, "x"},
    };
    // 1.25 is shown with one decimal as 1.3, and 0.0 stays 0.0.
    std::vector<TotalRow> total{
        {10200001, "2024-05-02 09:00:00", 18, 1.25, "n"},
        {10200001, "2024-05-03 00:00:00", -3, 0.0, ""},
    };
    LeakageTableModel model;
};

TEST_F(TableModel, ResistiveTitlesAndCells) {
    // Resistive mode has nine columns. The last one, Measurements, is reported as hidden by
    // hiddenColumn.
    model.setHistory(LeakageMode::Resistive, &resistive, &total);
    EXPECT_EQ(titles(model), (QStringList{"No.", "Date and time", "T (°C)", "Operating voltage(kVrms)",
                                          "Measured (µApeak)", "Converted (µApeak)",
                                          "Percent of maximum recommended (%)", "Note", "Measurements"}));
    EXPECT_EQ(model.hiddenColumn(), 8);
    ASSERT_EQ(model.rowCount(), 3);
    const QString date0 = reports::dateTimeText(QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
    // Percent: 250.04 / 500 * 100 = 50.008, shown with one decimal as 50.0. The hidden
    // measurements cell is empty text.
    EXPECT_EQ(rowTexts(model, 0), (QStringList{"1", date0, "-5", "132", "123.5", "250.0", "50.0", "first", ""}));
    // Recommended 0: "error" in the percentage and the other cells as usual.
    EXPECT_EQ(rowTexts(model, 1).mid(2, 6), (QStringList{"21", "131", "7.0", "80.0", "error", ""}));
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "3");
    // A quotient that is no finite number is an error too, never "inf".
    EXPECT_EQ(model.data(model.index(2, 6)).toString(), "error");
    EXPECT_EQ(model.data(model.index(2, 4)).toString(), "1234568.0");
}

TEST_F(TableModel, TotalTitlesAndCellsHaveNoHiddenColumn) {
    // Total mode reads the total vector: two rows, five columns, none of them hidden.
    model.setHistory(LeakageMode::Total, &resistive, &total);
    EXPECT_EQ(titles(model), (QStringList{"No.", "Date and time", "T (°C)", "Total leakage current (mApeak)", "Note"}));
    EXPECT_EQ(model.hiddenColumn(), -1);
    ASSERT_EQ(model.rowCount(), 2);
    const QString midnight = reports::dateTimeText(QDateTime(QDate(2024, 5, 3), QTime(0, 0)));
    EXPECT_EQ(rowTexts(model, 0).mid(2), (QStringList{"18", "1.3", "n"}));
    EXPECT_EQ(rowTexts(model, 1), (QStringList{"2", midnight, "-3", "0.0", ""}));
}

TEST_F(TableModel, CellsTheWindowLaysOutAreLeftAndTopAligned) {
    model.setHistory(LeakageMode::Resistive, &resistive, &total);
    for (int c : {0, 2, 3, 4, 5, 6}) EXPECT_EQ(alignment(model, 0, c), Qt::AlignLeft | Qt::AlignTop) << c;
    model.setHistory(LeakageMode::Total, &resistive, &total);
    for (int c : {0, 3}) EXPECT_EQ(alignment(model, 0, c), Qt::AlignLeft | Qt::AlignTop) << c;
    EXPECT_TRUE(alignment(model, 0, 2) & Qt::AlignRight);  // the temperature is the grid's own
}

TEST_F(TableModel, SwitchingModeResetsRowsAndColumns) {
    model.setHistory(LeakageMode::Resistive, &resistive, &total);
    int resets = 0;
    // Connected after the first setHistory, so only the mode switch is counted. The switch emits
    // exactly one reset.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    model.setHistory(LeakageMode::Total, &resistive, &total);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.columnCount(), 5);
    // Null vector pointers are accepted and give an empty table.
    model.setHistory(LeakageMode::Total, nullptr, nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(PercentText, DividesOrSaysError) {
    // 25.5 / 50 * 100 = 51.0. A zero recommended value gives "error" even when the measured value
    // is also zero.
    EXPECT_EQ(percentOfRecommendedText(25.5, 50), "51.0");
    EXPECT_EQ(percentOfRecommendedText(0, 50), "0.0");
    EXPECT_EQ(percentOfRecommendedText(25.5, 0), "error");
    EXPECT_EQ(percentOfRecommendedText(0, 0), "error");
}

}  // namespace
}  // namespace varnek::analysis
