#include "evaluation/ReadingTime.h"

#include <QTime>

namespace varnek {

std::optional<QDateTime> readingTimeOrAsk(const ReadingTimestamp& stamp, const EvaluationContext& ctx,
                                          const QString& question) {
    if (auto sensorTime = stamp.toDateTime()) return sensorTime;
    using Button = Prompter::Button;
    if (ctx.prompter.ask(Prompter::Kind::Error, question, {Button::Yes, Button::No}) != Button::Yes)
        return std::nullopt;
    // The tables keep whole seconds; drop the rest so that what is stored is what compares.
    QDateTime now = ctx.clock();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

}  // namespace varnek
