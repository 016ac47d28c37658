#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace varnek {

// The program's settings: the user's own store (organisation "OZR_VUD", application "VARNEK"),
// falling back to the default settings file shipped with the installation for every value the
// user's store does not hold.
class ProgramSettings {
public:
    // `user` may be a file-backed store in tests; `defaultsFile` may be missing.
    ProgramSettings(std::unique_ptr<QSettings> user, const QString& defaultsFile);

    // The real user store.
    static std::unique_ptr<ProgramSettings> forUser(const QString& defaultsFile);

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    // A value for this run only (from the command line): wins over both stores, never saved.
    void setOverride(const QString& key, const QVariant& value) { overrides_[key] = value; }

    // Keys used by more than one subsystem.
    static inline const QString kManufacturerPassword = QStringLiteral("Manufacturer/Password");
    static inline const QString kTransceiverPort = QStringLiteral("Transceiver/Port");
    // The fleet server's libpq connection string; empty: no server.
    static inline const QString kFleetServerConnection = QStringLiteral("FleetServer/Connection");

private:
    QVariantMap overrides_;
    std::unique_ptr<QSettings> user_;
    std::unique_ptr<QSettings> defaults_;
};

}  // namespace varnek
