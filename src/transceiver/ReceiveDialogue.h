#pragma once

// The receive dialogue with the transceiver, over the link's reply frames (Frames.h):
//
//   PC                              transceiver
//   G (checked)              ->     G + frame CRC         start; a damaged G ends the dialogue
//   1                        ->     K  resistive reading of the first sensor, or U
//   F                        ->     F  total leakage reading of that sensor
//   ?                        ->     ?  first surge block of that sensor (SurgeBlock.h)
//   + (checked)              ->     +  next surge block
//   N (checked)              ->     K  of the next sensor, or U: no more data
//
// Reply payload: letter, record data D[0]..., and for '?', '+' and 'G' the frame CRC (low byte
// first) over everything before it, so the CRC over the whole payload is 0 when it is intact.
// K and F records are taken without looking at their CRC. A '?' or '+' block that is not intact
// gets no answer: the transceiver then falls silent and the 4 s wait ends the dialogue. Replies
// with any other letter are skipped.
//
// A transceiver holds at most one setup list of sensors, and of each sensor at most the surge
// blocks its counter keeps. A dialogue that goes past that (more sensors, more blocks, or more
// frames in all than such a list can give, also of letters that are skipped) is not a
// transceiver's; it ends as a transceiver that falls silent does.
//
// K and F record data (see evaluation/ReadingRecord.h): D[0..8] the serial number as digits
// ended by a 0 byte, D[9] the status; status 0 is evaluated, 1..8 are sensor conditions.

#include "base/Clock.h"
#include "base/Prompter.h"
#include "db/Database.h"
#include "db/Readings.h"
#include "evaluation/ReceiveGridRow.h"
#include "transceiver/SurgeBlock.h"
#include "transceiver/SurgeDownload.h"
#include "transceiver/UsbFtdi.h"

#include <QByteArrayView>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace varnek {

enum class ReceiveOutcome {
    Finished,               // the transceiver sent U
    NoTransceiver,          // a command could not be written
    Silent,                 // no reply frame within the wait
    CommandTransferFailed,  // the G reply was damaged
    Overrun,                // the transceiver sent more than it can hold
    Failed,                 // an engine error or the like ended the dialogue
};

// How a dialogue ended, and what the user is to be told about it (nothing after U).
struct ReceiveResult {
    ReceiveOutcome outcome = ReceiveOutcome::Failed;
    std::optional<Prompter::Question> message;
};

// What the dialogue tells whoever shows it, on the dialogue's own thread: the rows as they fill
// and the progress bar. The window's grid is a copy kept from these.
class ReceiveEvents {
public:
    virtual ~ReceiveEvents() = default;
    // Grid row `index` (0 for the first data row) now reads `row`. An index one past the last
    // row adds it; the added row is the one the dialogue writes to from then on.
    virtual void rowChanged(int index, const ReceiveGridRow& row) = 0;
    virtual void progressChanged(int value) = 0;
};

// What evaluates a K or F record with status 0 into its temporary table under TempID
// `receiveNo` (the row's receive number): true for "OK", false for "ERROR".
using RecordEvaluator = std::function<bool(QByteArrayView recordData, int receiveNo)>;

// The dialogue takes bytes from the link, rows from the database and the time from the clock,
// and gives events and a result: it asks nobody and shows nothing itself. The evaluators ask
// their own questions through whatever prompter they were made with.
struct ReceiveDialogueParts {
    USB_ftdi& link;
    const db::Database& db;
    ReceiveEvents& events;
    RecordEvaluator evaluateResistive;
    RecordEvaluator evaluateTotal;
    Clock clock;  // the PC's present moment; surges dated after it are left out
    // Waits this many milliseconds (after a total reading).
    std::function<void(int ms)> pause;
    // Set from another thread to end the dialogue before its next frame (the owner goes away).
    const std::atomic<bool>* stop = nullptr;
};

class ReceiveDialogue {
public:
    // The progress bar's range and step; past the end it starts again from 0.
    static constexpr int kProgressMax = 400;
    static constexpr int kProgressStep = 5;
    // Lets the transceiver settle after a total reading before it is asked for the surges.
    static constexpr int kPauseAfterTotalMs = 15;
    // What a transceiver can send in one dialogue: the sensors of a full setup list, per sensor a
    // first and 64 further surge blocks, and in all per sensor K, F and its blocks twice over (for
    // repeats and stray frames on a disturbed line), with G and U.
    static constexpr int kMaxSensors = 30;
    static constexpr int kMaxSurgeBlocksPerSensor = 1 + kSurgeBlockLimit;
    static constexpr int kMaxFrames = 2 * kMaxSensors * (2 + kMaxSurgeBlocksPerSensor) + 4;

    explicit ReceiveDialogue(ReceiveDialogueParts parts);

    // Runs the whole dialogue into a grid of one empty row, the first sensor's. The link is
    // opened here, and closed on every way out but Finished.
    ReceiveResult run();

    const ReceiveGridRows& rows() const { return rows_; }

private:
    ReceiveResult converse();
    // False when the answer could not be written (the dialogue has then ended).
    bool answer(char letter);
    void handleResistive(QByteArrayView data);
    void handleTotal(QByteArrayView data);
    void handleSurgeBlock(QByteArrayView data);
    // The time of the current row's evaluated reading of `kind` when it is dated at or before
    // `sensorUpdated` (so never shown); invalid otherwise.
    QDateTime unshownReadingTime(db::ReadingKind kind, const QDateTime& sensorUpdated) const;
    // Deletes the current row's readings of one kind from its temporary table.
    void dropRowReadings(db::ReadingKind kind);
    ReadingOutcome recordOutcome(QByteArrayView data, const RecordEvaluator& evaluate, bool& evaluated);
    void stepProgress();
    void setProgress(int value);
    ReceiveResult endNoTransceiver();
    // The row the dialogue writes to, and its number in the window's grid (header row 0): the
    // receive number of its readings.
    int currentRow() const { return static_cast<int>(rows_.size()) - 1; }
    int currentGridRow() const { return currentRow() + 1; }
    void updateRow(const std::function<void(ReceiveGridRow&)>& change);
    void advanceRow();
    // Why the frame with `letter` is more than a transceiver can send; empty when it is not.
    QString overrun(char letter);

    ReceiveDialogueParts parts_;
    SurgeDownload surges_;
    ReceiveGridRows rows_{1};
    std::array<std::uint8_t, 512> record_{};
    int blockCount_ = 0;
    int framesRead_ = 0;
    // Surge blocks of the current row, the first ones included.
    int rowBlocks_ = 0;
    // The serial number of the current row's K record; nothing when it had none that is a number.
    std::optional<std::int64_t> rowSerial_;
    // The UPDATED of the sensor the current row's K record named; invalid when none is registered.
    QDateTime rowSensorUpdated_;
    // Whether the current row already had a K or an F record. A second one in the same row (the
    // transceiver does not send that, but a disturbed line can) takes the row's cells, so the
    // temporary reading of the first is dropped: the row then shows what "Save" would store.
    bool rowHasResistive_ = false;
    bool rowHasTotal_ = false;
    int progress_ = 0;
};

}  // namespace varnek
