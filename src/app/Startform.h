#pragma once

#include <QWidget>

class QPushButton;

namespace varnek {

struct AppContext;

// The start menu, the program's main window: closing it ends the program.
class TFormStart : public QWidget {
    Q_OBJECT
public:
    explicit TFormStart(const AppContext& context, QWidget* parent = nullptr);

    QPushButton* btnHelp = nullptr;       // "Introduction"
    QPushButton* btnArrester = nullptr;   // "Administration"
    QPushButton* btnSend = nullptr;       // "Transfer data"
    QPushButton* btnSurge = nullptr;      // "Surge"
    QPushButton* btnVUD = nullptr;        // "Leakage current"
    QPushButton* btnClose = nullptr;      // "Exit"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnHelpClick();
    void btnArresterClick();
    void btnSendClick();
    void btnSurgeClick();
    void btnVUDClick();
    void btnCloseClick();

    const AppContext& context_;
    bool placed_ = false;
};

}  // namespace varnek
