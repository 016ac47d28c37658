/*
 * Picks where a save dialog opens and what name it proposes. folder prefers the settings entry for
 * the kind, then documents, then home; remember writes the chosen file's folder back under that
 * same key; fileName joins cleaned parts.
 */
#include "base/SaveLocations.h"

#include "base/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace varnek {

QString SaveLocations::folder(const QString& kind) const {
    if (settings_) {
        const QString last = settings_->value(settingsKey(kind)).toString();
        // A remembered folder that has since been deleted, or is now a file, is passed over.
        if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString SaveLocations::startPath(const QString& kind, const QString& name) const { return QDir(folder(kind)).filePath(name); }

void SaveLocations::remember(const QString& kind, const QString& chosenPath) const {
    if (!settings_ || chosenPath.isEmpty()) return;
    settings_->setValue(settingsKey(kind), QFileInfo(chosenPath).absolutePath());
}

QString SaveLocations::fileName(const QStringList& parts, const QString& suffix) {
    static const QRegularExpression unfit(QStringLiteral("[\\\\/:*?\"<>|\\s\\x00-\\x1f]"));
    QStringList kept;
    for (QString part : parts) {
        part = part.trimmed().replace(unfit, QStringLiteral("_"));
        // Trimming runs before replacing, so outer blanks vanish and inner ones become "_": the
        // parts " T 2 " and "" give "T_2".
        if (!part.isEmpty()) kept << part;
    }
    const QString base = kept.join(QLatin1Char('-'));
    return suffix.isEmpty() ? base : base + QLatin1Char('.') + suffix;
}

}  // namespace varnek
