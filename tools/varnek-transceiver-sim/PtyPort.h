#pragma once

#include "transceiver/Frames.h"

#include <QString>

namespace varnek::sim {

// The simulator's end of a pseudo-terminal pair. The PC opens the slave device as its serial
// port; we read and write the master. We keep a slave descriptor open ourselves, so the master
// never sees a hang-up when the PC closes the device, and the PC can close and reopen it as
// often as it likes.
class PtyPort {
public:
    PtyPort() = default;
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;
    ~PtyPort();

    // Opens the pair, sets the slave to raw 9600 8N1. False with a reason.
    bool open(QString* error);
    QString devicePath() const { return devicePath_; }

    // Bytes from the PC, waiting at most timeoutMs; empty on time-out or interruption.
    Bytes read(int timeoutMs);
    // Writes all bytes; with lineRate at most one byte per 1/960 s, as the 9600-baud line
    // would carry them. False when the PC has not taken them within a few seconds.
    bool write(const Bytes& bytes, bool lineRate);

private:
    bool writeSome(const std::uint8_t* data, std::size_t count);

    int master_ = -1;
    int slave_ = -1;
    QString devicePath_;
};

}  // namespace varnek::sim
