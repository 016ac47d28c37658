#include "mail/MailWindow.h"

#include "mail/Mailform.h"

#include <QDir>

namespace varnek::mail {

TMailSetupForm* openMailWindow(QWidget* analysisWindow, const AppContext& context, const QString& reportDir,
                               const QString& picture1, const QString& picture2) {
    const QDir dir(reportDir);
    const QString report = dir.filePath(QStringLiteral("report.htm"));
    // One mail window per analysis window: a second "Mail Report" brings it back with the report
    // just written, keeping what the user typed and the connection.
    auto* window = analysisWindow ? analysisWindow->findChild<TMailSetupForm*>(QString(), Qt::FindDirectChildrenOnly)
                                  : nullptr;
    if (window)
        window->setReport(report, dir.filePath(picture1), dir.filePath(picture2));
    else
        window = new TMailSetupForm(analysisWindow, context, MailSettingsStore::forUser(), report,
                                    dir.filePath(picture1), dir.filePath(picture2));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace varnek::mail
