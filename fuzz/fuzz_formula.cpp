// libFuzzer target for the formula engine: the input bytes are an instrument source. Each run
// compiles it for an instrument in every mode (numeric formula, text input, output, formula with
// text), both as typed (cut to 255 characters, as the property editor and the project loader do)
// and uncut, and evaluates it with awkward channel values through Calculate, RecalcLocked and
// frames through ProcessCommand. Sanitizers catch what goes wrong; the few checks below hold for
// any source.

#include "UCalculate.h"
#include "uMemFunctions.h"
#include "uNKElementData.h"
#include "uTerminal.h"
#include "udynamicfunctions.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Three sheets so that sheet() has somewhere to go.
class FuzzHost : public TSheetHost {
public:
    void ForEachInstrument(const std::function<void(TNKElementData *)> &fn) override
    {
        for (TNKElementData *e : Instruments)
            fn(e);
    }
    int SheetCount() const override { return 3; }
    int ShownSheet() const override { return Shown; }
    void ShowSheet(int n) override
    {
        if (n < 1 || n > 3)
            std::abort(); // the engine promised a valid sheet number
        Shown = n;
    }

    std::vector<TNKElementData *> Instruments;
    int Shown = 1;
};

// A lookup table, so that sources calling "lut(...)" reach the lookup-function path.
class FuzzLookupTable : public TNKElementData {
public:
    FuzzLookupTable()
    {
        TypeCode = TypeCodeLookupTable;
        Denom = QStringLiteral("Lut");
        Definition.LookUp = [](double x) { return x * 2 - 1; };
    }
    bool PrepareLUT() override { return true; }
    TDynaFunctionDefins *LookupDefinition() override { return &Definition; }
    TDynaFunctionDefins Definition;
};

struct Engine {
    Engine()
    {
        // The trace is off, as in normal use; a run with QT_LOGGING_RULES set covers the traced
        // path.
        for (int mode = 1; mode <= 4; ++mode) {
            auto e = std::make_unique<TNKElementData>();
            e->Mode = mode;
            e->TypeName = QStringLiteral("Fuzz");
            Host.Instruments.push_back(e.get());
            Elements.push_back(std::move(e));
        }
        Host.Instruments.push_back(&Table);
        TNKElementData::SetHost(&Host);
    }

    TTerminal Router;
    FuzzHost Host;
    FuzzLookupTable Table;
    std::vector<std::unique_ptr<TNKElementData>> Elements;
};

Engine &TheEngine()
{
    static int argc = 1;
    static char name[] = "fuzz_formula";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // Never destroyed: the process ends with the fuzzer, and tearing the engine down at exit would
    // race the engine's own function-local lists in the order of static destruction.
    static Engine *engine = new Engine;
    return *engine;
}

constexpr double kValues[][2] = {
    {0, 0},
    {1.5, -2},
    {std::numeric_limits<double>::quiet_NaN(), 3},
    {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()},
    {1.7976931348623157e308, -1.7976931348623157e308},
    {4.9406564584124654e-324, -0.0},
    {2147483648.0, -9.3e18},
};

const char *const kFrameNumbers[] = {"1", "-2,5", "0.001", "1e308", "-1E-300", "99999999999"};

void SetAllChannels(TTerminal &router, double a, double b)
{
    std::lock_guard<std::mutex> guard(router.GetLock());
    for (int c = 0; c < 1000; ++c)
        router.Channel(c).Value = (c % 2) ? a : b;
}

void Evaluate(Engine &env)
{
    for (const auto &v : kValues) {
        SetAllChannels(env.Router, v[0], v[1]);
        for (const auto &e : env.Elements) {
            env.Router.RecalcLocked(e.get());
            {
                std::lock_guard<std::mutex> guard(env.Router.GetLock());
                TDynaFunctionManager::Calculate(e.get());
                TDynaFunctionManager::DeliverText(e.get());
            }
        }
    }
    // Frames on the channels the sources read or write (at most a few of them).
    for (const auto &e : env.Elements) {
        std::vector<int> channels(e->Channels.Items.begin(),
                                  e->Channels.Items.begin() + std::min(e->Channels.Count, 4));
        if (e->OutputChannel)
            channels.push_back(e->OutputChannel);
        for (int c : channels) {
            for (const char *number : kFrameNumbers) {
                const std::string frame = "#" + std::to_string(c) + "F" + number + ";";
                env.Router.ProcessCommand(frame, nullptr, true);
            }
            const std::string text = "#" + std::to_string(c) + "Sfuzz text;";
            env.Router.ProcessCommand(text, nullptr, true);
            env.Router.ProcessCommand("#" + std::to_string(c) + "F7;", nullptr, false);
        }
    }
}

// What holds for every source, whatever it is.
void CheckInvariants(const Engine &env)
{
    for (const auto &e : env.Elements) {
        if (e->SourceEmpty && e->FormulaOk)
            std::abort();
        if (e->OutputChannel < 0 || e->OutputChannel > 999)
            std::abort();
        if (e->Mode == 3 && e->Channels.Count != 0)
            std::abort();
        if (e->Mode == 2 && e->FormulaOk && (e->Channels.Count != 1 || e->Tokens.size() != 1))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Engine &env = TheEngine();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    for (const QString &source : {text.left(255), text}) {
        // Nothing of the previous run may shape this one.
        env.Router.ResetValues();
        for (const auto &e : env.Elements) {
            e->Source = source;
            e->Value = 0;
            e->Text.clear();
            e->Changed = false;
        }
        env.Host.Shown = 1;

        TDynaFunctionManager::CompileAll();
        CheckInvariants(env);
        Evaluate(env);
        // sheet() posts its switch to the event loop: run it now so nothing piles up.
        QCoreApplication::processEvents();
        TNKElementData::UpdateAllDisplays();
        if (text.size() <= 255)
            break; // the cut and the uncut text are the same
    }
    return 0;
}
