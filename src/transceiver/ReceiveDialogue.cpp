#include "transceiver/ReceiveDialogue.h"

#include "db/ArresterTable.h"
#include "db/Readings.h"
#include "db/Statement.h"
#include "evaluation/ReadingRecord.h"
#include "transceiver/Crc.h"
#include "transceiver/Frames.h"
#include "transceiver/ReceiveTexts.h"

#include <algorithm>
#include <exception>

namespace varnek {

namespace {

constexpr int kSerialBytes = 9;
constexpr int kStatusOffset = 9;
constexpr int kFrameCrcBytes = 2;

// The serial number field of a K or F record: its text, and the number when the text is one
// ended by a 0 byte within the field. Anything else cannot name a sensor.
struct RecordSerial {
    QString text;
    std::optional<std::int64_t> number;
};

RecordSerial recordSerial(QByteArrayView data) {
    const QByteArrayView field = data.first(std::min<qsizetype>(data.size(), kSerialBytes));
    const qsizetype end = field.indexOf('\0');
    RecordSerial serial;
    serial.text = QString::fromLatin1(end < 0 ? field : field.first(end));
    if (end >= 0) serial.number = parseSerialNumber(serial.text);
    return serial;
}

}  // namespace

ReceiveDialogue::ReceiveDialogue(ReceiveDialogueParts parts)
    : parts_(std::move(parts)), surges_(parts_.db, parts_.clock) {}

namespace {

ReceiveResult ended(ReceiveOutcome outcome, Prompter::Kind kind, const QString& text) {
    return {outcome, Prompter::Question{kind, text, {Prompter::Button::Ok}, {}}};
}

}  // namespace

ReceiveResult ReceiveDialogue::run() {
    try {
        return converse();
    } catch (const std::exception& e) {
        // An engine error (or a frequency the analysis has no period for) leaves nothing sensible
        // to go on with; what was received so far stays.
        parts_.link.Close();
        return ended(ReceiveOutcome::Failed, Prompter::Kind::Error, QString::fromUtf8(e.what()));
    }
}

void ReceiveDialogue::updateRow(const std::function<void(ReceiveGridRow&)>& change) {
    change(rows_.back());
    parts_.events.rowChanged(currentRow(), rows_.back());
}

void ReceiveDialogue::advanceRow() {
    rows_.emplace_back();
    parts_.events.rowChanged(currentRow(), rows_.back());
}

ReceiveResult ReceiveDialogue::converse() {
    // A link that cannot open shows itself by refusing the first write.
    parts_.link.Open();
    if (parts_.link.Write(checkedCommand('G')) != LinkResult::LinkOk) {
        parts_.link.Close();
        return ended(ReceiveOutcome::NoTransceiver, Prompter::Kind::Warning, receive::kNoTransceiver);
    }

    for (;;) {
        if (parts_.stop != nullptr && parts_.stop->load()) {
            parts_.link.Close();
            return {ReceiveOutcome::Failed, std::nullopt};
        }
        stepProgress();
        const FrameRead read = parts_.link.ReadEscapedFrame(record_);
        if (read.result != LinkResult::LinkOk) {
            parts_.link.Close();
            return ended(ReceiveOutcome::Silent, Prompter::Kind::Warning, receive::kNoTransceiver);
        }
        const int count = read.count;
        // Over the payload without the ETX; 0 when the frame CRC at its end agrees.
        const bool intact = ComputeCrc(CrcInitial, record_.data(), count - 1) == 0;
        const char letter = static_cast<char>(record_[0]);
        // The record data D[0]... : after the letter, before the ETX.
        const QByteArrayView data(record_.data() + 1, std::max(count - 2, 0));
        if (const QString reason = overrun(letter); !reason.isEmpty()) {
            parts_.link.Close();
            return ended(ReceiveOutcome::Overrun, Prompter::Kind::Warning,
                         receive::kNoTransceiver + QLatin1Char('\n') + reason);
        }

        switch (letter) {
        case 'K':
            handleResistive(data);
            if (!answer('F')) return endNoTransceiver();
            break;
        case 'F':
            handleTotal(data);
            if (!answer('?')) return endNoTransceiver();
            break;
        case 'U':
            setProgress(0);
            // The link stays open; the window's close (or the next request) deals with it.
            return {ReceiveOutcome::Finished, std::nullopt};
        case '?':
            ++rowBlocks_;
            blockCount_ = 0;
            if (intact) handleSurgeBlock(data.first(std::max<qsizetype>(data.size() - kFrameCrcBytes, 0)));
            break;
        case '+':
            ++rowBlocks_;
            ++blockCount_;
            if (intact) handleSurgeBlock(data.first(std::max<qsizetype>(data.size() - kFrameCrcBytes, 0)));
            break;
        case 'G':
            if (!intact) {
                parts_.link.Close();
                return ended(ReceiveOutcome::CommandTransferFailed, Prompter::Kind::Confirmation,
                             receive::kCommandTransferFailed);
            }
            if (!answer('1')) return endNoTransceiver();
            break;
        default:
            break;
        }
    }
}

QString ReceiveDialogue::overrun(char letter) {
    if (++framesRead_ > kMaxFrames)
        return QStringLiteral("The transceiver sent more than %1 frames, more than a setup list of %2 sensors gives.")
            .arg(kMaxFrames)
            .arg(kMaxSensors);
    const bool sensorData = letter == 'K' || letter == 'F' || letter == '?' || letter == '+';
    if (sensorData && currentGridRow() > kMaxSensors)
        return QStringLiteral("The transceiver sent more sensors than a setup list holds (%1).").arg(kMaxSensors);
    if ((letter == '+' && blockCount_ + 1 > kSurgeBlockLimit) || ((letter == '?' || letter == '+') && rowBlocks_ + 1 > kMaxSurgeBlocksPerSensor))
        return QStringLiteral("The transceiver sent more surge blocks of one sensor than its counter keeps (%1).")
            .arg(kMaxSurgeBlocksPerSensor);
    return {};
}

bool ReceiveDialogue::answer(char letter) { return parts_.link.Write(shortCommand(letter)) == LinkResult::LinkOk; }

ReceiveResult ReceiveDialogue::endNoTransceiver() {
    parts_.link.Close();
    return ended(ReceiveOutcome::NoTransceiver, Prompter::Kind::Warning, receive::kNoTransceiver);
}

ReadingOutcome ReceiveDialogue::recordOutcome(QByteArrayView data, const RecordEvaluator& evaluate, bool& evaluated) {
    evaluated = false;
    // A serial field that names no sensor ends this record only.
    if (!recordSerial(data).number || data.size() <= kStatusOffset) return ReadingOutcome::Error;
    const int status = static_cast<std::uint8_t>(data[kStatusOffset]);
    if (status != 0) return outcomeOfStatus(status);
    evaluated = true;
    return evaluate(data, currentGridRow()) ? ReadingOutcome::Ok : ReadingOutcome::Error;
}

QDateTime ReceiveDialogue::unshownReadingTime(db::ReadingKind kind, const QDateTime& sensorUpdated) const {
    if (!rowSerial_ || !sensorUpdated.isValid()) return {};
    const auto pending = db::TemporaryReadings(parts_.db).firstPending(kind, *rowSerial_, currentGridRow());
    if (!pending) return {};
    const QDateTime at = db::fromDbText(pending->myDate);
    // The history shows what is later than UPDATED.
    return at.isValid() && at <= sensorUpdated ? at : QDateTime();
}

void ReceiveDialogue::dropRowReadings(db::ReadingKind kind) {
    db::TemporaryReadings(parts_.db).dropRowReadings(kind, currentGridRow());
}

void ReceiveDialogue::handleResistive(QByteArrayView data) {
    const RecordSerial serial = recordSerial(data);
    bool dropTotal = false;
    if (rowHasResistive_) {
        dropRowReadings(db::ReadingKind::Resistive);
        // The row's total reading was of the sensor the row named before.
        if (rowHasTotal_ && serial.number != rowSerial_) {
            dropRowReadings(db::ReadingKind::Total);
            dropTotal = true;
            rowHasTotal_ = false;
        }
    }
    rowHasResistive_ = true;
    bool evaluated = false;
    const ReadingOutcome outcome = recordOutcome(data, parts_.evaluateResistive, evaluated);
    rowSerial_ = serial.number;

    std::optional<QString> staPosPha;
    rowSensorUpdated_ = QDateTime();
    if (serial.number) {
        if (const auto sensor = db::ArresterTable(parts_.db).findById(*serial.number)) {
            staPosPha = sensor->staPosPha;
            rowSensorUpdated_ = sensor->updated;
        }
    }
    const QDateTime updated = rowSensorUpdated_;
    const QDateTime unshown = outcome == ReadingOutcome::Ok ? unshownReadingTime(db::ReadingKind::Resistive, updated) : QDateTime();
    updateRow([&](ReceiveGridRow& row) {
        if (dropTotal) row.total = ReadingOutcome::NotReceived;
        row.serialText = serial.text;
        row.serial = serial.number;
        row.receiveNo = currentGridRow();
        row.resistive = outcome;
        row.staPosPha = staPosPha;
        row.unshownReadingAt = unshown;
        row.sensorUpdated = unshown.isValid() ? updated : QDateTime();
    });
}

void ReceiveDialogue::handleTotal(QByteArrayView data) {
    if (rowHasTotal_) dropRowReadings(db::ReadingKind::Total);
    rowHasTotal_ = true;
    bool evaluated = false;
    // "Save" looks a total reading up under the serial its row holds (the one of the row's K
    // record); one stored under another serial could never be saved and would go with the next
    // request, so a total record that does not belong to its row is refused.
    const ReadingOutcome outcome = recordSerial(data).number != rowSerial_
                                       ? ReadingOutcome::Error
                                       : recordOutcome(data, parts_.evaluateTotal, evaluated);
    if (evaluated && parts_.pause) parts_.pause(kPauseAfterTotalMs);
    // The sensor was looked up with the row's K record; the total reading is of the same sensor.
    const QDateTime updated = rowSensorUpdated_;
    const QDateTime unshown = outcome == ReadingOutcome::Ok ? unshownReadingTime(db::ReadingKind::Total, updated) : QDateTime();
    updateRow([&](ReceiveGridRow& row) {
        row.total = outcome;
        if (unshown.isValid() && !row.hasUnshownReading()) {
            row.unshownReadingAt = unshown;
            row.sensorUpdated = updated;
        }
    });
}

void ReceiveDialogue::handleSurgeBlock(QByteArrayView data) {
    SurgeBlockInput block;
    block.data = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), static_cast<std::size_t>(data.size()));
    block.blockCount = blockCount_;
    block.receiveNo = currentGridRow();
    block.serial = rowSerial_;

    const SurgeBlockResult result = surges_.handleBlock(block);
    // Answered without looking at the write: a lost command shows as a silent transceiver.
    parts_.link.Write(checkedCommand(result.sensorDone ? 'N' : '+'));
    if (!result.sensorDone) return;

    ReadingOutcome outcome = result.hadSurges ? ReadingOutcome::Ok : ReadingOutcome::None;
    // Surges of a row without a usable serial number could not be kept.
    if (result.hadSurges && !block.serial) outcome = ReadingOutcome::Error;
    updateRow([&](ReceiveGridRow& row) { row.surge = outcome; });
    advanceRow();
    rowBlocks_ = 0;
    rowSerial_.reset();
    rowSensorUpdated_ = QDateTime();
    rowHasResistive_ = rowHasTotal_ = false;
}

void ReceiveDialogue::stepProgress() {
    const int next = progress_ + kProgressStep;
    setProgress(next > kProgressMax ? 0 : next);
}

void ReceiveDialogue::setProgress(int value) {
    progress_ = value;
    parts_.events.progressChanged(value);
}

}  // namespace varnek
