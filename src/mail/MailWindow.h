#pragma once

#include <QString>

class QWidget;

namespace varnek {
struct AppContext;
}

namespace varnek::mail {

class TMailSetupForm;

// Opens the mail window for the mailed report and returns at once: a new one, or the one that
// `analysisWindow` already has, raised and now sending the report just written. `reportDir` holds
// "report.htm"; `picture1` (the "harm1_" picture) and `picture2` (the "harm3_" picture) are
// names in that directory, or absolute paths. The window belongs to `analysisWindow` and goes
// when it goes; `context` must live as long.
TMailSetupForm* openMailWindow(QWidget* analysisWindow, const AppContext& context, const QString& reportDir,
                               const QString& picture1, const QString& picture2);

}  // namespace varnek::mail
