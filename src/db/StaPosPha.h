#pragma once

#include <QString>

namespace varnek::db {

// The 11-character station identification: the first three characters of station, position
// and phase, each filled up with "_" to three, joined by "_" ("AB", "T1", "R" -> "AB__T1__R__").
QString composeStaPosPha(const QString& station, const QString& pos, const QString& phase);

}  // namespace varnek::db
