#pragma once

#include "transceiver/ByteStream.h"
#include "transceiver/Frames.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace varnek {

// An in-memory transport for tests and benchmarks. It delivers scripted chunks, each as one
// read, after an optional delay; it can refuse to open, purge, write or close, or stay silent;
// and it records what was written.
//
// Time is simulated: waitForData never sleeps. A chunk's delay is the silence before it arrives,
// counted from the previous chunk's arrival; a wait that is shorter than the remaining delay
// times out and uses that much of it. So a test can check a 4 s wait without taking 4 s.
// Scripted chunks arrive only while the reader waits; a purge drops bytes that have arrived and
// have not been read, never the script.
class MemoryStream : public ByteStream {
public:
    struct Chunk {
        Bytes bytes;
        int delayMs = 0;
    };

    // What happened to the stream, kept after the stream itself is gone.
    struct Log {
        std::vector<Bytes> writes;
        int openCalls = 0;
        int closeCalls = 0;
        int purgeCalls = 0;
        int waitCalls = 0;
        long long elapsedMs = 0;  // simulated time spent waiting
    };

    // Chunks to script in answer to each accepted write, given the bytes written.
    using Responder = std::function<std::vector<Chunk>(std::span<const std::uint8_t> written)>;

    MemoryStream();

    void addChunk(Bytes bytes, int delayMs = 0);
    // Bytes already queued now, as if they had arrived before anyone waited.
    void queueNow(std::span<const std::uint8_t> bytes);
    void setResponder(Responder responder) { responder_ = std::move(responder); }

    void setRefuseOpen(bool refuse) { refuseOpen_ = refuse; }
    // Opens, then refuses the settings: the stream is open but open() returns false.
    void setRefuseConfigure(bool refuse) { refuseConfigure_ = refuse; }
    void setRefusePurge(bool refuse) { refusePurge_ = refuse; }
    void setRefuseWrite(bool refuse) { refuseWrite_ = refuse; }
    void setRefuseClose(bool refuse) { refuseClose_ = refuse; }

    std::shared_ptr<const Log> log() const { return log_; }
    int queuedCount() const { return static_cast<int>(queued_.size()); }
    int scriptedCount() const { return static_cast<int>(script_.size()); }

    bool open() override;
    bool close() override;
    bool isOpen() const override { return open_; }
    bool purge() override;
    bool write(const std::uint8_t* data, int count) override;
    bool waitForData(int timeoutMs) override;
    int read(std::uint8_t* buffer, int maxCount) override;
    // The simulated time spent waiting so far.
    std::int64_t clockMs() const override { return log_->elapsedMs; }

private:
    std::shared_ptr<Log> log_;
    std::deque<Chunk> script_;
    std::deque<std::uint8_t> queued_;
    Responder responder_;
    bool open_ = false;
    bool refuseOpen_ = false;
    bool refuseConfigure_ = false;
    bool refusePurge_ = false;
    bool refuseWrite_ = false;
    bool refuseClose_ = false;
};

}  // namespace varnek
