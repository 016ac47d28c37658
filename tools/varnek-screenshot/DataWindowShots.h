#pragma once

#include <QString>

namespace varnek {
struct AppContext;
}

// Pictures of the windows that show measurements, for one arrester of the context's data: the
// leakage current window (total plot, resistive plot at its first and last page, resistive
// table), the oscillogram of the latest resistive reading, the surge window and the fleet window.
// False when the arrester is not registered or a picture could not be written.
bool shootDataWindows(const varnek::AppContext& context, const QString& outDir, const QString& station,
                      const QString& pos, const QString& phase);
