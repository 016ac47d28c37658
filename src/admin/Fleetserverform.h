#pragma once

#include "admin/FleetMenu.h"
#include "db/FleetServerLogin.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;

namespace varnek {
class ProgramSettings;
}

namespace varnek::admin {

// "Fleet server": where this PC synchronises. Host, port, database, user and TLS mode as libpq
// names them, or a service of libpq's service file; "Test connection" says in plain words whether
// the server answers, the login is right and the fleet schema is there. OK writes the setting
// [FleetServer] Connection; no password is ever written.
class TFormFleetServer : public QDialog {
    Q_OBJECT
public:
    using PasswordAsker = FleetMenu::PasswordAsker;

    TFormFleetServer(QWidget* owner, ProgramSettings& settings, PasswordAsker askPassword);
    ~TFormFleetServer() override;

    db::FleetServerFields fields() const;

    QLineEdit* txtService = nullptr;
    QLineEdit* txtHost = nullptr;
    QLineEdit* txtPort = nullptr;
    QLineEdit* txtDatabase = nullptr;
    QLineEdit* txtUser = nullptr;
    QComboBox* ComboTls = nullptr;
    QPushButton* btnTest = nullptr;
    QLabel* lblResult = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void btnTestClick();
    void runCheck(const QString& conninfo, const std::optional<QString>& password);
    void showCheck(const QString& conninfo, const db::FleetServerCheck& check, bool askedPassword);
    void save();

    QThread* checking_ = nullptr;

    ProgramSettings& settings_;
    PasswordAsker askPassword_;
};

}  // namespace varnek::admin
