#pragma once

#include <QString>

namespace varnek {
struct AppContext;
}

// Pictures of the windows that change the database or talk to the transceiver, on the context's
// data: the administration window showing one arrester, the setup window with the sensors of its
// station listed, the mail window filled in for a STARTTLS server, the fleet server dialog, and the receive window after a download from the transceiver simulator
// `simulator` (a program path, run on a pseudo-terminal with the simulator state file
// `simulatorState`). The receive picture is left out when no simulator is given. False when a
// picture could not be made or written.
bool shootWorkWindows(const varnek::AppContext& context, const QString& outDir, const QString& station,
                      const QString& pos, const QString& phase, const QString& simulator,
                      const QString& simulatorState);
