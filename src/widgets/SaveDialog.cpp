#include "widgets/SaveDialog.h"

#include <QFileDialog>

namespace varnek {

QString askSaveFileName(QWidget* owner, const QString& caption, const QString& filter, const SaveLocations& locations,
                        const QString& kind, const QString& name, const QString& defaultSuffix) {
    // Opened on a path that names a file: the dialog shows its folder with the name in its field.
    QFileDialog dialog(owner, caption, locations.startPath(kind, name), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!defaultSuffix.isEmpty()) dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString chosen = dialog.selectedFiles().front();
    locations.remember(kind, chosen);
    return chosen;
}

}  // namespace varnek
