/*
 * Times harmonic analysis of one synthetic reading: alone for the two arguments 50 and 60, as the
 * chain the receive session runs for each resistive record, and the decoding of an encoded
 * measurements blob. The reading is made once per benchmark, outside its timed loop.
 */
#include "evaluation/HarmonicAnalysis.h"
#include "evaluation/Waveforms.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

varnek::Waveforms reading()
{
    varnek::Waveforms w;
    for (int j = 0; j < varnek::kSamplesPerChannel; ++j) {
        // One period every 36 samples: j = 36 gives wt = 2π. Both channels sit around 32768 with a
        // fundamental and a third harmonic.
        const double wt = 2.0 * std::numbers::pi * j / 36;
        w.current[j] = static_cast<float>(std::round(32768 + 1200 * std::cos(wt + 1.8) + 90 * std::cos(3 * wt)));
        w.probe[j] = static_cast<float>(std::round(32768 + 9000 * std::cos(wt - 0.1) + 500 * std::cos(3 * wt - 2)));
    }
    return w;
}

void BM_AnalyseHarmonics(benchmark::State& state)
{
    const varnek::Waveforms w = reading();
    const int code = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(varnek::analyseHarmonics(w.current.data(), 0, code, false));
}
BENCHMARK(BM_AnalyseHarmonics)->Arg(50)->Arg(60);

// What the receive session does per resistive record.
void BM_ReceiptChain(benchmark::State& state)
{
    const varnek::Waveforms w = reading();
    for (auto _ : state) {
        varnek::HarmonicComponents current = varnek::analyseHarmonics(w.current.data(), 0, 50, false);
        varnek::HarmonicComponents probe = varnek::analyseHarmonics(w.probe.data(), 1, 50, false);
        // Polarity is aligned before the probe is compensated, and the difference is taken last.
        varnek::alignPolarity(current, probe);
        varnek::compensateProbe(current, probe, true);
        benchmark::DoNotOptimize(varnek::phasorDifference(current, probe));
    }
}
BENCHMARK(BM_ReceiptChain);

void BM_DecodeMeasurements(benchmark::State& state)
{
    // Encoded once outside the loop, so only decoding is timed.
    const QByteArray blob = varnek::encodeMeasurements(reading());
    for (auto _ : state)
        benchmark::DoNotOptimize(varnek::decodeMeasurements(blob));
}
BENCHMARK(BM_DecodeMeasurements);

}  // namespace
