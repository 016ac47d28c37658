#pragma once

#include "transceiver/Frames.h"

#include <QString>

namespace varnek::test {

// A pseudo-terminal: the link opens the device path of one side, the test plays the transceiver
// on the other.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    QString devicePath() const { return devicePath_; }

    // What the transceiver sends.
    void send(const Bytes& bytes);
    // What the PC sent: `count` bytes, or fewer when they do not come within `timeoutMs`.
    Bytes receive(int count, int timeoutMs);
    // True once bytes sent are queued on the device side.
    bool deviceHasInput(int timeoutMs);
    // The transceiver goes away: both of our ends close.
    void hangUp();

private:
    int master_ = -1;
    int device_ = -1;
    QString devicePath_;
};

}  // namespace varnek::test
