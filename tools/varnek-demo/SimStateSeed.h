#pragma once

#include "db/Database.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace varnek::demo {

// Writes the simulator's state file as if the program had just sent it a setup list of these
// sensors, so that receiving works before the user prepares a list of their own. The entries are
// built by the program's setup code (with each sensor's last downloaded surge) and read back by
// the simulator's own decoder, as they would travel over the line.
void writeSimState(const QString& path, const db::Database& db, const std::vector<std::int64_t>& serials);

}  // namespace varnek::demo
