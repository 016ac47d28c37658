#include "app/WindowRegistry.h"

#include "widgets/AppContext.h"
#include "app/HelpViewer.h"

#include "admin/Arresterform.h"
#include "analysis/ui/Lcmform.h"
#include "analysis/ui/Surgeform.h"
#include "mail/MailWindow.h"
#include "transceiver/SetupTransferState.h"
#include "transceiver/ui/Recvform.h"
#include "transceiver/ui/Setupform.h"

#include <memory>

namespace varnek {

void registerHelp(AppContext& context) {
    const QString collection = context.paths.helpCollectionFile();
    context.openHelp = [collection](QWidget* parent, int topic) { showHelpTopic(parent, collection, topic); };
}

void registerWindows(AppContext& context) {
    context.windows.arrester = [&context](QWidget* owner) { admin::TFormArrester::openModal(context, owner); };
    // Where an interrupted setup transfer resumes: kept for the program's lifetime, not per window.
    auto setupState = std::make_shared<setup::SetupTransferState>();
    context.windows.setup = [&context, setupState](QWidget* owner) {
        setup::TFormSetup::openModal(context, *setupState, owner);
    };
    context.windows.receive = [&context](QWidget* owner) { TFormRecv::openModal(context, owner); };
    // The mailed report and its pictures are written to the work directory; the mail window
    // sends them from there.
    const analysis::TFormVUD::MailOpener openMail = [&context](QWidget* owner, const reports::MailedReport& report) {
        mail::openMailWindow(owner, context, report);
    };
    context.windows.leakage = [&context, openMail](QWidget* owner) {
        analysis::TFormVUD::openModal(context, owner, openMail);
    };
    context.windows.surge = [&context](QWidget* owner) { analysis::TFormSurge::openModal(context, owner); };
}

}  // namespace varnek
