/*
 * Plays the PC's side of the receive and setup dialogues over a PcTransport, and provides
 * DirectTransport, whose write runs a TransceiverSim at once and queues its planned answer bytes
 * for two frame readers. runReceive sends G, then answers each escaped reply by its letter, with
 * handleBlock choosing between + and N for surge blocks. runSetup sends R, waits past busy replies
 * for ready, then sends one A message per entry and waits for each acknowledgement. Because
 * answers are queued synchronously, a read that finds no complete frame stands for a time-out.
 */
#include "PcSide.h"

#include "WirePlan.h"
#include "transceiver/Crc.h"

#include <QDateTime>

#include <set>

namespace varnek::sim::test {

// Two decimal digits offset by 0x20, tens in the high nibble: 0x44 gives v = 0x24, so 2*10 + 4 =
// 24, and the filler 0x20 gives 0.
int decodePacked(std::uint8_t byte) {
    const int v = byte - 0x20;
    return (v >> 4) * 10 + (v & 0x0F);
}

namespace {

// One block; returns the answer letter.
char handleBlock(const Bytes& payload, int blockCount, ReceivedSensor& sensor, std::set<int>& seen) {
    const std::uint8_t* d = payload.data() + 1;
    // A 64th + block is answered N without decoding, so at most 64 blocks of 8 records, 512
    // surges, are kept; a first record starting with two zero bytes ends the list, and the column
    // reads NONE only when that happens in the ? block.
    if (blockCount == 64 || (d[0] == 0 && d[1] == 0)) {
        sensor.surgeColumn = blockCount != 0 ? QStringLiteral("OK") : QStringLiteral("NONE");
        return 'N';
    }
    for (int i = 0; i < 8; ++i) {
        const std::uint8_t* r = d + 16 * i;
        const std::uint16_t crc = ComputeCrc(CrcInitial, r, 14);
        // Each record's CRC over its bytes 0..13 sits high byte first in bytes 14 and 15; a
        // mismatch answers N and keeps the surges stored so far.
        if (r[14] * 256 + r[15] != crc) {
            sensor.surgeColumn = QStringLiteral("OK");
            return 'N';
        }
        ReceivedSurge s;
        for (int k = 0; k < 7; ++k) s.time[static_cast<std::size_t>(k)] = decodePacked(r[k]);
        s.ampereClass = decodePacked(r[7]);
        s.seq = decodePacked(r[12]) * 100 + decodePacked(r[13]);
        // Ten numbers per block though only eight records exist: record 7 of block 63 gives 637.
        s.seqNrInternal = blockCount * 10 + i;
        const QDateTime when(QDate(s.time[0] * 100 + s.time[1], s.time[2], s.time[3]), QTime(s.time[4], s.time[5], s.time[6]));
        // Invalid or future times, classes outside 1..5 and sequence numbers already seen for this
        // sensor skip just that record; seen is cleared at each K.
        if (!when.isValid() || when > QDateTime::currentDateTime()) continue;
        if (s.ampereClass < 1 || s.ampereClass > 5 || seen.count(s.seq)) continue;
        seen.insert(s.seq);
        sensor.surges.push_back(s);
    }
    return '+';
}

Bytes command(char letter) {
    // G, N and + go out with a CRC; every other letter as a short command.
    return letter == 'G' || letter == 'N' || letter == '+' ? checkedCommand(letter) : shortCommand(letter);
}

}  // namespace

ReceiveTranscript runReceive(PcTransport& link) {
    ReceiveTranscript t;
    auto send = [&](char letter) {
        t.commands += letter;
        return link.write(command(letter));
    };
    if (!send('G')) {
        t.end = ReceiveTranscript::EndWriteFailed;
        return t;
    }
    int blockCount = 0;
    std::set<int> seen;
    for (;;) {
        const std::optional<Bytes> frame = link.readEscaped();
        if (!frame) {
            t.end = ReceiveTranscript::EndTimeout;
            return t;
        }
        // Drops the ETX that readEscaped keeps, so an intact payload, its own CRC bytes included,
        // checks to 0.
        const Bytes payload(frame->begin(), frame->end() - 1);
        const bool intact = ComputeCrc(CrcInitial, payload.data(), static_cast<int>(payload.size())) == 0;
        char answer = 0;
        switch (payload.empty() ? 0 : payload[0]) {
        case 'K':
            t.sensors.emplace_back();
            t.sensors.back().k = payload;
            seen.clear();
            answer = 'F';
            break;
        case 'F':
            if (!t.sensors.empty()) t.sensors.back().f = payload;
            answer = '?';
            break;
        case 'U':
            t.end = ReceiveTranscript::EndU;
            return t;
        case '?':
        case '+':
            // The counter moves before the intact check; a damaged block is counted as skipped and
            // left unanswered, and the loop reads on.
            blockCount = payload[0] == '?' ? 0 : blockCount + 1;
            if (!intact || t.sensors.empty()) {
                ++t.skipped;
                break;
            }
            ++t.sensors.back().blocks;
            answer = handleBlock(payload, blockCount, t.sensors.back(), seen);
            break;
        case 'G':
            if (!intact) {
                t.end = ReceiveTranscript::EndBadG;
                return t;
            }
            answer = '1';
            break;
        default:
            ++t.skipped;
            break;
        }
        if (answer && !send(answer)) {
            t.end = ReceiveTranscript::EndWriteFailed;
            return t;
        }
    }
}

SetupTranscript runSetup(PcTransport& link, const std::vector<Bytes>& bodies) {
    SetupTranscript t;
    if (!link.write(shortCommand('R'))) return t;
    for (;;) {
        const std::optional<Bytes> reply = link.readMarked();
        if (!reply) return t;
        // Index 1 is the letter after the start marker: q counts as busy, r means ready.
        if (reply->size() >= 2 && (*reply)[1] == 'q') ++t.busy;
        if (reply->size() >= 2 && (*reply)[1] == 'r') break;
    }
    for (const Bytes& body : bodies) {
        if (!link.write(escapedMessage('A', body))) return t;
        for (;;) {
            const std::optional<Bytes> reply = link.readMarked();
            if (!reply) return t;
            if (reply->size() >= 2 && (*reply)[1] == 'p') break;
        }
        ++t.acknowledged;
    }
    t.completed = true;
    return t;
}

DirectTransport::DirectTransport(TransceiverSim& sim, SimFaults faults) : sim_(sim), faults_(faults) {}

PcTransport DirectTransport::transport() {
    return {[this](const Bytes& bytes) {
                for (const Answer& answer : sim_.feed(bytes)) {
                    for (const WireChunk& chunk : planWrites(answer, faults_, answers_++))
                        pending_.insert(pending_.end(), chunk.bytes.begin(), chunk.bytes.end());
                }
                return true;
            },
            [this] { return readEscaped(); }, [this] { return readMarked(); }};
}

// The link's reply-frame reader: DLE escapes inside a frame, STX restarts, ETX ends.
std::optional<Bytes> DirectTransport::readEscaped() {
    Bytes frame;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const std::uint8_t b = pending_[i];
        // Escape state lives in members, so a DLE ending pending_ carries into the next read; an
        // escaped byte, stored as its value minus 0x20, never ends the frame.
        if (escapePending_ && inFrame_) {
            frame.push_back(static_cast<std::uint8_t>(b - 0x20));
            escapePending_ = false;
        } else if (b == DLE) {
            escapePending_ = true;
        } else if (b == STX) {
            inFrame_ = true;
            escapePending_ = false;
            // STX discards anything gathered, so stray bytes before a frame never reach the
            // caller.
            frame.clear();
        } else {
            frame.push_back(b);
            if (b == ETX) {
                inFrame_ = false;
                escapePending_ = false;
                pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return frame;
            }
        }
    }
    // No ETX left: the queue and the partial frame are dropped, and the caller sees a time-out.
    pending_.clear();
    return std::nullopt;
}

std::optional<Bytes> DirectTransport::readMarked() {
    Bytes frame;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const std::uint8_t b = pending_[i];
        // A start marker is kept as the frame's first byte and the end marker is consumed but not
        // returned; this reader does no unescaping.
        if (b == STX || b == MarkStart) frame.clear();
        if (b == ETX || b == MarkEnd) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return frame;
        }
        frame.push_back(b);
    }
    pending_.clear();
    return std::nullopt;
}

}  // namespace varnek::sim::test
