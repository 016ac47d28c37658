/*
 * Simulates a byte transport. Scripted chunks move into the read queue only inside waitForData,
 * which charges their delays to a simulated clock in the shared log. read drains that queue. A
 * responder turns each accepted write into further scripted chunks, so a reply follows its
 * request.
 */
#include "transceiver/MemoryStream.h"

#include <algorithm>

namespace varnek {

MemoryStream::MemoryStream() : log_(std::make_shared<Log>()) {}

void MemoryStream::addChunk(Bytes bytes, int delayMs) {
    script_.push_back({std::move(bytes), std::max(delayMs, 0)});
}

void MemoryStream::queueNow(std::span<const std::uint8_t> bytes) {
    queued_.insert(queued_.end(), bytes.begin(), bytes.end());
}

bool MemoryStream::open() {
    ++log_->openCalls;
    if (refuseOpen_) return false;
    open_ = true;
    // With refuseConfigure set, the stream still counts as open, so later writes and reads go
    // through.
    return !refuseConfigure_;
}

bool MemoryStream::close() {
    ++log_->closeCalls;
    if (refuseClose_) return false;
    open_ = false;
    return true;
}

bool MemoryStream::purge() {
    ++log_->purgeCalls;
    if (!open_ || refusePurge_) return false;
    queued_.clear();
    return true;
}

bool MemoryStream::write(const std::uint8_t* data, int count) {
    if (!open_ || refuseWrite_ || count < 0) return false;
    Bytes written(data, data + count);
    log_->writes.push_back(written);
    if (responder_) {
        for (Chunk& chunk : responder_(written)) addChunk(std::move(chunk.bytes), chunk.delayMs);
    }
    return true;
}

bool MemoryStream::waitForData(int timeoutMs) {
    ++log_->waitCalls;
    int left = std::max(timeoutMs, 0);
    // Bytes already queued answer at once and spend no simulated time.
    if (open_ && !queued_.empty()) return true;
    while (open_ && !script_.empty()) {
        Chunk& next = script_.front();
        // Example: with 1000 ms left and a chunk due in 4000 ms, its delay drops to 3000, the wait
        // fails and 1000 ms is logged.
        if (next.delayMs > left) {
            next.delayMs -= left;
            break;
        }
        left -= next.delayMs;
        log_->elapsedMs += next.delayMs;
        Bytes bytes = std::move(next.bytes);
        script_.pop_front();
        // An empty chunk only uses up its delay, and the same wait goes on to the next chunk.
        if (!bytes.empty()) {
            queued_.insert(queued_.end(), bytes.begin(), bytes.end());
            return true;
        }
    }
    log_->elapsedMs += left;
    return false;
}

int MemoryStream::read(std::uint8_t* buffer, int maxCount) {
    if (!open_ || maxCount <= 0) return 0;
    const int count = std::min(maxCount, static_cast<int>(queued_.size()));
    std::copy_n(queued_.begin(), count, buffer);
    queued_.erase(queued_.begin(), queued_.begin() + count);
    return count;
}

}  // namespace varnek
