#include "mail/MailWindow.h"

#include "mail/Mailform.h"

#include <QDir>

namespace varnek::mail {

TMailSetupForm* openMailWindow(QWidget* analysisWindow, const AppContext& context, const QString& reportDir,
                               const QString& picture1, const QString& picture2) {
    const QDir dir(reportDir);
    auto* window = new TMailSetupForm(analysisWindow, context, MailSettingsStore::forUser(),
                                      dir.filePath(QStringLiteral("report.htm")), dir.filePath(picture1),
                                      dir.filePath(picture2));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace varnek::mail
