#include "app/WindowRegistry.h"

#include "app/AppContext.h"

namespace varnek {

void registerHelp(AppContext& context) {
    (void)context;
}

void registerWindows(AppContext& context) {
    (void)context;
}

}  // namespace varnek
