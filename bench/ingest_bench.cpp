// Frame ingest: a 64 MiB stream of frames cut by the frame assembler and processed by the router
// with one reader formula per channel, side by side with a memchr scan of the same bytes for ';'.

#include "bench_support.h"

#include "UCalculate.h"
#include "uFrame.h"
#include "uTerminal.h"

#include <benchmark/benchmark.h>

#include <charconv>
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

// The minimum any frame parser does: cut at ';' and convert the number with from_chars.
void BM_IngestCutFromChars(benchmark::State &state)
{
    IngestFixture &f = Ingest();
    double sum = 0;
    int64_t count = 0;
    for (auto _ : state) {
        sum = 0;
        count = 0;
        const char *p = f.Stream.data();
        const char *end = p + f.Stream.size();
        while (p < end) {
            const char *semi = static_cast<const char *>(std::memchr(p, ';', size_t(end - p)));
            if (!semi)
                break;
            const char *type = static_cast<const char *>(std::memchr(p, 'F', size_t(semi - p)));
            char buf[32];
            size_t n = 0;
            for (const char *q = type + 1; q < semi && n < sizeof buf; ++q)
                buf[n++] = *q == ',' ? '.' : *q;
            double v = 0;
            std::from_chars(buf, buf + n, v);
            sum += v;
            ++count;
            p = semi + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    if (count != f.Frames)
        state.SkipWithError("cut miscounted");
    state.counters["items_per_iter"] = double(f.Frames);
    state.counters["frames/s"] =
        benchmark::Counter(double(f.Frames), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_IngestRouter)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_IngestCutFromChars)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_IngestMemchr)->Unit(benchmark::kMillisecond)->MinTime(1);

// Target: 10 million frames per second through the whole path, where cutting and converting
// alone run at about 40 million here: the whole path may take at most 4 times as long per frame.
// The scan for ';' is shown for scale.
const bool registered = [] {
    AddComparison({"BM_IngestRouter/min_time:2.000", "BM_IngestCutFromChars/min_time:1.000", 4.0,
                   "ingest"});
    AddComparison({"BM_IngestRouter/min_time:2.000", "BM_IngestMemchr/min_time:1.000", 0, ""});
    return true;
}();

} // namespace
