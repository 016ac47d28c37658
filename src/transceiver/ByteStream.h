#pragma once

#include <chrono>
#include <cstdint>

namespace varnek {

// What the link needs of a transport, as a table of operations. The link never asks which
// transport it has: the serial port, a pseudo-terminal with the simulator on the far side and the
// in-memory stream of the tests all look the same from here.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    // True when open and configured. On a stream that is already open: it stays open, true.
    virtual bool open() = 0;
    virtual bool close() = 0;
    virtual bool isOpen() const = 0;
    // Drops both queues; false when refused (for instance when not open).
    virtual bool purge() = 0;
    virtual bool write(const std::uint8_t* data, int count) = 0;
    // True as soon as bytes are queued; false when none came within `timeoutMs`.
    virtual bool waitForData(int timeoutMs) = 0;
    // The queued bytes, at most `maxCount`; never waits.
    virtual int read(std::uint8_t* buffer, int maxCount) = 0;
    // A clock in milliseconds that only moves forward, by which the link measures its waits:
    // the steady clock of the machine, or the simulated time of a stream that simulates it.
    virtual std::int64_t clockMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

}  // namespace varnek
