// Formula evaluation: ns per evaluation through the engine's Calculate, side by side with the same
// expressions in muparser and as native C++ lambdas.

#include "bench_support.h"

#include "UCalculate.h"
#include "uTerminal.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <cmath>

namespace {

// Each case holds the same expression twice: once in the engine's syntax (#n with ';' between
// arguments) and once in muparser's (cn with ',').
struct Case {
    const char *Name;
    const char *Norvak;
    const char *MuParser;
};

const Case Cases[] = {
    {"plus1", "#5+1", "c5+1"},
    {"hypot", "sqrt(#3*#3+#4*#4)", "sqrt(c3*c3+c4*c4)"},
    {"if", "if(#7>10;1;0)", "c7>10?1:0"},
    {"mixed", "#1*2+#2/3-#3", "c1*2+c2/3-c3"},
    {"max3", "max(#1;#2;#3)", "max(c1,c2,c3)"},
};

// Index 0 is never read, because channels and muparser variables both start at 1. These inputs
// give plus1 13.3, hypot 5, if 1, mixed 3 and max3 5.
const double Inputs[8] = {0, 3, 5, 3, 4, 12.3, 0, 12};

struct NorvakFixture {
    NorvakFixture()
    {
        TNKElementData::SetHost(&Host);
        for (const Case &c : Cases)
            Elements.push_back(Host.Add(1, QString::fromLatin1(c.Norvak)));
        TDynaFunctionManager::CompileAll();
        for (int ch = 1; ch < 8; ++ch)
            Router.Channel(ch).Value = Inputs[ch];
    }
    TTerminal Router;
    BenchHost Host;
    std::vector<TNKElementData *> Elements;
};

// The fixture is built lazily on the first BM_Norvak run, and all five cases share it.
NorvakFixture &Norvak()
{
    static NorvakFixture f;
    return f;
}

void BM_Norvak(benchmark::State &state)
{
    TNKElementData *e = Norvak().Elements[size_t(state.range(0))];
    // The run is marked as errored, so the reporter drops it and its norvak/muparser row is not
    // printed.
    if (!e->FormulaOk)
        state.SkipWithError("formula did not compile");
    for (auto _ : state) {
        TDynaFunctionManager::Calculate(e);
        benchmark::DoNotOptimize(e->Value);
    }
}

void BM_MuParser(benchmark::State &state)
{
    double c[8];
    std::copy(std::begin(Inputs), std::end(Inputs), c);
    mu::Parser p;
    for (int i = 1; i < 8; ++i)
        p.DefineVar("c" + std::to_string(i), &c[i]);
    p.SetExpr(Cases[state.range(0)].MuParser);
    p.Eval();   // the first evaluation builds the byte code
    for (auto _ : state) {
        benchmark::DoNotOptimize(c);
        double v = p.Eval();
        benchmark::DoNotOptimize(v);
    }
}

template <class F> void BM_Native(benchmark::State &state, F f)
{
    double c[8];
    std::copy(std::begin(Inputs), std::end(Inputs), c);
    for (auto _ : state) {
        // ClobberMemory makes the compiler treat c as possibly changed, so f(c) is computed again
        // in each iteration instead of once outside the loop.
        benchmark::DoNotOptimize(c);
        benchmark::ClobberMemory();
        double v = f(c);
        benchmark::DoNotOptimize(v);
    }
}

const bool registered = [] {
    for (int i = 0; i < int(std::size(Cases)); ++i) {
        const std::string n = Cases[i].Name;
        // Arg(i) adds "/i" to the run name, which is why the comparisons below spell out the
        // index.
        benchmark::RegisterBenchmark(("formula/norvak/" + n).c_str(), BM_Norvak)->Arg(i);
        benchmark::RegisterBenchmark(("formula/muparser/" + n).c_str(), BM_MuParser)->Arg(i);
        // Each engine case may take at most 1.5 times as long as muparser. All five rows share one
        // note, so main prints their geometric mean.
        AddComparison({"formula/norvak/" + n + "/" + std::to_string(i),
                       "formula/muparser/" + n + "/" + std::to_string(i), 1.5, "norvak/muparser"});
        // Native benchmarks are registered without Arg, so their names carry no suffix. MaxRatio 0
        // and the empty note make this row for scale only.
        AddComparison({"formula/native/" + n, "formula/muparser/" + n + "/" + std::to_string(i),
                       0, ""});
    }
    auto native = [](const char *n, auto f) {
        benchmark::RegisterBenchmark((std::string("formula/native/") + n).c_str(),
                                     [f](benchmark::State &s) { BM_Native(s, f); });
    };
    native("plus1", [](const double *c) { return c[5] + 1; });
    native("hypot", [](const double *c) { return std::sqrt(c[3] * c[3] + c[4] * c[4]); });
    native("if", [](const double *c) { return c[7] > 10 ? 1.0 : 0.0; });
    native("mixed", [](const double *c) { return c[1] * 2 + c[2] / 3 - c[3]; });
    native("max3", [](const double *c) { return std::max({c[1], c[2], c[3]}); });
    // The bool exists only so that registration runs during static initialization, before main
    // calls RunSpecifiedBenchmarks.
    return true;
}();

} // namespace
