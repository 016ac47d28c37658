/*
 * Runs jobs on one dedicated thread through a context object that lives there, and carries calls
 * back to a receiver's thread. callOn waits for such a call on a promise, and QueuedPrompter asks
 * its questions through callOn.
 */
#include "base/WorkerThread.h"

#include <QMetaObject>

#include <chrono>
#include <future>
#include <memory>

namespace varnek {

WorkerThread::WorkerThread() {
    context_ = new QObject;
    context_->moveToThread(&thread_);
    // The context is deleted on the worker's own thread once its loop ends, after the destructor's
    // quit.
    QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("worker"));
    thread_.start();
}

WorkerThread::~WorkerThread() {
    thread_.quit();
    thread_.wait();
}

void WorkerThread::post(std::function<void()> job) {
    QMetaObject::invokeMethod(context_, std::move(job), Qt::QueuedConnection);
}

void WorkerThread::runAndWait(const std::function<void()>& job) {
    // A blocking queued call to the worker from the worker itself would wait forever on its own
    // loop.
    if (isCurrent()) {
        job();
        return;
    }
    QMetaObject::invokeMethod(context_, job, Qt::BlockingQueuedConnection);
}

void postTo(QObject* receiver, std::function<void()> call) {
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

bool callOn(QObject* receiver, const std::function<void()>& call, const std::atomic<bool>* stop) {
    if (QThread::currentThread() == receiver->thread()) {
        call();
        return true;
    }
    // The promise travels with the queued call: when the receiver is destroyed first, the call is
    // dropped with it and the waiting side learns it from the broken promise.
    auto promise = std::make_shared<std::promise<void>>();
    std::future<void> done = promise->get_future();
    postTo(receiver, [promise, call] {
        call();
        promise->set_value();
    });
    // Leaves the queued call as the promise's only owner, so dropping that call breaks the
    // promise.
    promise.reset();
    // Polls every 50 ms so that a set stop flag is seen even while the call has not run.
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (stop != nullptr && stop->load()) return false;
    }
    try {
        done.get();
        return true;
    } catch (const std::future_error&) {
        return false;
    }
}

Prompter::Button QueuedPrompter::answer(const Question& question) {
    // Shared and preset to the closed answer, so a call still queued after a stopped wait writes
    // into memory that still exists.
    auto chosen = std::make_shared<Button>(closedAnswer(question));
    Prompter* target = &target_;
    if (!callOn(receiver_, [chosen, target, question] { *chosen = target->answer(question); }, stop_))
        return closedAnswer(question);
    return *chosen;
}

}  // namespace varnek
