/*
 * Value records mirroring the rows of the measurement tables, one struct per table, including the
 * temporary and last-seen companions. Dates are held as QDateTime here, while the tables store
 * them as text. The serial threshold decides which sensors use other channel scales.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace varnek::db {

// Serial numbers above this mark sensors whose channels have other scales.
constexpr std::int64_t kHighSerialLimit = 10510000;
// Strictly greater: 10510000 itself is not high, 10510001 is.
inline bool isHighSerial(std::int64_t serial) { return serial > kHighSerialLimit; }

struct ArresterRecord {
    std::int64_t id = 0;  // sensor serial number
    QString station;
    QString pos;
    QString phase;
    QString staPosPha;
    QString type;
    int mode = 0;       // 3 three-phase, 1 single-phase
    int frequency = 0;  // 50 or 60
    double sysVoltage = 0;
    double ratVoltage = 0;
    // Empty when OPVOLTAGE holds no value.
    std::optional<double> opVoltage;
    QString aId;
    // Histories show only readings strictly later than this; an invalid time hides nothing.
    QDateTime updated;
    QString modemNo;
};

struct LCDataRecord {
    std::int64_t arrester = 0;
    QDateTime myDate;
    int temp = 0;
    int voltage = 0;
    double resCurrent = 0;
    double stdCond = 0;
    double recommended = 0;
    QString note;
    QByteArray measurements;  // 400 bytes: 50 + 50 little-endian floats
};

// No note: the note is supplied when the reading is moved to LCDATA.
struct LCDataTempRecord {
    std::int64_t arrester = 0;
    QDateTime myDate;
    int temp = 0;
    int voltage = 0;
    double resCurrent = 0;
    double stdCond = 0;
    double recommended = 0;
    QByteArray measurements;
    // Receive number of the grid row; stored as TempID.
    int tempId = 0;
};

struct TotalLeakageRecord {
    std::int64_t arrester = 0;
    QDateTime myDate;
    int temp = 0;
    double totCurrent = 0;
    QString note;
};

// Voltage exists only in the temporary form; TOTALLEAKAGE has no such column.
struct TotalLeakageTempRecord {
    std::int64_t arrester = 0;
    QDateTime myDate;
    int temp = 0;
    int voltage = 0;
    double totCurrent = 0;
    int tempId = 0;
};

struct SurgeRecord {
    std::int64_t arrester = 0;
    QDateTime myDate;
    int ampere = 0;
    int seqNr = 0;
};

struct SurgeTempRecord {
    std::int64_t arrester = 0;
    QDateTime myDate;
    int ampere = 0;
    int seqNr = 0;
    int seqNrInternal = 0;
    // Stored as the ReceiveNo column of SURGE2TEMP.
    int receiveNo = 0;
};

struct SurgeLastRecord {
    std::int64_t arrester = 0;
    QDateTime myDate;
    int seqNr = 0;
};

}  // namespace varnek::db
