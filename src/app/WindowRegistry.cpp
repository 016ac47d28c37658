#include "app/WindowRegistry.h"

#include "app/AppContext.h"
#include "app/HelpViewer.h"

#ifdef HAVE_VARNEK_ADMIN_UI
#include "admin/Arresterform.h"
#endif
#ifdef HAVE_VARNEK_TRANSCEIVER_UI
#include "transceiver/SetupTransferState.h"
#include "transceiver/ui/Recvform.h"
#include "transceiver/ui/Setupform.h"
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
    (void)context;
}

}  // namespace varnek
