#pragma once

#include "admin/ArresterEditing.h"
#include "admin/SensorRecordRules.h"

#include <QDialog>

#include <array>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;

namespace varnek {
class WindowFrame;
struct AppContext;
class Prompter;
namespace db {
class Database;
}
}  // namespace varnek

namespace varnek::admin {

class DatabaseMenu;
class FleetMenu;
class SelectionLists;
class ArresterTypes;

// The administration window: stations, arresters and sensors of `arrester.DB`.
//
// The user picks a station, a position and a phase from lists that narrow each other; the phase
// shows the sensor registered there or starts a new one. While the serial-number field holds
// text the chain stands still. The voltage and arrester-serial inputs mirror the current record
// and write into it when they are left and when Save starts; the other inputs are plain texts
// that Save copies. What Save and Delete check and store is SensorRecordRules.
class TFormArrester : public QDialog {
    Q_OBJECT
public:
    // Throws db::DbError when the measurement database cannot be opened.
    TFormArrester(const AppContext& context, QWidget* owner, Clock clock = systemClock());
    ~TFormArrester() override;

    // Opens the window modally and destroys it afterwards; a database that cannot be opened is
    // reported instead.
    static void openModal(const AppContext& context, QWidget* owner);

    const PendingSensor& pending() const { return editing_.pending(); }
    // The Database menu's actions (tests replace its file dialogs).
    DatabaseMenu& databaseMenu() { return *databaseMenu_; }
    FleetMenu& fleetMenu() { return *fleetMenu_; }

    // Station data
    QComboBox* ComboStation = nullptr;
    QComboBox* ComboPos = nullptr;
    QComboBox* ComboPhase = nullptr;
    QComboBox* ComboNofPhase = nullptr;
    QComboBox* ComboFrequency = nullptr;
    QComboBox* DBComboSystem = nullptr;
    // Arrester data
    QComboBox* ComboType = nullptr;
    QComboBox* DBComboRated = nullptr;
    QComboBox* DBComboAID = nullptr;
    QComboBox* DBComboOperating = nullptr;
    // VARNEK-II data
    QComboBox* ComboSerial = nullptr;

    QLabel* lblSystem = nullptr;  // its caption follows the number of phases
    QGroupBox* grpStation = nullptr;
    QGroupBox* grpArrester = nullptr;
    QGroupBox* grpSensor = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* Button1 = nullptr;  // "Close"
    QMenuBar* menuBar = nullptr;
    QAction* Import1 = nullptr;
    QAction* Export1 = nullptr;
    QAction* Merge1 = nullptr;
    QAction* Adopt1 = nullptr;
    QAction* FleetServer1 = nullptr;
    QAction* Synchronise1 = nullptr;
    QAction* Compact1 = nullptr;
    QAction* Reevaluate1 = nullptr;

protected:
    // Every way of closing passes here: the pending-change question.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QComboBox* addInput(QGroupBox* group, int row, const QString& name, const QString& caption,
                        const QString& hint, const QString& labelHint, bool editable);
    void connectHandlers();
    void loadTypes();
    void loadSerials();

    // Selection chain and editing.
    void DBComboStationEnter();
    void DBComboStationChange();
    void DBComboPosChange();
    void DBComboPhaseChange();
    void DBComboSystemChange();
    void captionSwitch();
    bool chainHalted() const;
    void blankReset();
    void returnToBlank();
    void showBound();
    void boundChosen(QComboBox* input);

    // Focus, keys and lists of the inputs, forwarded to the editing rules.
    std::optional<ArresterInput> inputOf(QObject* watched) const;
    QComboBox* widgetOf(ArresterInput input) const;
    QString textOf(ArresterInput input) const;
    // Runs the leaving checks that are due; false when one refused (the focus is back there).
    bool runDueChecks();
    void scheduleDueChecks();
    void refocus(ArresterInput input);
    void updateDelete();
    // Runs `work`; a database error is reported instead of escaping into the event loop.

    void btnSaveClick();
    void btnDeleteClick();
    void Button1Click();
    void runSave();
    SensorInputs inputs() const;
    std::unique_ptr<Prompter> prompter();
    QComboBox* boundInput(BoundField field) const;

    const AppContext& context_;
    // Centring, the prompter, the failure policy and holding input off while work runs.
    WindowFrame* frame_ = nullptr;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<SelectionLists> lists_;
    std::unique_ptr<ArresterTypes> types_;
    SensorRecordRules rules_;
    std::unique_ptr<DatabaseMenu> databaseMenu_;
    FleetMenu* fleetMenu_;  // a child of the window
    ArresterEditing editing_;
    bool checkScheduled_ = false;
    // The widget of each input, indexed by ArresterInput.
    std::array<QComboBox*, kArresterInputCount> widgets_{};
    int updating_ = 0;  // > 0 while the window itself puts values into inputs
    // Marks the values the window itself puts into inputs: they start no editing and no chain
    // step. A guard, so that a reload that throws does not leave the window deaf to the user.
    class Quiet {
    public:
        explicit Quiet(int& depth) : depth_(depth) { ++depth_; }
        ~Quiet() { --depth_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        int& depth_;
    };
    bool closing_ = false;
};

}  // namespace varnek::admin
