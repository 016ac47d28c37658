/*
 * Shows the data-transfer dialog: three buttons placed by fixed geometry, with no layout, in a
 * fixed 350 by 220 window, all sharing one help context. Setup and receive are enabled only when
 * the context holds their callbacks, and their clicks pass this dialog as owner to those
 * callbacks.
 */
#include "app/Transferform.h"

#include "widgets/AppContext.h"
#include "widgets/ContextHelp.h"

#include <QPushButton>

namespace varnek {

TFormTransfer::TFormTransfer(const AppContext& context, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), context_(context) {
    setObjectName(QStringLiteral("FormTransfer"));
    setWindowTitle(QStringLiteral("VARNEK-II Data transfer"));
    setHelpContext(this, 5);

    // A copy of the dialog's font at 14 pixels, given to the two transfer buttons only; Close
    // keeps the default font.
    QFont font = this->font();
    font.setPixelSize(14);

    btnSetup = new QPushButton(QStringLiteral("Prepare transceiver for measurement"), this);
    btnSetup->setObjectName(QStringLiteral("btnSetup"));
    // The second button starts at 76, leaving 10 pixels below the first (16 + 50); Close's right
    // edge, 254 + 80 = 334, lines up with theirs, 16 + 318.
    btnSetup->setGeometry(16, 16, 318, 50);
    btnDownload = new QPushButton(QStringLiteral("Receive measured data from transceiver"), this);
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    btnDownload->setGeometry(16, 76, 318, 50);
    btnSetup->setFont(font);
    btnDownload->setFont(font);
    // Shown at 140 pixels from the top, so the menu holds exactly the two transfer buttons and Close.
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(254, 140, 80, 28);
    for (QWidget* w : {static_cast<QWidget*>(btnSetup), static_cast<QWidget*>(btnDownload),
                       static_cast<QWidget*>(btnClose)})
        setHelpContext(w, 5);

    btnSetup->setEnabled(static_cast<bool>(context_.windows.setup));
    btnDownload->setEnabled(static_cast<bool>(context_.windows.receive));

    connect(btnSetup, &QPushButton::clicked, this, &TFormTransfer::btnSetupClick);
    connect(btnDownload, &QPushButton::clicked, this, &TFormTransfer::btnDownloadClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    setFixedSize(350, 220);
    installF1Help(this, context_);
}

// The check keeps an empty callback from being called, which would throw std::bad_function_call.
void TFormTransfer::btnSetupClick() {
    if (context_.windows.setup) context_.windows.setup(this);
}

void TFormTransfer::btnDownloadClick() {
    if (context_.windows.receive) context_.windows.receive(this);
}

}  // namespace varnek
