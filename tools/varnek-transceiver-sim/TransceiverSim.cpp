/*
 * Plays the transceiver's side of both dialogues. feed lets the framer split the PC's bytes into
 * frames, decodes each into a command, and handle checks that command against step_ and builds the
 * answer frames. startReceive takes a fresh readings() snapshot, and the 1, F, ?, + and N steps
 * walk sensor_ and plusBlocks_ through it. startSetup and acceptEntry grow list_ and report each
 * change through listChanged_. Every reply passes mayEmit, which fires the silence and flood
 * faults once framesSent_ reaches their thresholds and then withholds frames until a G or R
 * arrives.
 */
#include "TransceiverSim.h"

#include "ExpectedReading.h"
#include "ReadingGenerator.h"
#include "SurgeRecord.h"

#include <QJsonDocument>

namespace varnek::sim {

namespace {

// Indexed by the Step value, so the array must follow the enum order: Idle wants "G or R" and
// SetupReady wants "A".
QString stepWants(int step) {
    static const char* wants[] = {"G or R", "1", "F", "?", "+ or N", "A"};
    return QString::fromLatin1(wants[step]);
}

}  // namespace

// A fault whose threshold is -1 is never armed. damageGLeft_ counts down the G replies still to be
// spoilt.
TransceiverSim::TransceiverSim(Options options, std::vector<SetupEntry> setupList, SimLog& log,
                               ListChanged listChanged)
    : options_(std::move(options)),
      list_(std::move(setupList)),
      log_(log),
      listChanged_(std::move(listChanged)),
      damageGLeft_(options_.faults.damageGReplies),
      silenceArmed_(options_.faults.silenceAfterFrames >= 0),
      floodArmed_(options_.faults.floodAfterFrames >= 0) {}

Bytes TransceiverSim::floodChunk() {
    // Only the first chunk of a flood carries a start marker. Later chunks continue the same
    // unfinished frame.
    Bytes chunk(512, 'Z');
    // The flood opens a frame, so the PC's reader is inside one and waits for its end.
    if (!floodStarted_) chunk[0] = inSetup_ ? MarkStart : STX;
    floodStarted_ = true;
    return chunk;
}

void TransceiverSim::stopFlood() {
    // Calling it again does nothing. floodArmed_ was already cleared when the flood fired, so the
    // flood runs once per simulator.
    if (!flooding_) return;
    flooding_ = false;
    log_.note(QStringLiteral("flood over: the PC does not read"));
}

std::vector<SensorReading> TransceiverSim::readings() const {
    std::vector<SensorSpec> specs;
    // A scenario takes precedence over the setup list. Each generated sensor gets its list index
    // and options_.now.
    if (options_.scenario) {
        specs = *options_.scenario;
    } else {
        for (std::size_t i = 0; i < list_.size(); ++i)
            specs.push_back(generateSensor(list_[i], static_cast<int>(i), options_.now));
    }
    std::vector<SensorReading> out;
    for (SensorSpec& given : specs) {
        const int k = options_.faults.damageSurgeRecord;
        // The index applies per sensor. With k = 2, every sensor that has at least three surges
        // gets its third one damaged. Sensors with fewer surges keep theirs intact. Only the local
        // copies in specs are marked.
        if (k >= 0 && static_cast<std::size_t>(k) < given.surges.size()) given.surges[static_cast<std::size_t>(k)].damaged = true;
        out.push_back(synthesiseReading(given));
    }
    return out;
}

std::vector<Answer> TransceiverSim::feed(std::span<const std::uint8_t> bytes) {
    std::vector<Answer> answers;
    for (const FramerEvent& event : framer_.feed(bytes)) {
        // Stray bytes are logged and reported but get no answer.
        if (event.kind == FramerEvent::Stray) {
            log_.received(event.bytes, QStringLiteral("stray"));
            log_.protocolError(QStringLiteral("%1 byte(s) outside any frame: %2").arg(event.bytes.size()).arg(hexBytes(event.bytes)));
            continue;
        }
        const PcCommand command = decodeCommand(event.bytes);
        Answer answer;
        handle(command, answer);
        // Commands that are ignored, out of turn or withheld by a fault yield no frames, and are
        // left out of the result.
        if (!answer.empty()) answers.push_back(std::move(answer));
    }
    return answers;
}

void TransceiverSim::handle(const PcCommand& c, Answer& out) {
    log_.received(c.raw, letterText(c.letter));
    // Byte problems are reported before any turn or fault check, so they are logged even for
    // commands that are then ignored.
    for (const QString& problem : c.problems) log_.protocolError(letterText(c.letter) + QStringLiteral(": ") + problem);
    // Flooding and silence both end only on G or R. Other letters are dropped without an
    // out-of-turn report.
    if (flooding_) {
        if (c.letter != 'G' && c.letter != 'R') {
            log_.note(QStringLiteral("flooding: %1 ignored").arg(letterText(c.letter)));
            return;
        }
        flooding_ = false;
        log_.note(QStringLiteral("flood over: %1 starts a new dialogue").arg(letterText(c.letter)));
    }
    if (silent_) {
        if (c.letter != 'G' && c.letter != 'R') {
            log_.note(QStringLiteral("silent: %1 ignored").arg(letterText(c.letter)));
            return;
        }
        silent_ = false;
        log_.note(QStringLiteral("silence fault over: %1 starts a new dialogue").arg(letterText(c.letter)));
    }
    switch (c.letter) {
    case 'G':
        startReceive(out);
        return;
    case 'R':
        startSetup(out);
        return;
    case '1':
        if (step_ != Step::AwaitOne) return outOfTurn(c.letter);
        // The 1 is still obeyed; only the PC's failure to give up is reported.
        if (lastGDamaged_)
            log_.protocolError(QStringLiteral("1 answers a G reply whose checksum was damaged; the PC must give up instead"));
        sensor_ = 0;
        sendSensorOrEnd(out);
        return;
    case 'F':
        if (step_ != Step::AwaitF) return outOfTurn(c.letter);
        emitReply(out, 'F', readings_[sensor_].totalRecord, false, QStringLiteral("F %1").arg(readings_[sensor_].given.serial));
        step_ = Step::AwaitQuery;
        return;
    case '?':
        if (step_ != Step::AwaitQuery) return outOfTurn(c.letter);
        // ? resets the count so block 0 goes out. Each + raises it first, so the first + sends
        // block 1.
        plusBlocks_ = 0;
        sendBlock('?', out);
        step_ = Step::InSurges;
        return;
    case '+':
        if (step_ != Step::InSurges) return outOfTurn(c.letter);
        // Judges the block sent last. Example: after the 64th + block, plusBlocks_ is 64 and N is
        // demanded.
        if (blockNeedsN())
            log_.protocolError(QStringLiteral("+ after a block that is empty, damaged or the 64th + block; the PC must answer N"));
        ++plusBlocks_;
        sendBlock('+', out);
        return;
    case 'N':
        if (step_ != Step::InSurges) return outOfTurn(c.letter);
        if (!blockNeedsN())
            log_.protocolError(QStringLiteral("N after a full intact block; the PC must ask for the next one with +"));
        // Under this fault the N is still checked, then treated as a +.
        if (options_.faults.endlessSurges) {
            log_.note(QStringLiteral("fault: N not heard, a further + block"));
            ++plusBlocks_;
            sendBlock('+', out);
            return;
        }
        ++sensor_;
        sendSensorOrEnd(out);
        return;
    case 'A':
        if (step_ != Step::SetupReady) return outOfTurn(c.letter);
        acceptEntry(c, out);
        return;
    default:
        return;  // unknown letter, already reported
    }
}

void TransceiverSim::outOfTurn(char letter) {
    log_.protocolError(QStringLiteral("%1 out of turn: the transceiver waits for %2")
                           .arg(letterText(letter), stepWants(static_cast<int>(step_))));
}

// Readings are rebuilt on every G, so entries stored by a setup dialogue appear in the next
// receive dialogue.
void TransceiverSim::startReceive(Answer& out) {
    inSetup_ = false;
    readings_ = readings();
    log_.note(QStringLiteral("receive dialogue: %1 sensor(s)").arg(readings_.size()));
    for (const SensorReading& r : readings_) {
        for (const QString& w : r.warnings) log_.warning(w);
        log_.note(QStringLiteral("EXPECTED ") +
                  QString::fromUtf8(QJsonDocument(expectedReading(r, options_.now)).toJson(QJsonDocument::Compact)));
    }
    // One spoilt G is used up per G. With damageGReplies = 2 the first two G replies are damaged
    // and the third is intact.
    lastGDamaged_ = damageGLeft_ > 0;
    if (lastGDamaged_) {
        --damageGLeft_;
        log_.note(QStringLiteral("fault: the G reply goes out with a damaged checksum"));
    }
    emitReply(out, 'G', {}, lastGDamaged_, QStringLiteral("G"));
    step_ = Step::AwaitOne;
}

void TransceiverSim::sendSensorOrEnd(Answer& out) {
    if (sensor_ >= readings_.size()) {
        emitReply(out, 'U', {}, false, QStringLiteral("U"));
        // Back to Idle: 1, F, ?, + and N are out of turn until the next G.
        step_ = Step::Idle;
        return;
    }
    emitReply(out, 'K', readings_[sensor_].resistiveRecord, false, QStringLiteral("K %1").arg(readings_[sensor_].given.serial));
    step_ = Step::AwaitF;
}

void TransceiverSim::sendBlock(char letter, Answer& out) {
    int index = plusBlocks_;
    // Wraps the index over the sensor's blocks. With 10 surges there are 2 blocks, so plusBlocks_
    // = 5 gives block 1. With no surges the index is kept and the block is empty. The log label
    // still shows the unwrapped count.
    if (options_.faults.endlessSurges) {
        const int blocks = int((readings_[sensor_].surges.size() + 7) / 8);
        if (blocks > 0) index %= blocks;
    }
    lastBlock_ = surgeBlock(readings_[sensor_].surges, index);
    emitReply(out, letter, lastBlock_, false,
              QStringLiteral("%1 block %2 of %3").arg(QLatin1Char(letter)).arg(plusBlocks_).arg(readings_[sensor_].given.serial));
}

bool TransceiverSim::blockNeedsN() const {
    // Three reasons demand N: the + cap is reached, the block is all zeros (surgeBlock's empty
    // block), or some record fails its CRC.
    if (plusBlocks_ >= MaxPlusBlocks) return true;
    if (lastBlock_.size() < 2 || (lastBlock_[0] == 0 && lastBlock_[1] == 0)) return true;
    for (std::size_t i = 0; i + SurgeRecordSize <= lastBlock_.size(); i += SurgeRecordSize) {
        if (!surgeRecordIntact(std::span(lastBlock_).subspan(i, SurgeRecordSize))) return true;
    }
    return false;
}

void TransceiverSim::startSetup(Answer& out) {
    inSetup_ = true;
    // resumeList_ is used up here, so only the R right after a silenced setup continues the old
    // list.
    newList_ = !resumeList_;
    if (resumeList_) log_.note(QStringLiteral("setup dialogue: continuing the list of the broken-off transfer"));
    else log_.note(QStringLiteral("setup dialogue: a new list replaces the stored one with its first entry"));
    resumeList_ = false;
    // Each q goes through mayEmit on its own, so silence or a flood can start partway through the
    // busy replies.
    for (int i = 0; i < options_.faults.busyReplies; ++i) emitMarked(out, 'q');
    emitMarked(out, 'r');
    step_ = Step::SetupReady;
}

void TransceiverSim::acceptEntry(const PcCommand& c, Answer& out) {
    // Any problem in the entry's bytes refuses it silently; the list is left as it was.
    if (!c.problems.isEmpty()) {
        log_.note(QStringLiteral("entry refused: no p"));
        return;
    }
    const SetupEntry entry = decodeSetupEntry(c.body);
    for (const QString& w : setupEntryWarnings(entry)) log_.warning(QStringLiteral("entry %1: %2").arg(entry.serial, w));
    // For a new list the first entry will replace everything, so nothing counts as kept. With 30
    // stored entries, a continued list refuses the next one.
    const std::size_t kept = newList_ ? 0 : list_.size();
    if (kept >= static_cast<std::size_t>(MaxEntries)) {
        log_.protocolError(QStringLiteral("entry %1 is one too many: the transceiver holds at most %2").arg(kept + 1).arg(MaxEntries));
        return;
    }
    // A transceiver that has fallen silent takes nothing in either, so the PC's resumption
    // from the unacknowledged entry leaves no doubles.
    if (!mayEmit(QStringLiteral("*p!"))) return;
    // The old list is cleared only when its replacement's first entry is acknowledged. A refused
    // or withheld entry leaves it stored.
    if (newList_) {
        list_.clear();
        newList_ = false;
    }
    list_.push_back(entry);
    log_.note(QStringLiteral("stored entry %1: %2").arg(list_.size()).arg(setupEntryText(entry)));
    if (listChanged_) listChanged_(list_);
    push(out, Bytes{MarkStart, 'p', MarkEnd}, QStringLiteral("*p!"));
}

bool TransceiverSim::mayEmit(const QString& what) {
    // The comparison uses the frames already sent. With silenceAfterFrames = 3, three frames go
    // out and the fourth is withheld.
    if (silenceArmed_ && framesSent_ >= options_.faults.silenceAfterFrames) {
        silenceArmed_ = false;
        silent_ = true;
        // A setup broken off by silence is continued by the next R, not replaced.
        if (inSetup_) resumeList_ = true;
        log_.note(QStringLiteral("fault: silent after %1 frame(s) until the PC sends G or R").arg(framesSent_));
    }
    if (silent_) log_.note(QStringLiteral("silent, not sent: %1").arg(what));
    // The flood can only start while not silent. If both faults are due, silence comes first and
    // the flood waits for a later frame.
    if (!silent_ && floodArmed_ && framesSent_ >= options_.faults.floodAfterFrames) {
        floodArmed_ = false;
        flooding_ = true;
        floodStarted_ = false;
        log_.note(QStringLiteral("fault: flooding after %1 frame(s) until the PC sends G or R").arg(framesSent_));
    }
    if (flooding_) log_.note(QStringLiteral("flooding, not sent: %1").arg(what));
    return !silent_ && !flooding_;
}

void TransceiverSim::push(Answer& out, Bytes frame, const QString& what) {
    // Only frames passing through here are counted; stray Z frames are not.
    ++framesSent_;
    log_.sent(frame, what);
    out.push_back(std::move(frame));
}

void TransceiverSim::emitReply(Answer& out, char letter, const Bytes& data, bool damageCrc, const QString& what) {
    if (!mayEmit(what)) return;
    if (options_.faults.strayFrames) {
        // The stray frame goes just before the real reply and does not advance framesSent_.
        const Bytes stray = replyFrame(Bytes{'Z', 's', 't', 'r', 'a', 'y'}, true);
        log_.sent(stray, QStringLiteral("Z (stray, to be skipped)"));
        out.push_back(stray);
    }
    Bytes payload;
    payload.reserve(data.size() + 3);
    payload.push_back(static_cast<std::uint8_t>(letter));
    payload.insert(payload.end(), data.begin(), data.end());
    appendCrc(payload);
    // Flips every bit of the last payload byte, a CRC byte, so the PC's checksum test fails.
    if (damageCrc) payload.back() ^= 0xFF;
    push(out, replyFrame(payload, false), what);
}

void TransceiverSim::emitMarked(Answer& out, char letter) {
    const QString what = QStringLiteral("*%1!").arg(QLatin1Char(letter));
    // Marked replies are three plain bytes: no escaping and no CRC.
    if (mayEmit(what)) push(out, Bytes{MarkStart, static_cast<std::uint8_t>(letter), MarkEnd}, what);
}

}  // namespace varnek::sim
