#pragma once

#include "analysis/FleetSettings.h"
#include "base/Clock.h"
#include "analysis/ui/Lcmform.h"

#include <QDate>
#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenuBar;
class QPushButton;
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

class FleetFilterModel;
class FleetTableModel;
struct FleetReportInput;

// The fleet window: every registered arrester judged as of a day, most urgent first, with the
// columns and texts of `varnek-cli fleet`. The user narrows it to a station, sorts it by any
// column, opens the leakage current window on a row (double click, Enter or "Leakage current")
// and reports what is shown: preview, print, PDF, HTML and CSV.
class TFormFleet : public QDialog {
    Q_OBJECT
public:
    // Judges the fleet as of `asOf` (today by `clock` when invalid); a day after today is refused.
    // Throws db::DbError when the measurement database cannot be opened or read.
    TFormFleet(const AppContext& context, QWidget* owner, TFormVUD::MailOpener openMail = {}, QDate asOf = {},
               Clock clock = systemClock());
    ~TFormFleet() override;

    // Opens the window modally and destroys it afterwards; a database that cannot be read is
    // reported instead. The leakage current windows opened from it mail through `openMail`.
    static void openModal(const AppContext& context, QWidget* owner, TFormVUD::MailOpener openMail = {});

    const FleetTableModel& model() const { return *model_; }
    const FleetFilterModel& view() const { return *filter_; }
    // The rows shown, in the order shown, and what they were judged by.
    FleetReportInput reportInput() const;

    QMenuBar* menuBar = nullptr;
    QComboBox* ComboStation = nullptr;
    QDateEdit* dateAsOf = nullptr;
    QLabel* lblSummary = nullptr;
    QTableView* gridFleet = nullptr;
    QPushButton* btnLeakage = nullptr;
    QPushButton* btnClose = nullptr;
    QAction* Preview1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* SavePdf1 = nullptr;
    QAction* SaveHtml1 = nullptr;
    QAction* SaveCsv1 = nullptr;

    // The handlers, as the controls call them.
    void ComboStationChange(int index);
    void dateAsOfChange();
    void gridFleetOpen(const QModelIndex& index);
    void btnLeakageClick();
    void Preview1Click();
    void Print1Click();
    void SavePdf1Click();
    void SaveHtml1Click();
    void SaveCsv1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildMenu();
    void evaluate(const QDate& asOf);
    void fillStations();
    void showSummary();
    QString askFileName(const QString& caption, const QString& filter, const QString& suffix);

    const AppContext& context_;
    // Centring, the prompter, the failure policy and holding input off while work runs.
    WindowFrame* frame_ = nullptr;
    TFormVUD::MailOpener openMail_;
    Clock clock_;
    std::unique_ptr<db::Database> db_;
    FleetSettings settings_;
    FleetTableModel* model_ = nullptr;
    FleetFilterModel* filter_ = nullptr;
};

}  // namespace varnek::analysis
