/*
 * Looks a key up in order: this run's overrides, the user's store, the shipped defaults file, then
 * the caller's fallback. Writes go to the user's store only.
 */
#include "base/ProgramSettings.h"

#include <QFileInfo>

namespace varnek {

ProgramSettings::ProgramSettings(std::unique_ptr<QSettings> user, const QString& defaultsFile)
    : user_(std::move(user)) {
    // A missing defaults file leaves defaults_ null, and value() then skips that layer.
    if (QFileInfo::exists(defaultsFile))
        defaults_ = std::make_unique<QSettings>(defaultsFile, QSettings::IniFormat);
}

std::unique_ptr<ProgramSettings> ProgramSettings::forUser(const QString& defaultsFile) {
    auto user = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("OZR_VUD"), QStringLiteral("VARNEK"));
    return std::make_unique<ProgramSettings>(std::move(user), defaultsFile);
}

QVariant ProgramSettings::value(const QString& key, const QVariant& fallback) const {
    if (const auto it = overrides_.constFind(key); it != overrides_.constEnd()) return *it;
    if (user_ && user_->contains(key)) return user_->value(key);
    if (defaults_ && defaults_->contains(key)) return defaults_->value(key);
    return fallback;
}

void ProgramSettings::setValue(const QString& key, const QVariant& value) {
    // An override still wins on reading after this write, since setValue never touches overrides_.
    if (user_) user_->setValue(key, value);
}

}  // namespace varnek
