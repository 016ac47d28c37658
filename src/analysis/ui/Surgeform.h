#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QFrame;
class QListWidget;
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

class ArresterChooser;
class ArresterPanel;
class SurgeGridModel;
class SurgeSession;

// The surge window: the surges the sensor of one arrester counted since its record was last
// changed, one per grid row, and their number per amplitude class; the surge report is previewed,
// printed or saved as HTML from here.
class TFormSurge : public QDialog {
    Q_OBJECT
public:
    // Throws db::DbError when the measurement database cannot be opened.
    TFormSurge(const AppContext& context, QWidget* owner);
    ~TFormSurge() override;

    // Opens the window modally and destroys it afterwards; a database that cannot be opened is
    // reported instead.
    static void openModal(const AppContext& context, QWidget* owner);

    const SurgeSession& session() const { return *session_; }

    QFrame* pnlTop = nullptr;
    QFrame* pnlLower = nullptr;
    ArresterPanel* panel = nullptr;
    QTableView* DBGrid1 = nullptr;
    QListWidget* lstClasses = nullptr;
    QPushButton* btnClose = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* Preview1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* Save1 = nullptr;

    void ComboBox1Enter();
    void ComboBox1Change(const QString& station);
    void ComboBox2Change(const QString& location);
    void selectArrester(const QString& phase);
    void Preview1Click();
    void Print1Click();
    void Save1Click();

protected:

private:
    void buildWindow();
    void buildMenu();
    void showSurges();
    bool arresterMissing();

    const AppContext& context_;
    // Centring, the prompter, the failure policy and holding input off while work runs.
    WindowFrame* frame_ = nullptr;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<ArresterChooser> chooser_;
    std::unique_ptr<SurgeSession> session_;
    SurgeGridModel* model_ = nullptr;
};

}  // namespace varnek::analysis
