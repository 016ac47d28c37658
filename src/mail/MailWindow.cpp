#include "mail/MailWindow.h"

#include "mail/Mailform.h"


namespace varnek::mail {

TMailSetupForm* openMailWindow(QWidget* analysisWindow, const AppContext& context, const reports::MailedReport& report) {
    // One mail window per analysis window: a second "Mail Report" brings it back with the report
    // just written, keeping what the user typed and the connection.
    auto* window = analysisWindow ? analysisWindow->findChild<TMailSetupForm*>(QString(), Qt::FindDirectChildrenOnly)
                                  : nullptr;
    if (window)
        window->setReport(report);
    else
        window = new TMailSetupForm(analysisWindow, context, MailSettingsStore::forUser(), report);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace varnek::mail
