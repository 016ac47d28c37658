// Cost of evaluating one received reading into its temporary table, database write included:
// the receive dialogue does this between two frames, each of which it waits at most 4 s for.
#include "base/Prompter.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/ManufacturerLayout.h"
#include "evaluation/ResistiveEvaluation.h"
#include "evaluation/TotalEvaluation.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

using namespace varnek;

// Lays out one raw record of kReadingRecordSize bytes: up to nine serial bytes, stopping at its
// end, then fixed bytes at 11 and 13, 50 samples per channel as little-endian 16-bit words at 14
// and 114, and seven stamp bytes at 215.
QByteArray record(const char* serial) {
    QByteArray d(kReadingRecordSize, '\0');
    for (int i = 0; serial[i] && i < 9; ++i) d[i] = serial[i];
    d[11] = 108;
    d[13] = 25;
    for (int j = 0; j < 50; ++j) {
        const double w = 2 * std::numbers::pi * j / 36;
        // At j = 0 the current is 32768 + 1200 + 64 = 34032 (0x84F0, stored F0 84) and the probe
        // 32768 + 16000 = 48768 (0xBE80).
        const auto c = static_cast<std::uint16_t>(std::lround(32768 + 1200 * std::cos(w) + 64 * std::cos(3 * w)));
        const auto p = static_cast<std::uint16_t>(std::lround(32768 + 16000 * std::cos(w) - 1950 * std::sin(3 * w)));
        d[14 + 2 * j] = static_cast<char>(c & 0xFF);
        d[15 + 2 * j] = static_cast<char>(c >> 8);
        d[114 + 2 * j] = static_cast<char>(p & 0xFF);
        d[115 + 2 * j] = static_cast<char>(p >> 8);
    }
    const char stamp[] = {20, 24, 6, 15, 10, 30, 5};
    for (int i = 0; i < 7; ++i) d[215 + i] = stamp[i];
    return d;
}

// Every value of the standard layout is 1.0 except the name VX-24, column 1 (600) and column 16
// (240).
db::ManufacturerRow typeRow() {
    auto layout = std::make_shared<db::ManufacturerLayout>(db::ManufacturerLayout::standardColumns());
    QVariantList v(layout->columnCount(), 1.0);
    v[0] = QStringLiteral("VX-24");
    v[1] = 600.0;
    v[16] = 240.0;
    return db::ManufacturerRow(layout, v);
}

// Member order matters: dir exists before db opens inside it, and db is closed before dir is
// removed.
struct Scene {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db = db::Database::open(dir.filePath(QStringLiteral("lcmdata")));
    ScriptedPrompter prompter;
    db::ManufacturerRow row = typeRow();

    Scene() {
        db::ArresterRecord a;
        // The same id the record's serial carries, so the evaluation finds this sensor.
        a.id = 10500001;
        a.type = QStringLiteral("VX-24");
        a.mode = 3;
        a.frequency = 50;
        a.ratVoltage = 100;
        db::ArresterTable(*db).insert(a);
    }
    // The lookup answers with the same row for any type. The lambda captures this, so the context
    // is valid only while the Scene lives, as it does in both benchmarks.
    EvaluationContext context() {
        return {*db, [this](const QString&) { return std::optional<db::ManufacturerRow>(row); }, prompter,
                [] { return QDateTime::currentDateTime(); }};
    }
};

void BM_EvaluateResistiveRecord(benchmark::State& state) {
    Scene scene;
    const EvaluationContext ctx = scene.context();
    const QByteArray data = record("10500001");
    // The same record is evaluated again in each iteration, with the same third argument, 1.
    for (auto _ : state) benchmark::DoNotOptimize(evaluateResistiveRecord(ctx, data, 1));
}
BENCHMARK(BM_EvaluateResistiveRecord)->Unit(benchmark::kMicrosecond);

void BM_EvaluateTotalRecord(benchmark::State& state) {
    Scene scene;
    const EvaluationContext ctx = scene.context();
    const QByteArray data = record("10500001");
    for (auto _ : state) benchmark::DoNotOptimize(evaluateTotalRecord(ctx, data, 1));
}
BENCHMARK(BM_EvaluateTotalRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
