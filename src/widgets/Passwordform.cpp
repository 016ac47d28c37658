/*
 * Builds the modal dialog that asks for one user's password on one host. It has a label, a field
 * that hides what is typed, a "Remember" box preset by the caller, and OK/Cancel buttons. The
 * caller runs it and reads password() and remember() while the dialog still exists. The destructor
 * empties the field before the widgets go.
 */
#include "widgets/Passwordform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace varnek {

TPasswordForm::TPasswordForm(QWidget* owner, const QString& userId, const QString& host, bool remember)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("PasswordForm"));
    setWindowTitle(QStringLiteral("Password"));
    // Both placeholders are filled by one arg call, so a user id that itself contains "%2" is not
    // substituted again; "u7" and "srv" give "Password of u7 on srv".
    auto* label = new QLabel(QStringLiteral("Password of %1 on %2").arg(userId, host), this);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setMinimumWidth(240);
    label->setBuddy(txtPassword);
    chkRemember = new QCheckBox(QStringLiteral("Remember"), this);
    chkRemember->setObjectName(QStringLiteral("chkRemember"));
    chkRemember->setChecked(remember);
    chkRemember->setToolTip(QStringLiteral("Keep the password in the desktop keyring"));
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK accepts and Cancel rejects, so exec() returns Accepted here only through OK.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(txtPassword);
    layout->addWidget(chkRemember);
    layout->addWidget(buttons);
    // A fixed size constraint sizes the dialog to its layout's hint and keeps the user from
    // resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The field's text is gone with the dialog; nothing of it stays in freed memory we own.
TPasswordForm::~TPasswordForm() { txtPassword->clear(); }

// Reads the field as it is now, so it is only meaningful while the dialog lives.
QString TPasswordForm::password() const { return txtPassword->text(); }

bool TPasswordForm::remember() const { return chkRemember->isChecked(); }

}  // namespace varnek
