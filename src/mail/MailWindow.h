#pragma once

#include "reports/MailedReport.h"

class QWidget;

namespace varnek {
struct AppContext;
}

namespace varnek::mail {

class TMailSetupForm;

// Opens the mail window for the mailed report and returns at once: a new one, or the one that
// `analysisWindow` already has, raised and now sending the report just written. The window
// belongs to `analysisWindow` and goes when it goes; `context` must live as long.
TMailSetupForm* openMailWindow(QWidget* analysisWindow, const AppContext& context, const reports::MailedReport& report);

}  // namespace varnek::mail
