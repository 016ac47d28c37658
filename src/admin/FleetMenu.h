#pragma once

#include "base/Clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace varnek {
struct AppContext;
}

namespace varnek::admin {

// The fleet server's items at the end of the administration window's Database menu: "Fleet
// server..." (where to synchronise) and "Synchronise with fleet server" (a progress bar that
// moves, with Cancel, while the sync runs on its own thread; at the end the summary and the
// conflicts, or why it failed).
class FleetMenu : public QObject {
    Q_OBJECT
public:
    // A password the user gave, and whether to keep it in the desktop keyring.
    struct AskedPassword {
        QString password;
        bool remember = false;
    };
    // Asks for the password of `user` at `server`; nothing when the user cancels.
    using PasswordAsker = std::function<std::optional<AskedPassword>(QWidget* owner, const QString& user, const QString& server)>;

    FleetMenu(QWidget* owner, const AppContext& context, Clock clock = systemClock());

    void FleetServerClick();
    // `pulled` is called when the sync changed registrations here, so the window can show them.
    void SyncClick(const std::function<void()>& pulled);
    bool syncRunning() const { return running_; }

    void setPasswordAsker(PasswordAsker asker) { askPassword_ = std::move(asker); }
    static std::optional<AskedPassword> askWithDialog(QWidget* owner, const QString& user, const QString& server);
    // The keyring service of fleet server passwords.
    static QString keyringService() { return QStringLiteral("VARNEK-II Fleet server"); }

private:
    // How the password of a run was found: none given (libpq's files), from the keyring, asked.
    enum class Source { LibpqFiles, Keyring, Asked };
    void runSync(const QString& conninfo, const std::optional<QString>& password, Source source,
                 const std::function<void()>& pulled);
    // The server wants a password libpq's files do not give (or the remembered one is wrong).
    void passwordNeeded(const QString& conninfo, Source tried, const std::function<void()>& pulled);

    QWidget* owner_;
    const AppContext& context_;
    Clock clock_;
    PasswordAsker askPassword_ = askWithDialog;
    bool running_ = false;
};

}  // namespace varnek::admin
