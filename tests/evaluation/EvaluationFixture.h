/*
 * Builds the inputs that the evaluation and saving tests share. It makes manufacturer rows in the
 * standard column order from a spec of factor tables, and a lookup over such specs that counts its
 * calls. It also makes sensor records, and byte images of a reading record built from rounded
 * cosine waveforms. DatabaseFixture opens a database in a temporary directory and builds
 * evaluation contexts that join that database, the counting lookup, a scripted prompter and a
 * clock fixed at kPcTime. Tests script the answers with answer before acting and read back what
 * was shown through messages afterwards.
 */
#pragma once

// Shared pieces of the evaluation and saving tests: a database in a temporary directory, fixed
// manufacturer rows, a fixed clock and record data built from synthetic waveforms.

#include "SensorRecord.h"
#include "base/Prompter.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/ManufacturerLayout.h"
#include "db/ManufacturerRow.h"
#include "evaluation/EvaluationContext.h"
#include "evaluation/ManufacturerFactors.h"
#include "evaluation/ReadingRecord.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>

namespace varnek::test {

// The defaults describe one complete type; tests replace single tables to make a chosen band
// visible. manufacturerRow writes the eight temperature factors and six voltage factors into their
// columns.
struct ManufacturerSpec {
    QString type = QStringLiteral("VX-24");
    double recommended = 600;  // column 1, µA peak
    double thirdStd = 240;     // column 16
    TemperatureFactors resTemp{1.30, 1.21, 1.10, 1.00, 0.91, 0.83, 0.76, 0.70};
    TemperatureFactors thirdTemp{1.20, 1.13, 1.06, 1.00, 0.95, 0.90, 0.86, 0.82};
    VoltageFactors resVoltage{1.60, 1.35, 1.15, 1.00, 0.88, 0.78};
    VoltageFactors thirdVoltage{2.10, 1.60, 1.25, 1.00, 0.82, 0.68};
};

// A row in the program's standard column order.
inline db::ManufacturerRow manufacturerRow(const ManufacturerSpec& s) {
    auto layout = std::make_shared<db::ManufacturerLayout>(db::ManufacturerLayout::standardColumns());
    // One default QVariant per column; any column the spec does not cover stays empty.
    QVariantList v(layout->columnCount());
    v[0] = s.type;
    v[1] = s.recommended;
    v[16] = s.thirdStd;
    // The temperature factors fill columns 2..9, and the third-harmonic ones fill 17..24, right
    // after the third-harmonic standard in column 16. The voltage columns are asked of the layout.
    for (int i = 0; i < 8; ++i) {
        v[2 + i] = s.resTemp[static_cast<std::size_t>(i)];
        v[17 + i] = s.thirdTemp[static_cast<std::size_t>(i)];
    }
    for (int i = 0; i < 6; ++i) {
        v[layout->resVoltageColumn(i)] = s.resVoltage[static_cast<std::size_t>(i)];
        v[layout->thirdVoltageColumn(i)] = s.thirdVoltage[static_cast<std::size_t>(i)];
    }
    return db::ManufacturerRow(layout, v);
}

// A lookup over fixed rows that counts how often it is asked.
struct FixedManufacturer {
    // Keyed by the exact type string, so a lookup matches case-sensitively.
    std::map<QString, ManufacturerSpec> rows;
    // Shared, so every copy of a handed-out lookup raises the same counter, and a test can read
    // *lookups after an evaluation.
    std::shared_ptr<int> lookups = std::make_shared<int>(0);

    ManufacturerLookup lookup() const {
        // rows is captured by value, so later edits to the map do not reach lookups already handed
        // out. The counter is still shared.
        return [rows = rows, lookups = lookups](const QString& type) -> std::optional<db::ManufacturerRow> {
            // Counted before the search, so misses count too.
            ++*lookups;
            const auto it = rows.find(type);
            if (it == rows.end()) return std::nullopt;
            return manufacturerRow(it->second);
        };
    }
};

// The default type is the one DatabaseFixture's lookup knows, so evaluations of this record find
// manufacturer data unless a test passes another type.
inline db::ArresterRecord arrester(std::int64_t id, int mode = 3, double ratVoltage = 100, int frequency = 50,
                                   const QString& type = QStringLiteral("VX-24")) {
    return varnek::test::SensorRecord(id)
        .at(QStringLiteral("Oslo"), QStringLiteral("L12"), QStringLiteral("S"))
        .type(type)
        .phases(mode)
        .frequency(frequency)
        .systemVoltage(110)
        .ratedVoltage(ratVoltage);
}

using Samples = ReadingRecord::Samples;

// offset + a1 cos(phase of the fundamental) + a3 cos(3 x that + phi3), one period per `period`
// samples, rounded to whole counts.
inline Samples cosineSamples(double offset, double a1, double a3, double phi3 = 0, int period = 36) {
    Samples s{};
    for (int j = 0; j < 50; ++j) {
        // w is the fundamental's angle at sample j. With offset 32768, a1 1200, a3 64 and phi3 0,
        // sample 0 becomes 32768 + 1200 + 64 = 34032.
        const double w = 2 * std::numbers::pi * j / period;
        // The sum must stay within 0..65535 for the cast. The fixture probe peaks at 32768 + 16000
        // + 1950 = 50718.
        s[static_cast<std::size_t>(j)] =
            static_cast<std::uint16_t>(std::lround(offset + a1 * std::cos(w) + a3 * std::cos(3 * w + phi3)));
    }
    return s;
}

// The resistive fixture waveforms: current 1200 counts peak (3.75 mA) with a third harmonic of
// 64 counts (0.2 mA); probe 16000 counts peak with a third harmonic of 1950 counts a quarter
// period (of the third) away from the current's.
inline Samples fixtureCurrent() { return cosineSamples(32768, 1200, 64); }
inline Samples fixtureProbe() { return cosineSamples(32768, 16000, 1950, std::numbers::pi / 2); }

// GoldenReadingTest expects recordData of the default spec to equal its stored file, so changing
// any default here breaks that test.
struct RecordSpec {
    // recordData copies at most nine bytes of this; shorter serials leave zero bytes after them.
    QByteArray serial = "10500001";
    int status = 0;
    // Written as two bytes, low byte first, so 108 gives 0x6C then 0x00.
    int voltage = 108;  // kV
    int temperature = 25;
    Samples current = fixtureCurrent();
    Samples probe = fixtureProbe();
    std::array<int, 7> stamp{20, 24, 6, 15, 10, 30, 5};  // 2024-06-15 10:30:05
};

// The record data that follows the reply letter.
inline QByteArray recordData(const RecordSpec& s) {
    // Zero-filled, so bytes 10 and 214 stay zero. The layout is: serial 0..8, status 9, voltage
    // 11..12, temperature 13, current 14..113, probe 114..213, stamp 215..221.
    QByteArray d(kReadingRecordSize, '\0');
    for (int i = 0; i < s.serial.size() && i < 9; ++i) d[i] = s.serial[i];
    d[9] = static_cast<char>(s.status);
    d[11] = static_cast<char>(s.voltage & 0xFF);
    d[12] = static_cast<char>(s.voltage >> 8);
    // Goes through int8_t, so a negative temperature is stored as its two's complement: -5 becomes
    // 0xFB.
    d[13] = static_cast<char>(static_cast<std::int8_t>(s.temperature));
    for (int i = 0; i < 50; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Each sample takes two bytes, low byte first. The probe channel starts 100 bytes after
        // the current channel.
        d[14 + 2 * i] = static_cast<char>(s.current[at] & 0xFF);
        d[15 + 2 * i] = static_cast<char>(s.current[at] >> 8);
        d[114 + 2 * i] = static_cast<char>(s.probe[at] & 0xFF);
        d[115 + 2 * i] = static_cast<char>(s.probe[at] >> 8);
    }
    for (int i = 0; i < 7; ++i) d[215 + i] = static_cast<char>(s.stamp[static_cast<std::size_t>(i)]);
    return d;
}

// Returned as "now" by every context, so the times that evaluations store are reproducible.
inline const QDateTime kPcTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678));

class DatabaseFixture : public ::testing::Test {
protected:
    // Declared before db, because members are built in order and the directory must exist when the
    // database file is opened in it.
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db = db::Database::open(dir.filePath(QStringLiteral("lcmdata")));
    ScriptedPrompter prompter;
    // Knows only the type "VX-24", with the default ManufacturerSpec.
    FixedManufacturer manufacturer{{{QStringLiteral("VX-24"), ManufacturerSpec{}}}};

    EvaluationContext context() {
        // A new context on each call. Its lookup shares the fixture's lookup counter.
        return EvaluationContext{*db, manufacturer.lookup(), prompter, [] { return kPcTime; }};
    }
    void addArrester(const db::ArresterRecord& r) { db::ArresterTable(*db).insert(r); }
    std::int64_t count(db::Table t) const { return db->count(t); }
    // Replaces the whole prompter with one that gives these answers in order.
    void answer(std::deque<Prompter::Button> answers) { prompter = ScriptedPrompter(std::move(answers)); }

    static std::string buttonName(Prompter::Button b) {
        switch (b) {
        case Prompter::Button::Ok: return "OK";
        case Prompter::Button::Yes: return "Yes";
        case Prompter::Button::No: return "No";
        case Prompter::Button::Cancel: return "Cancel";
        // Any other button, such as None, shows as "?".
        default: return "?";
        }
    }

    // Every message shown, as "kind|text|buttons".
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& a : prompter.asked()) {
            // Any kind other than information, warning or error is listed as "confirm".
            const char* kind = a.kind == Prompter::Kind::Information ? "info"
                               : a.kind == Prompter::Kind::Warning   ? "warning"
                               : a.kind == Prompter::Kind::Error     ? "error"
                                                                     : "confirm";
            std::string line = std::string(kind) + "|" + a.text.toStdString() + "|";
            // Commas go only between buttons, giving e.g. "confirm|text|Yes,No,Cancel".
            for (std::size_t i = 0; i < a.buttons.size(); ++i)
                line += (i ? "," : "") + buttonName(a.buttons[i]);
            out.push_back(line);
        }
        return out;
    }
};

}  // namespace varnek::test
