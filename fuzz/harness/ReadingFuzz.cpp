// The 'K' and 'F' record evaluations over record data of any content, with an arrester row and a
// manufacturer row that the input makes up as well.
//
//   byte      bit 0 the sensor is registered (under the serial number the record names)
//             bit 1 "use computer time instead?" is answered Yes
//             bit 2 the arrester's type is missing from the manufacturer data
//             bit 3 the arrester's frequency code is any byte instead of 50 or 60
//             bit 4 the manufacturer row's numbers come from the input
//             bit 5 the arrester's mode is any byte instead of 3 or 1
//   byte      frequency: 50 or 60 by its low bit, or the code itself (bit 3)
//   byte      mode: 3 or 1 by its low bit, or the mode itself (bit 5)
//   number    rated voltage, kV
//   30 numbers (bit 4) recommended, column 16, 8 + 8 temperature and 6 + 6 voltage factors
//   byte      grid row
//   the rest  the record data

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "FuzzWorkspace.h"
#include "base/Prompter.h"
#include "db/ArresterTable.h"
#include "db/DbError.h"
#include "db/ManufacturerLayout.h"
#include "db/ManufacturerRow.h"
#include "db/SerialNumber.h"
#include "evaluation/PPeriodException.h"
#include "evaluation/ReadingRecord.h"
#include "evaluation/ResistiveEvaluation.h"
#include "evaluation/TotalEvaluation.h"

#include <cmath>

namespace varnek::fuzz {

namespace {

const QString kType = QStringLiteral("VX-24");
const QDateTime kPcTime(QDate(2025, 1, 2), QTime(3, 4, 5));

struct ReadingSetup {
    bool registered = false;
    bool useComputerTime = false;
    bool typeMissing = false;
    int frequency = 50;
    int mode = 3;
    double ratVoltage = 100;
    std::optional<db::ManufacturerRow> row;
    int gridRow = 0;
    QByteArray record;
};

db::ManufacturerRow manufacturerRow(FuzzInput& in, bool fromInput) {
    auto layout = std::make_shared<db::ManufacturerLayout>(db::ManufacturerLayout::standardColumns());
    QVariantList v(layout->columnCount());
    v[0] = kType;
    const auto value = [&](double ordinary) { return fromInput ? in.number(ordinary * 2) : ordinary; };
    v[1] = value(600);
    v[16] = value(240);
    for (int i = 0; i < 8; ++i) {
        v[2 + i] = value(1.0);
        v[17 + i] = value(1.0);
    }
    for (int i = 0; i < 6; ++i) {
        v[layout->resVoltageColumn(i)] = value(1.0);
        v[layout->thirdVoltageColumn(i)] = value(1.0);
    }
    return db::ManufacturerRow(layout, v);
}

ReadingSetup readSetup(FuzzInput& in) {
    ReadingSetup s;
    const std::uint8_t flags = in.u8();
    s.registered = flags & 1;
    s.useComputerTime = flags & 2;
    s.typeMissing = flags & 4;
    const std::uint8_t frequency = in.u8();
    s.frequency = (flags & 8) ? frequency : (frequency & 1) ? 60 : 50;
    const std::uint8_t mode = in.u8();
    s.mode = (flags & 32) ? mode : (mode & 1) ? 1 : 3;
    s.ratVoltage = in.number(400);
    s.row = manufacturerRow(in, flags & 16);
    s.gridRow = in.u8();
    s.record = toByteArray(in.rest());
    return s;
}

// Registers the sensor the record names, when the input says so and the table can hold it.
std::optional<std::int64_t> prepareDatabase(const db::Database& db, const ReadingSetup& s) {
    for (db::Table t : {db::Table::Arrester, db::Table::LCDataTemp, db::Table::TotalLeakageTemp}) db.emptyTable(t);
    const auto record = decodeReadingRecord(s.record);
    const auto serial = record ? parseSerialNumber(record->serialText) : std::nullopt;
    if (!s.registered || !serial || *serial > 99999999) return std::nullopt;
    db::ArresterRecord a;
    a.id = *serial;
    a.station = QStringLiteral("Fuzz");
    a.pos = QStringLiteral("P1");
    a.phase = QStringLiteral("R");
    a.staPosPha = QStringLiteral("Fuz_P1__R__");
    a.type = kType;
    a.mode = s.mode;
    a.frequency = s.frequency;
    a.sysVoltage = 110;
    a.ratVoltage = s.ratVoltage;
    a.updated = kPcTime;
    if (db::isSerialNumber(a.id)) {
        db::ArresterTable(db).insert(a);
    } else {
        // A table written before the serial-number rule may still hold such a number.
        a.id = 10000000;
        db::ArresterTable(db).insert(a);
        db::Statement renumber = db.prepare(QStringLiteral("UPDATE ARRESTER SET ID = ?1 WHERE ID = ?2"));
        renumber.bind(1, *serial).bind(2, a.id);
        renumber.run();
    }
    return serial;
}

EvaluationContext context(const db::Database& db, const ReadingSetup& s, Prompter& prompter) {
    const std::optional<db::ManufacturerRow> row = s.typeMissing ? std::nullopt : s.row;
    return EvaluationContext{db, [row](const QString& type) { return type == kType ? row : std::nullopt; }, prompter,
                             [] { return kPcTime; }};
}

// A stored reading is one row under the grid row, of the sensor the record names, at a real time.
void checkStored(const db::Database& db, db::Table table, const char* valueSql, const ReadingSetup& s, bool ok) {
    FUZZ_CHECK_MSG(db.count(table) == (ok ? 1 : 0), ok ? "an accepted reading was not stored" : "a refused reading was stored");
    if (!ok) return;
    db::Statement row = db.prepare(QString::fromLatin1(valueSql));
    FUZZ_CHECK(row.step());
    const auto record = decodeReadingRecord(s.record);
    FUZZ_CHECK(record && parseSerialNumber(record->serialText) == row.integer(0));
    FUZZ_CHECK(row.integer(1) == s.gridRow);
    FUZZ_CHECK(row.dateTime(2).isValid());
    for (int c = 3; c < row.columnCount(); ++c)
        FUZZ_CHECK_MSG(!row.isNull(c) && std::isfinite(row.real(c)), "a stored value is not a finite number");
}

bool periodKnown(int frequency) { return frequency == 50 || frequency == 60; }

struct Evaluated {
    ReadingSetup setup;
    bool ok = false;
};

// Makes up the arrester and manufacturer rows from the input and evaluates its record data.
template <typename Evaluate>
Evaluated evaluateInput(const std::uint8_t* data, std::size_t size, const db::Database& db, const char* kind,
                        Evaluate evaluate) {
    FuzzInput in(data, size);
    Evaluated e{readSetup(in)};
    const ReadingSetup& s = e.setup;
    const auto serial = prepareDatabase(db, s);
    ScriptedPrompter prompter({}, s.useComputerTime ? Prompter::Button::Yes : Prompter::Button::No);
    try {
        e.ok = evaluate(context(db, s, prompter), s.record, s.gridRow);
    } catch (const PPeriodException&) {
        // Only an arrester row with a frequency code that has no period lets this through.
        FUZZ_CHECK(serial && !periodKnown(s.frequency));
    } catch (const db::DbError& ex) {
        FUZZ_CHECK_MSG(false, "engine error " + ex.text().toStdString());
    }
    trace(std::string(kind) + (e.ok ? " stored" : " refused") + ", messages " + std::to_string(prompter.asked().size()));
    return e;
}

}  // namespace

int resistiveRecord(const std::uint8_t* data, std::size_t size) {
    const db::Database& db = FuzzWorkspace::instance().database();
    const Evaluated e = evaluateInput(data, size, db, "resistive", evaluateResistiveRecord);
    checkStored(db, db::Table::LCDataTemp,
                "SELECT Arrester, TempID, MyDate, ResCurrent, StdCond, Recommended FROM LCDATATEMP", e.setup, e.ok);
    if (e.ok) {
        db::Statement blob = db.prepare(QStringLiteral("SELECT length(Measurements) FROM LCDATATEMP"));
        FUZZ_CHECK(blob.step() && blob.integer(0) == 400);
    }
    return 0;
}

int totalRecord(const std::uint8_t* data, std::size_t size) {
    const db::Database& db = FuzzWorkspace::instance().database();
    const Evaluated e = evaluateInput(data, size, db, "total", evaluateTotalRecord);
    checkStored(db, db::Table::TotalLeakageTemp, "SELECT Arrester, TempID, MyDate, TotCurrent FROM TOTALLEAKAGETEMP",
                e.setup, e.ok);
    return 0;
}

}  // namespace varnek::fuzz
