// Checksum and frame reading speed. At 9600 baud the line brings about 960 bytes a second, so
// both only need to stay far ahead of that; these numbers show how far.

#include "transceiver/Crc.h"
#include "transceiver/Frames.h"
#include "transceiver/MemoryStream.h"
#include "transceiver/UsbFtdi.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace varnek {
namespace {

Bytes sampleBytes(int count) {
    Bytes bytes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 97 + 13);
    return bytes;
}

void BM_ComputeCrc(benchmark::State& state) {
    const Bytes data = sampleBytes(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ComputeCrc(CrcInitial, data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
// A checked command's letter, a surge record, a surge block, a full frame buffer.
BENCHMARK(BM_ComputeCrc)->Arg(1)->Arg(14)->Arg(129)->Arg(512);

// A resistive leakage record as the transceiver sends it: the letter and 222 bytes of record data,
// about a third of them below 0x20 and therefore escaped. `chunk` is the size of each read the
// adapter delivers (0: the whole frame at once).
void BM_ReadEscapedFrame(benchmark::State& state) {
    const int chunk = static_cast<int>(state.range(0));
    Bytes payload{'K'};
    const Bytes data = sampleBytes(222);
    payload.insert(payload.end(), data.begin(), data.end());
    const Bytes wire = replyFrame(payload, false);

    auto owned = std::make_unique<MemoryStream>();
    MemoryStream* stream = owned.get();
    USB_ftdi link(std::move(owned));
    link.Open();
    std::array<std::uint8_t, LinkBufferSize> out{};
    for (auto _ : state) {
        if (chunk == 0) {
            stream->queueNow(wire);
        } else {
            for (std::size_t at = 0; at < wire.size(); at += static_cast<std::size_t>(chunk))
                stream->addChunk(Bytes(wire.begin() + static_cast<std::ptrdiff_t>(at),
                                       wire.begin() + static_cast<std::ptrdiff_t>(
                                                          std::min(wire.size(), at + chunk))));
        }
        if (link.ReadEscapedFrame(out).result != LinkResult::LinkOk) state.SkipWithError("no frame");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(wire.size()));
}
BENCHMARK(BM_ReadEscapedFrame)->Arg(0)->Arg(62)->Arg(1);

}  // namespace
}  // namespace varnek
