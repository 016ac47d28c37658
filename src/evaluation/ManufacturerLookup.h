#pragma once

#include "db/ManufacturerRow.h"

#include <QString>

#include <functional>
#include <optional>

namespace varnek {

namespace db {
class ManufacturerData;
}

// How the evaluation finds an arrester type's manufacturer row: the receive window hands in the
// manufacturer data it opened; tests hand in fixed rows.
using ManufacturerLookup = std::function<std::optional<db::ManufacturerRow>(const QString& type)>;

// Looks types up in opened manufacturer data, which must outlive the returned lookup.
ManufacturerLookup lookupIn(const db::ManufacturerData& data);

}  // namespace varnek
