/*
 * Reports progress from inside long engine statements. ProgressSpan maps a 0–1 fraction into its
 * own stretch of the whole bar. EngineTicker installs the engine's progress handler on the
 * connection while it lives; the handler re-reports the latest fraction every kTickSteps steps and
 * can interrupt the statement.
 */
#include "db/EngineProgress.h"

#include <sqlite3.h>

#include <algorithm>

namespace varnek::db {

namespace {
// Virtual machine steps between two ticks: a few milliseconds of engine work.
constexpr int kTickSteps = 20000;
}  // namespace

// With from 0.2 and to 0.6, a fraction of 0.5 reports 0.4.
void ProgressSpan::report(double fraction) const {
    if (progress_) progress_(from_ + (to_ - from_) * std::clamp(fraction, 0.0, 1.0));
}

// Parts nest: part(0.5, 1) of [0.2, 0.6] is [0.4, 0.6].
ProgressSpan ProgressSpan::part(double a, double b) const {
    const double width = to_ - from_;
    return ProgressSpan(progress_, from_ + width * a, from_ + width * b);
}

EngineTicker::EngineTicker(sqlite3* db, ProgressSpan span, std::function<double()> gauge, const std::atomic<bool>* stop)
    : db_(db), span_(std::move(span)), gauge_(std::move(gauge)), stop_(stop) {
    sqlite3_progress_handler(db_, kTickSteps, &EngineTicker::tick, this);
}

EngineTicker::~EngineTicker() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }

void EngineTicker::at(double fraction) {
    fraction_ = fraction;
    span_.report(fraction_);
}

int EngineTicker::tick(void* self) {
    auto* ticker = static_cast<EngineTicker*>(self);
    // max keeps the bar from moving back when the gauge reads lower.
    if (ticker->gauge_) ticker->fraction_ = std::max(ticker->fraction_, std::min(ticker->gauge_(), 1.0));
    ticker->span_.report(ticker->fraction_);
    // A nonzero return makes the engine abort the running statement with SQLITE_INTERRUPT.
    return ticker->stop_ && ticker->stop_->load() ? 1 : 0;
}

}  // namespace varnek::db
