#pragma once

#include "base/Clock.h"
#include "base/Prompter.h"
#include "db/Database.h"
#include "evaluation/ManufacturerLookup.h"

#include <QDateTime>

#include <functional>

namespace varnek {

// What the evaluation of a received reading works with: the measurement database (arrester
// lookups and the temporary tables), the manufacturer data, the user (messages and questions)
// and the PC clock (used when the user prefers it to a broken sensor time stamp).
struct EvaluationContext {
    const db::Database& db;
    ManufacturerLookup manufacturer;
    Prompter& prompter;
    Clock clock;
};

}  // namespace varnek
