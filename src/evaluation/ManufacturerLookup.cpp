/*
 * Wraps opened manufacturer data in a lookup that holds only a reference and calls findType for
 * each type.
 */
#include "evaluation/ManufacturerLookup.h"

#include "db/ManufacturerData.h"

namespace varnek {

ManufacturerLookup lookupIn(const db::ManufacturerData& data) {
    return [&data](const QString& type) { return data.findType(type); };
}

}  // namespace varnek
