#pragma once

namespace varnek {

struct AppContext;

// Fills in the help opener of the context.
void registerHelp(AppContext& context);
// Fills in the function windows this build holds.
void registerWindows(AppContext& context);

}  // namespace varnek
