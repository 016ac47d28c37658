#pragma once

#include "evaluation/EvaluationContext.h"
#include "evaluation/ReadingRecord.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace varnek {

// The reading's own time stamp when it is a real date and time. Otherwise asks `question`
// (error, Yes/No): Yes gives the PC clock's time to the second, anything else gives nothing and
// the reading is dropped.
std::optional<QDateTime> readingTimeOrAsk(const ReadingTimestamp& stamp, const EvaluationContext& ctx,
                                          const QString& question);

}  // namespace varnek
