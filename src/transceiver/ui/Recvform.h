#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QTableView;

namespace varnek {
class WindowFrame;

struct AppContext;
class ByteStream;
class Prompter;
class ReceiveSession;

namespace db {
class Database;
}

// The receive window: fetches the readings and surges of a campaign from the transceiver, shows
// one grid row per sensor, and saves selected rows with an optional note. The dialogue, the
// grid's contents and the saving rules live in ReceiveSession; this window shows them.
class TFormRecv : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 8;
    static constexpr int kGridHelpContext = 6;
    static constexpr int kColumnWidth = 110;
    static constexpr int kRowHeight = 18;
    static constexpr int kGridWidth = 448;

    // Opens its own database from the context's paths (throws db::DbError when it cannot) and
    // talks to the transceiver through `stream`, or when none is given through the serial port
    // the settings name.
    TFormRecv(const AppContext& context, QWidget* owner, std::unique_ptr<ByteStream> stream = nullptr);
    ~TFormRecv() override;

    // Creates the window, shows it modally and destroys it; a database that cannot be opened is
    // reported instead.
    static void openModal(const AppContext& context, QWidget* owner);

    ReceiveSession& session() { return *session_; }

    QMenuBar* MainMenu = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lblInformation = nullptr;  // "Information of measured arresters"
    QTableView* StringGrid1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblNote = nullptr;         // "Add note (optional) to selected arrester(s)"
    QLineEdit* txtNote = nullptr;
    QPushButton* btnRequest = nullptr;  // "Request Data"
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

    // "Request Data" and "Save", callable from tests as the buttons call them.
    void btnRequestClick();
    void btnSaveClick();

protected:
    void closeEvent(QCloseEvent* event) override;  // FormClose
    void reject() override;

private:
    void buildControls();
    void setControlsEnabled(bool enabled);
    void selectFirstReceived();
    // Grid rows with readings or surges received in order and not saved.
    int unsavedCount() const;

    const AppContext& context_;
    // Centring, the prompter, the failure policy and holding input off while work runs.
    WindowFrame* frame_ = nullptr;
    std::unique_ptr<Prompter> prompter_;
    std::unique_ptr<db::Database> database_;
    std::unique_ptr<ReceiveSession> session_;
};

}  // namespace varnek
