/*
 * Reads and writes the mail settings through a QSettings object that the Opener makes afresh for
 * each call, so no state lives between calls and each write is flushed by sync() before that
 * object goes. existsFor() decides whether the store is there without creating it. load() and
 * save() stop when it is missing, while saveAll() lets QSettings create it. An Opener that gives
 * null counts as a missing store in every method.
 */
#include "mail/MailSettingsStore.h"

#include <QFileInfo>
#include <QStringList>
#include <QVariant>

namespace varnek::mail {

namespace {

const QString kOrganisation = QStringLiteral("OZR_VUD");
const QString kApplication = QStringLiteral("MailSettings");

// A hand-written settings file may hold "a@x.org, b@y.org" without quotes, which the ini reader
// splits into a list; the field wants the text back as one entry.
QString textOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

}  // namespace

MailSettingsStore::MailSettingsStore(Opener open) : open_(std::move(open)) {}

MailSettingsStore MailSettingsStore::forUser() {
    return MailSettingsStore([] {
        auto s = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
        // The user's own values only, not a machine-wide or organisation-wide file behind them.
        s->setFallbacksEnabled(false);
        return s;
    });
}

MailSettingsStore MailSettingsStore::atFile(const QString& path) {
    return MailSettingsStore([path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); });
}

bool MailSettingsStore::existsFor(const QSettings& settings) {
#ifdef Q_OS_WIN
    if (settings.format() == QSettings::NativeFormat) {
        // A registry key exists when its parent lists it; reading the parent never creates it.
        const QSettings parent(QStringLiteral("HKEY_CURRENT_USER\\Software\\") + settings.organizationName(),
                               QSettings::NativeFormat);
        return parent.childGroups().contains(settings.applicationName(), Qt::CaseInsensitive);
    }
#endif
    // Off Windows, and for ini stores everywhere, the store exists once its file does; QSettings
    // writes that file only on sync(), so opening it to look creates nothing.
    return QFileInfo(settings.fileName()).isFile();
}

bool MailSettingsStore::exists() const {
    const std::unique_ptr<QSettings> settings = open_();
    return settings && existsFor(*settings);
}

std::optional<MailSettings> MailSettingsStore::load() const {
    const std::unique_ptr<QSettings> s = open_();
    if (!s || !existsFor(*s)) return std::nullopt;
    MailSettings m;
    m.fromAddress = textOf(s->value(kFromAddress));
    m.fromName = textOf(s->value(kFromName));
    m.toAddress = textOf(s->value(kToAddress));
    m.mailServer = textOf(s->value(kMailServer));
    m.uid = textOf(s->value(kUid));
    m.subject = textOf(s->value(kSubject));
    m.port = textOf(s->value(kPort));
    m.security = textOf(s->value(kSecurity));
    m.caFile = textOf(s->value(kCaFile));
    m.passwordFile = textOf(s->value(kPasswordFile));
    return m;
}

bool MailSettingsStore::save(const MailSettings& m) const {
    const std::unique_ptr<QSettings> s = open_();
    // Nothing is written to a missing store, so save() can never create one.
    if (!s || !existsFor(*s)) return false;
    s->setValue(kFromAddress, m.fromAddress);
    s->setValue(kFromName, m.fromName);
    s->setValue(kToAddress, m.toAddress);
    s->setValue(kMailServer, m.mailServer);
    s->setValue(kUid, m.uid);
    // sync() writes the values out and sets status(); a failed write shows up there, not through
    // setValue().
    s->sync();
    return s->status() == QSettings::NoError;
}

bool MailSettingsStore::saveAll(const MailSettings& m) const {
    const std::unique_ptr<QSettings> s = open_();
    // No existence check here: the values are set and sync() creates the store when it is missing.
    if (!s) return false;
    s->setValue(kFromAddress, m.fromAddress);
    s->setValue(kFromName, m.fromName);
    s->setValue(kToAddress, m.toAddress);
    s->setValue(kMailServer, m.mailServer);
    s->setValue(kUid, m.uid);
    s->setValue(kSubject, m.subject);
    s->setValue(kPort, m.port);
    s->setValue(kSecurity, m.security);
    s->sync();
    return s->status() == QSettings::NoError;
}

}  // namespace varnek::mail
