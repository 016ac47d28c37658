#pragma once

#include "reports/MailedReport.h"
#include "analysis/ArresterChooser.h"
#include "analysis/LeakageMode.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTableView;

namespace varnek {
class WindowFrame;
struct AppContext;
class Prompter;
namespace db {
class Database;
}
}  // namespace varnek

namespace varnek::analysis {

class ArresterPanel;
class LeakagePlot;
class LeakageSession;
class LeakageTableModel;

// The leakage current analysis window: the history of one arrester since its record was last
// changed, total or resistive, as a table or as a bar plot, with its reports and the oscillogram
// of one resistive measurement.
//
// The current measurement of each mode is the row selected in the table, or in the plot the first
// measurement in view; the oscillogram and the mailed report use the resistive one.
class TFormVUD : public QDialog {
    Q_OBJECT
public:
    // Throws db::DbError when the measurement database cannot be opened.
    TFormVUD(const AppContext& context, QWidget* owner);
    ~TFormVUD() override;

    // Opens the mail window beside this one with the two picture names of the mailed report
    // (kind 1, then kind 3), both in the work directory next to "report.htm".
    using MailOpener = std::function<void(QWidget* owner, const reports::MailedReport& report)>;

    // Opens the window modally and destroys it afterwards; a database that cannot be opened is
    // reported instead. With `arrester` the window opens on it, chosen in its lists.
    static void openModal(const AppContext& context, QWidget* owner, MailOpener openMail = {},
                          const std::optional<ArresterChooser::Choice>& arrester = std::nullopt);

    // Chooses the station, then the location, then the phase, as the user chooses them in the
    // lists; an arrester that is no longer registered leaves the lists as far as they got.
    void chooseArrester(const ArresterChooser::Choice& arrester);

    // Until it is set, "Mail Report" writes the report and its pictures and stops there.
    MailOpener openMail;

    const LeakageSession& session() const { return *session_; }
    LeakageMode mode() const;
    bool tableShown() const;
    // The current measurement of a mode (0 when its history is empty).
    int currentRow(LeakageMode mode) const { return current_[index(mode)]; }

    ArresterPanel* panel = nullptr;
    QRadioButton* radioTotal = nullptr;
    QRadioButton* radioResistive = nullptr;
    QPushButton* btnGRID = nullptr;
    QPushButton* btnPlot = nullptr;
    QPushButton* btnView = nullptr;
    QPushButton* btnClose = nullptr;
    QTableView* DBGrid1 = nullptr;
    LeakagePlot* DBChart1 = nullptr;
    QLabel* lblFirstDate = nullptr;
    QLabel* lblLastDate = nullptr;
    QLineEdit* txtFirstDate = nullptr;
    QLineEdit* txtLastDate = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* Preview1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* MailReport1 = nullptr;
    QAction* SaveReport1 = nullptr;
    QAction* FleetHealth1 = nullptr;

    // The handlers, as the controls call them.
    void ComboBox1Enter();
    void ComboBox1Change(const QString& station);
    void ComboBox2Change(const QString& location);
    void ComboBox3Change(const QString& phase);
    void radioResistiveClick();
    void radioTotalClick();
    void btnGRIDClick();
    void btnPlotClick();
    void btnViewClick();
    void Preview1Click();
    void Print1Click();
    void SaveReport1Click();
    void MailReport1Click();
    void FleetHealth1Click();

private:
    static int index(LeakageMode mode) { return mode == LeakageMode::Resistive ? 1 : 0; }
    void buildWindow();
    void buildMenu();
    void connectHandlers();
    void switchToResistive();
    void switchToTotal();
    void showTable();
    void redrawTable();
    void fitColumns();
    void DBChart1Scroll();
    void tableRowChanged(int row);
    void selectCurrentRow();
    bool arresterMissingForPrint();
    void printReport(bool preview);

    const AppContext& context_;
    // Centring, the prompter, the failure policy and holding input off while work runs.
    WindowFrame* frame_ = nullptr;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<ArresterChooser> chooser_;
    std::unique_ptr<LeakageSession> session_;
    LeakageTableModel* model_ = nullptr;
    std::array<int, 2> current_{0, 0};

protected:
};

}  // namespace varnek::analysis
