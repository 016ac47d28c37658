#pragma once

// The transceiver's side of both dialogues, as a state machine that eats the PC's bytes and
// returns the frames to send. It knows nothing of the pseudo-terminal.
//
// Receive dialogue; replies are reply frames STX escaped(letter, data, crcLo, crcHi) ETX:
//   PC  G (checked)   ->  G                     payload G + CRC: 02 47 4D F2 03 on the wire
//   PC  1             ->  K of the first sensor (222 data bytes), or U when there is none
//   PC  F             ->  F of that sensor (222 data bytes)
//   PC  ?             ->  ? surge block 0 of that sensor (128 data bytes)
//   PC  + (checked)   ->  + the next surge block; an empty block when none are left
//   PC  N (checked)   ->  K of the next sensor, or U after the last
// The PC must answer a block with N when it is empty, holds a damaged record or is the 64th
// + block, and with + otherwise; the simulator checks which one it gets.
//
// Setup dialogue; replies are marked replies '*' letter '!':
//   PC  R             ->  *q! (busy) as often as SimFaults::busyReplies says, then *r!
//   PC  A entry       ->  *p! when the entry's bytes are right; otherwise no answer
// An R starts a new list, which replaces the stored one with its first entry. After a transfer
// that the simulator itself broke off (its silence fault), the PC resumes at the entry that was
// not acknowledged, so the next R continues the list instead.
//
// Faults that never end a dialogue on their own: the flood (bytes without an end marker instead
// of an answer) and endless surges (blocks that start again, N answered by another + block).
//
// Commands whose bytes are wrong are reported and still obeyed by their letter (the transceiver
// has nothing else to go on), except A entries, which are refused. Commands out of turn are
// reported and ignored. G and R are never out of turn: they start a dialogue afresh.

#include "PcCommand.h"
#include "CommandFramer.h"
#include "SensorReading.h"
#include "SetupEntry.h"
#include "SimFaults.h"
#include "SimLog.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

namespace varnek::sim {

// The frames that answer one command, in order.
using Answer = std::vector<Bytes>;

class TransceiverSim {
public:
    struct Options {
        SimFaults faults;
        // The readings to send; without them they are generated for the setup list.
        std::optional<std::vector<SensorSpec>> scenario;
        // Dates generated readings and separates past surges from future ones.
        QDateTime now;
    };
    using ListChanged = std::function<void(const std::vector<SetupEntry>&)>;

    static constexpr int MaxEntries = 30;
    static constexpr int MaxPlusBlocks = 64;

    TransceiverSim(Options options, std::vector<SetupEntry> setupList, SimLog& log, ListChanged listChanged = {});

    std::vector<Answer> feed(std::span<const std::uint8_t> bytes);

    // True while the flood fault runs; the server then writes floodChunk() for as long as the
    // PC reads, and calls stopFlood() when it no longer does.
    bool flooding() const { return flooding_; }
    Bytes floodChunk();
    void stopFlood();

    const std::vector<SetupEntry>& setupList() const { return list_; }
    // What the next G will send.
    std::vector<SensorReading> readings() const;

private:
    enum class Step { Idle, AwaitOne, AwaitF, AwaitQuery, InSurges, SetupReady };

    void handle(const PcCommand& command, Answer& out);
    void outOfTurn(char letter);
    void startReceive(Answer& out);
    void startSetup(Answer& out);
    void acceptEntry(const PcCommand& command, Answer& out);
    void sendSensorOrEnd(Answer& out);
    void sendBlock(char letter, Answer& out);
    bool blockNeedsN() const;
    // Reply frame: letter, data, frame CRC (spoilt when damageCrc), escaped.
    void emitReply(Answer& out, char letter, const Bytes& data, bool damageCrc, const QString& what);
    void emitMarked(Answer& out, char letter);
    // Fires the silence fault when its time has come; false while silent.
    bool mayEmit(const QString& what);
    void push(Answer& out, Bytes frame, const QString& what);

    Options options_;
    std::vector<SetupEntry> list_;
    SimLog& log_;
    ListChanged listChanged_;
    CommandFramer framer_;

    Step step_ = Step::Idle;
    std::vector<SensorReading> readings_;
    std::size_t sensor_ = 0;
    int plusBlocks_ = 0;
    Bytes lastBlock_;
    bool lastGDamaged_ = false;
    int damageGLeft_ = 0;

    int framesSent_ = 0;
    bool silenceArmed_ = false;
    bool silent_ = false;
    bool floodArmed_ = false;
    bool flooding_ = false;
    bool floodStarted_ = false;
    bool inSetup_ = false;
    bool newList_ = true;
    bool resumeList_ = false;
};

}  // namespace varnek::sim
