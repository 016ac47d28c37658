#pragma once

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;

namespace varnek {

// Asks for the password of a user id at a server: a hidden field and "Remember" (keep it in the desktop
// keyring). The text never leaves the dialog except through password().
class TPasswordForm : public QDialog {
    Q_OBJECT
public:
    TPasswordForm(QWidget* owner, const QString& userId, const QString& host, bool remember);
    ~TPasswordForm() override;

    QString password() const;
    bool remember() const;

    QLineEdit* txtPassword = nullptr;
    QCheckBox* chkRemember = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

}  // namespace varnek
