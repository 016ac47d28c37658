#pragma once

#include "base/WorkerThread.h"
#include "db/Records.h"
#include "transceiver/SetupProgress.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QProgressBar;
class QPushButton;

namespace varnek {
class WindowFrame;
struct AppContext;
class ByteStream;
class Prompter;
class USB_ftdi;
namespace db {
class Database;
}
}  // namespace varnek

namespace varnek::setup {

class SetupSession;
class SetupTransferState;

// The setup window: the user picks registered arresters by station, position and phase into a
// setup list of at most 30, sends the list to the transceiver and may print it for the field.
// What is added, refused and sent is SetupSession and SetupTransfer; the window shows them.
//
// While a transfer runs the window stays on screen and repaints, but takes no input and cannot
// be closed: the transfer runs on the window's worker thread.
class TFormSetup : public QDialog {
    Q_OBJECT
public:
    // `transferState` outlives the window: it keeps the entry position between openings.
    // `stream` stands in for the transceiver's serial port (tests); without one, the port named
    // by the settings is used. Throws db::DbError when the measurement database cannot be opened.
    TFormSetup(const AppContext& context, SetupTransferState& transferState, QWidget* owner,
               std::unique_ptr<ByteStream> stream = nullptr);
    ~TFormSetup() override;

    // Opens the window modally and destroys it afterwards; a database that cannot be opened is
    // reported instead.
    static void openModal(const AppContext& context, SetupTransferState& transferState, QWidget* owner);

    const SetupSession& session() const { return *session_; }
    bool isBusy() const { return busy_; }

signals:
    // A transfer started (true) or ended (false).
    void busyChanged(bool busy);

public:

    // Shows the printed list of these rows. By default a print preview; tests replace it.
    std::function<void(const std::vector<db::ArresterRecord>& rows)> showReport;

    QLabel* imgLogo = nullptr;
    QLabel* lblStation = nullptr;
    QComboBox* ComboBox1 = nullptr;  // station
    QLabel* lblPosition = nullptr;
    QComboBox* ComboBox2 = nullptr;  // position
    QLabel* lblPhase = nullptr;
    QComboBox* ComboBox3 = nullptr;  // phase
    QPushButton* btnAddAllSta = nullptr;
    QPushButton* btnAddAll = nullptr;
    QPushButton* btnAdd = nullptr;
    QLabel* lblSetupList = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnSend = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblAdded = nullptr;
    QLineEdit* txtCount = nullptr;
    QPushButton* btnClose = nullptr;
    QMenuBar* menuBar = nullptr;

    void ComboBox1Enter();
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void btnAddClick();
    void btnAddAllClick();
    void btnAddAllStaClick();
    void btnRemoveClick();
    void btnSendClick();
    void btnCloseClick();

protected:
    // Every way of closing ends here; refused while a transfer runs. Closes the link.
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void layoutControls();
    // Brings the boxes and the list in line with the session.
    void showBoxes();
    void showList();
    void focusFor(int addResult);
    void showPreview(const std::vector<db::ArresterRecord>& rows);
    void setBusy(bool busy);

    const AppContext& context_;
    // Centring, the prompter, the failure policy and holding input off while work runs.
    WindowFrame* frame_ = nullptr;
    SetupTransferState& transferState_;
    std::unique_ptr<Prompter> prompter_;
    std::unique_ptr<db::Database> database_;
    std::unique_ptr<SetupSession> session_;
    std::unique_ptr<USB_ftdi> link_;
    // Used on the worker only, while a transfer runs.
    SetupProgress progress_;
    bool busy_ = false;
    std::atomic<bool> stopping_{false};
    std::unique_ptr<WorkerThread> worker_;
};

}  // namespace varnek::setup
