#pragma once

#include "mail/MailSettings.h"

#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace varnek::mail {

// The mail settings of the current user: organisation "OZR_VUD", application "MailSettings" in
// the user scope (the registry key Software\OZR_VUD\MailSettings of the current user on Windows,
// the file OZR_VUD/MailSettings.conf in the user's configuration directory elsewhere).
//
// Reading a store that is not there gives nothing. save() writes only into a store that exists;
// saveAll(), what the mail window's "Save Configuration" does, makes it when missing, since on this
// platform no installer sets it up for each user.
class MailSettingsStore {
public:
    using Opener = std::function<std::unique_ptr<QSettings>()>;

    // `open` gives the settings object; whether the store exists is judged from it.
    explicit MailSettingsStore(Opener open);

    // The real store of the current user.
    static MailSettingsStore forUser();
    // A store held in the settings file `path` (ini format), for tests and tools.
    static MailSettingsStore atFile(const QString& path);

    bool exists() const;

    // Every value, a missing value read as empty text; nothing when the store is missing.
    std::optional<MailSettings> load() const;

    // Writes every value but the subject. False, and nothing written, when the store is missing
    // or could not be written.
    bool save(const MailSettings& settings) const;

    // Writes what the mail window shows (the five values, the subject, port and security), making
    // the store when missing. CAFile and PasswordFile are left as they are: they name files that
    // whoever sets the machine up chooses. False when the store could not be written.
    bool saveAll(const MailSettings& settings) const;

    static inline const QString kFromAddress = QStringLiteral("FromAddress");
    static inline const QString kFromName = QStringLiteral("FromName");
    static inline const QString kToAddress = QStringLiteral("ToAddress");
    static inline const QString kMailServer = QStringLiteral("MailServer");
    static inline const QString kUid = QStringLiteral("UID");
    static inline const QString kSubject = QStringLiteral("Subject");
    static inline const QString kPort = QStringLiteral("Port");
    static inline const QString kSecurity = QStringLiteral("Security");
    static inline const QString kCaFile = QStringLiteral("CAFile");
    static inline const QString kPasswordFile = QStringLiteral("PasswordFile");

private:
    static bool existsFor(const QSettings& settings);

    Opener open_;
};

}  // namespace varnek::mail
