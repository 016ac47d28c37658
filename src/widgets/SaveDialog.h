#pragma once

#include "base/SaveLocations.h"

#include <QString>

class QWidget;

namespace varnek {

// The save dialog of every report, export and list: it opens in the folder last used for `kind`
// (or the documents folder) on the suggested `name`, and remembers the folder of the file chosen.
// `defaultSuffix` is added by the dialog to a name typed without one. Returns the chosen path, or
// an empty text when the user cancelled.
QString askSaveFileName(QWidget* owner, const QString& caption, const QString& filter, const SaveLocations& locations,
                        const QString& kind, const QString& name, const QString& defaultSuffix = {});

}  // namespace varnek
