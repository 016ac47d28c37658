#pragma once

#include "base/Prompter.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>

namespace varnek {

// A thread that lives as long as its owner and runs the jobs handed to it one after another, in
// its own event loop. Long work of a window (a transceiver dialogue, an archive operation) runs
// here with its own database connection; whatever it has to tell the window goes back through
// queued calls, so the window repaints and moves while the work waits on a line or a disk.
//
// A link's port belongs to the thread that opened it, so every job of one link runs here, also
// closing it.
class WorkerThread {
public:
    WorkerThread();
    ~WorkerThread();  // waits for the running job to end
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Queues `job`; returns at once.
    void post(std::function<void()> job);
    // Runs `job` here and waits for it. Never from a job, and never while a job may be waiting
    // for the caller's thread (a question to the user): call it when no long job runs.
    void runAndWait(const std::function<void()>& job);

    bool isCurrent() const { return QThread::currentThread() == &thread_; }

private:
    QThread thread_;
    QObject* context_ = nullptr;
};

// Runs `call` on the thread of `receiver` (the window's), without waiting.
void postTo(QObject* receiver, std::function<void()> call);

// Runs `call` on the thread of `receiver` and waits for it, from a worker, without running any
// event loop of its own. False when it did not run: the receiver went away first, or `stop` was
// set while waiting. On the receiver's own thread it simply runs. A stopped wait leaves the call
// queued, so `call` must hold what it uses by value, never the worker's stack.
bool callOn(QObject* receiver, const std::function<void()>& call, const std::atomic<bool>* stop = nullptr);

// Asks the user from a worker thread: the question is handed to `target` on the thread of
// `receiver` (the window's message boxes), and the worker waits for the answer without running
// any event loop of its own. When the receiver goes away before answering, or `stop` is set
// while waiting, the question counts as closed with Esc.
class QueuedPrompter final : public Prompter {
public:
    QueuedPrompter(Prompter& target, QObject* receiver, const std::atomic<bool>* stop = nullptr)
        : target_(target), receiver_(receiver), stop_(stop) {}

    Button answer(const Question& question) override;

private:
    Prompter& target_;
    QObject* receiver_;
    const std::atomic<bool>* stop_;
};

}  // namespace varnek
