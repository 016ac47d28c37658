#pragma once

#include <atomic>
#include <functional>
#include <utility>

struct sqlite3;

namespace varnek::db {

// How far a long export, import or merge has come, from 0 to 1. It is called often, also with an
// unchanged value while one long engine step runs, so a window can repaint between calls.
using ArchiveProgress = std::function<void(double fraction)>;

// One stretch [from, to] of the whole operation's progress.
class ProgressSpan {
public:
    ProgressSpan() = default;
    ProgressSpan(ArchiveProgress progress, double from = 0, double to = 1)
        : progress_(std::move(progress)), from_(from), to_(to) {}

    // Reports `fraction` of this stretch as done.
    void report(double fraction) const;
    // The part [a, b] of this stretch, both given as fractions of it.
    ProgressSpan part(double a, double b) const;

private:
    ArchiveProgress progress_;
    double from_ = 0;
    double to_ = 1;
};

// While it lives, a long statement on `db` keeps reporting the last fraction given to at(), so the
// window repaints during a copy or an insert that takes seconds.
class EngineTicker {
public:
    // With a gauge, each tick reports what the gauge tells instead, when that is further: the bar
    // moves during one long statement.
    // With `stop`, a statement running while it is set is interrupted (the engine's "interrupted").
    EngineTicker(sqlite3* db, ProgressSpan span, std::function<double()> gauge = {}, const std::atomic<bool>* stop = nullptr);
    ~EngineTicker();
    EngineTicker(const EngineTicker&) = delete;
    EngineTicker& operator=(const EngineTicker&) = delete;

    void at(double fraction);

private:
    static int tick(void* self);

    sqlite3* db_;
    ProgressSpan span_;
    std::function<double()> gauge_;
    const std::atomic<bool>* stop_;
    double fraction_ = 0;
};

}  // namespace varnek::db
