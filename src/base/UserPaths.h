#pragma once

#include "base/DataPaths.h"

#include <QString>

namespace varnek {

// Where the program writes for its own use, beside what DataPaths names:
// - the work files (the measurement report's pictures, the mailed report and its pictures) stay
//   beside the executable in the portable layout; installed, the executable's directory belongs to
//   the system, so they go to the user's cache directory (made on first use);
// - the demo generator and the transceiver simulator live beside the executable, or installed in
//   lib/varnek;
// - `varnek --demo` keeps its data beside the executable, or installed in the user's data directory.
QString workDirectory(const DataPaths& paths);
QString toolDirectory(const DataPaths& paths);
QString demoDirectory(const DataPaths& paths);

}  // namespace varnek
