#pragma once

#include "db/EngineProgress.h"

namespace varnek::admin {

// Export, import and merge report their progress as the engine work below them does.
using db::ArchiveProgress;
using db::ProgressSpan;

}  // namespace varnek::admin
