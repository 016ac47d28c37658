#include "app/WindowRegistry.h"

#include "app/AppContext.h"
#include "app/HelpViewer.h"
#include "app/UserPaths.h"

#ifdef HAVE_VARNEK_ADMIN_UI
#include "admin/Arresterform.h"
#endif
#ifdef HAVE_VARNEK_TRANSCEIVER_UI
#include "transceiver/SetupTransferState.h"
#include "transceiver/ui/Recvform.h"
#include "transceiver/ui/Setupform.h"
#endif
#ifdef HAVE_VARNEK_ANALYSIS_UI
#include "analysis/ui/Lcmform.h"
#include "analysis/ui/Surgeform.h"
#endif
#ifdef HAVE_VARNEK_MAIL_UI
#include "mail/MailWindow.h"
#endif


#include <memory>

namespace varnek {

void registerHelp(AppContext& context) {
    const QString collection = context.paths.helpCollectionFile();
    context.openHelp = [collection](QWidget* parent, int topic) { showHelpTopic(parent, collection, topic); };
}

namespace {

// Each opening builds the window afresh, shows it modally with its caller as owner and destroys
// it when it closes, so nothing survives from one opening to the next.
template <typename Window>
WindowOpener modal(const AppContext& context) {
    return [&context](QWidget* owner) {
        Window window(context, owner);
        window.exec();
    };
}

}  // namespace

void registerWindows(AppContext& context) {
#ifdef HAVE_VARNEK_ADMIN_UI
    context.windows.arrester = [&context](QWidget* owner) { admin::TFormArrester::openModal(context, owner); };
#endif
#ifdef HAVE_VARNEK_TRANSCEIVER_UI
    // Where an interrupted setup transfer resumes: kept for the program's lifetime, not per window.
    auto setupState = std::make_shared<setup::SetupTransferState>();
    context.windows.setup = [&context, setupState](QWidget* owner) {
        setup::TFormSetup::openModal(context, *setupState, owner);
    };
    context.windows.receive = [&context](QWidget* owner) { TFormRecv::openModal(context, owner); };
#endif
#ifdef HAVE_VARNEK_ANALYSIS_UI
    analysis::TFormVUD::MailOpener openMail;
#ifdef HAVE_VARNEK_MAIL_UI
    // The mailed report and its pictures are written to the work directory; the mail window
    // sends them from there.
    openMail = [&context](QWidget* owner, const QString& picture1, const QString& picture3) {
        mail::openMailWindow(owner, context, workDirectory(context.paths), picture1, picture3);
    };
#endif
    context.windows.leakage = [&context, openMail](QWidget* owner) {
        analysis::TFormVUD::openModal(context, owner, openMail);
    };
    context.windows.surge = [&context](QWidget* owner) { analysis::TFormSurge::openModal(context, owner); };
#endif
    (void)context;
}

}  // namespace varnek
