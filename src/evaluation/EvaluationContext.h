#pragma once

#include "base/Clock.h"
#include "base/Prompter.h"
#include "db/Database.h"
#include "evaluation/ManufacturerLookup.h"

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <optional>

namespace varnek {

// What the evaluation of a received reading works with: the measurement database (arrester
// lookups and the temporary tables), the manufacturer data, the user (messages and questions)
// and the PC clock (used when the user prefers it to a broken sensor time stamp).
struct EvaluationContext {
    const db::Database& db;
    ManufacturerLookup manufacturer;
    Prompter& prompter;
    Clock clock;
    // The recorded version (db::ReadingSources) of the manufacturer data behind `manufacturer`;
    // none when it is not one the database knows (fixed rows), and the reading's source stays
    // unknown.
    std::optional<std::int64_t> makerVersion{};
};

}  // namespace varnek
