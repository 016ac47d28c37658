#include "app/WindowRegistry.h"

#include "app/AppContext.h"
#include "app/HelpViewer.h"

#ifdef HAVE_VARNEK_ADMIN_UI
#include "admin/Arresterform.h"
#endif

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
    (void)context;
}

}  // namespace varnek
