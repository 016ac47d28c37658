#pragma once

#include <QDialog>

class QPushButton;

namespace varnek {

struct AppContext;

// The data-transfer menu: the two transceiver dialogues.
class TFormTransfer : public QDialog {
    Q_OBJECT
public:
    explicit TFormTransfer(const AppContext& context, QWidget* owner);

    QPushButton* btnSetup = nullptr;     // "Prepare transceiver for measurement"
    QPushButton* btnDownload = nullptr;  // "Receive measured data from transceiver"
    QPushButton* btnClose = nullptr;

private:
    void btnSetupClick();
    void btnDownloadClick();

    const AppContext& context_;
};

}  // namespace varnek
