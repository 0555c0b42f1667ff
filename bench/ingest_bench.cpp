// Frame ingest: a 64 MiB stream of frames cut by the frame assembler and processed by the router
// with one reader formula per channel, side by side with a memchr scan of the same bytes for ';'.

#include "bench_support.h"

#include "UCalculate.h"
#include "uFrame.h"
#include "uTerminal.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr size_t StreamBytes = 64u << 20;

struct IngestFixture {
    IngestFixture()
    {
        TNKElementData::SetHost(&Host);
        for (int ch = 1; ch < 1000; ++ch)
            Host.Add(1, QStringLiteral("#%1*2").arg(ch));
        TDynaFunctionManager::CompileAll();
        Stream.reserve(StreamBytes + 32);
        unsigned seed = 12345;
        while (Stream.size() < StreamBytes) {
            seed = seed * 1103515245u + 12345u;
            const int ch = 1 + int((seed >> 8) % 999);
            const int whole = int((seed >> 4) % 10000);
            const int frac = int(seed % 100);
            Stream += '#';
            Stream += std::to_string(ch);
            Stream += 'F';
            Stream += std::to_string(whole);
            Stream += ',';
            Stream += std::to_string(frac);
            Stream += ';';
            ++Frames;
        }
    }
    TTerminal Router;
    BenchHost Host;
    std::string Stream;
    int64_t Frames = 0;
};

IngestFixture &Ingest()
{
    static IngestFixture f;
    return f;
}

void BM_IngestRouter(benchmark::State &state)
{
    IngestFixture &f = Ingest();
    TTerminal &router = f.Router;
    int64_t delivered = 0;
    for (auto _ : state) {
        TFrameAssembler assembler;
        delivered = 0;
        auto sink = [&](const char *frame, size_t len, bool notify) {
            delivered += router.ProcessCommand(std::string_view(frame, len), nullptr, notify);
        };
        for (char c : f.Stream)
            assembler.Feed(c, sink);
    }
    if (delivered != f.Frames)
        state.SkipWithError("not every frame was delivered");
    state.counters["items_per_iter"] = double(f.Frames);
    state.counters["frames/s"] =
        benchmark::Counter(double(f.Frames), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_IngestMemchr(benchmark::State &state)
{
    IngestFixture &f = Ingest();
    int64_t count = 0;
    for (auto _ : state) {
        count = 0;
        const char *p = f.Stream.data();
        const char *end = p + f.Stream.size();
        while ((p = static_cast<const char *>(std::memchr(p, ';', size_t(end - p)))) != nullptr) {
            ++count;
            ++p;
        }
        benchmark::DoNotOptimize(count);
    }
    if (count != f.Frames)
        state.SkipWithError("scan miscounted");
    state.counters["items_per_iter"] = double(f.Frames);
    state.counters["frames/s"] =
        benchmark::Counter(double(f.Frames), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_IngestRouter)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_IngestMemchr)->Unit(benchmark::kMillisecond)->MinTime(1);

// 10 million frames per second is 100 ns per frame: expressed against the scan of the same bytes
// the target is printed as the router's absolute rate next to the ratio.
const bool registered = [] {
    AddComparison({"BM_IngestRouter/min_time:2.000", "BM_IngestMemchr/min_time:1.000", 1e9,
                   ""});
    return true;
}();

} // namespace
