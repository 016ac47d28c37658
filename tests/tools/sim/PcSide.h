#pragma once

// The PC's half of both dialogues, written out in the tests from the protocol rules, so the
// simulator can be driven exactly as the program drives it: directly (DirectTransport) or over
// the pseudo-terminal through the program's own link.

#include "SimFaults.h"
#include "TransceiverSim.h"
#include "transceiver/Frames.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnek::sim::test {

struct PcTransport {
    std::function<bool(const Bytes&)> write;
    // The next reply frame, unescaped, ETX included (as the link delivers it); nullopt: time-out.
    std::function<std::optional<Bytes>()> readEscaped;
    // The next marked reply from its start marker, end marker left out; nullopt: time-out.
    std::function<std::optional<Bytes>()> readMarked;
};

struct ReceivedSurge {
    int seq = 0;
    std::array<int, 7> time{};
    int ampereClass = 0;
    int seqNrInternal = 0;
    bool operator==(const ReceivedSurge&) const = default;
};

struct ReceivedSensor {
    Bytes k;  // payloads without the ETX: letter, record data, CRC
    Bytes f;
    std::vector<ReceivedSurge> surges;
    QString surgeColumn;
    int blocks = 0;
    bool operator==(const ReceivedSensor&) const = default;
};

struct ReceiveTranscript {
    enum End { EndU, EndTimeout, EndBadG, EndWriteFailed };
    End end = EndTimeout;
    std::vector<ReceivedSensor> sensors;
    std::string commands;  // letters sent, in order
    int skipped = 0;       // frames with other letters, or ? and + frames that were not intact
};

struct SetupTranscript {
    bool completed = false;
    int busy = 0;
    int acknowledged = 0;
};

ReceiveTranscript runReceive(PcTransport& link);
SetupTranscript runSetup(PcTransport& link, const std::vector<Bytes>& entryBodies);

// Bytes 0..13 of a surge record: packed decimal + 0x20.
int decodePacked(std::uint8_t byte);

// Talks to a TransceiverSim in memory; the answers pass through the simulator's write planning
// (garbage, coalescing, splitting), so the line faults reach the readers.
class DirectTransport {
public:
    DirectTransport(TransceiverSim& sim, SimFaults faults);
    PcTransport transport();
    std::size_t pendingBytes() const { return pending_.size(); }

private:
    std::optional<Bytes> readEscaped();
    std::optional<Bytes> readMarked();

    TransceiverSim& sim_;
    SimFaults faults_;
    Bytes pending_;
    unsigned answers_ = 0;
    bool inFrame_ = false;
    bool escapePending_ = false;
};

}  // namespace varnek::sim::test
