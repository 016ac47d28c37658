#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace varnek {

// What became of one of a sensor's readings (resistive, total, surge counter) in a receive.
enum class ReadingOutcome : std::uint8_t {
    NotReceived,      // no record for it yet
    Ok,               // evaluated and kept in its temporary table (surges: some were downloaded)
    Error,            // evaluation failed, or the record named no usable sensor
    Instable,         // sensor conditions, from the record's status byte 1..7
    TemperatureLow,
    TemperatureHigh,
    CurrentLow,
    CurrentHigh,
    FieldLow,
    FieldHigh,
    None,             // status 8; for the surge counter: no surges
    UndefinedStatus,  // a status byte the sensors do not define
};

// The outcome a record's status byte other than 0 stands for (0 means "evaluate it").
ReadingOutcome outcomeOfStatus(int status);

// One sensor's row of the receive grid. The grid's texts are derived from it (ReceiveGridModel);
// saving reads it as it is.
struct ReceiveGridRow {
    enum Column {
        Identification = 0,  // STAPOSPHA, "NOT RECOGNIZED", or empty before the K record
        Resistive = 1,       // "OK", "ERROR" or a sensor condition
        Total = 2,           // the same words
        Surge = 3,           // "OK" or "NONE"
        Serial = 4,          // serial number as received
        ReceiveNo = 5,       // receive number, see below
    };
    static constexpr int kColumnCount = 6;

    // The grid row number at the time the row's K record arrived: TempID / ReceiveNo of its
    // temporary readings and surges. 0 while the row has had no K record.
    int receiveNo = 0;
    // The serial field of the K record as received (zero-terminated text), and its number when
    // the text is one. Both are kept: the text is shown as received, leading zeros included.
    QString serialText;
    std::optional<std::int64_t> serial;
    // The STAPOSPHA of the registered sensor the serial names; nothing when none is registered.
    std::optional<QString> staPosPha;
    ReadingOutcome resistive = ReadingOutcome::NotReceived;
    ReadingOutcome total = ReadingOutcome::NotReceived;
    ReadingOutcome surge = ReadingOutcome::NotReceived;
    // A reading of the row dated at or before its sensor's UPDATED (the start of the history the
    // windows show): it is stored all the same, but never shown. Its time and that UPDATED; both
    // invalid for a row whose readings will be shown.
    QDateTime unshownReadingAt;
    QDateTime sensorUpdated;

    bool hasUnshownReading() const { return unshownReadingAt.isValid(); }

    bool hasResistiveRecord() const { return receiveNo != 0; }
    // Whether the identification column shows nothing: before the K record, or a registered
    // sensor without a STAPOSPHA.
    bool identificationEmpty() const { return !hasResistiveRecord() || (staPosPha && staPosPha->isEmpty()); }
    // Whether any of its readings was received in order, so that saving has something to store.
    bool anythingToSave() const {
        return resistive == ReadingOutcome::Ok || total == ReadingOutcome::Ok || surge == ReadingOutcome::Ok;
    }
};

// The data rows of the receive grid, without its header row: rows[0] is the grid's row 1.
using ReceiveGridRows = std::vector<ReceiveGridRow>;

// Removes `row` (an index into `rows`) and moves the later rows up; nothing for an index outside
// the list. Each row keeps its receive number, so later saves still find their readings.
// Returns whether a row was removed.
bool removeGridRow(ReceiveGridRows& rows, int row);

}  // namespace varnek
