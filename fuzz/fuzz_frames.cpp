// libFuzzer target for the receive path: the input bytes arrive once as a datagram (FeedBlock) and
// once as a serial stream (Feed, byte by byte). Every frame cut out of them goes to the router,
// whose channels are read by compiled formulas of every input mode. The checks below hold for any
// input: a frame looks like a frame, a datagram yields what the start of the same stream yields,
// and a stored number survives writing and reading back.

#include "UCalculate.h"
#include "uFrame.h"
#include "uNKElementData.h"
#include "uNumberText.h"
#include "uPorts.h"
#include "uTerminal.h"

#include <QCoreApplication>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class FuzzHost : public TSheetHost {
public:
    void ForEachInstrument(const std::function<void(TNKElementData *)> &fn) override
    {
        for (TNKElementData *e : Instruments)
            fn(e);
    }
    int SheetCount() const override { return 1; }
    int ShownSheet() const override { return 1; }
    void ShowSheet(int) override {}

    std::vector<TNKElementData *> Instruments;
};

// Keeps nothing per call, so a long run cannot grow.
class FuzzView : public TRouterView {
public:
    bool ConsoleActive() override { return true; }
    void ConsoleText(const QString &text) override
    {
        if (text.size() > MaxFrameLength)
            std::abort();
    }
};

// A UDP-like port admitting only channels 60..70 above the broadcast range.
class FuzzPort : public TNKPort {
public:
    FuzzPort()
    {
        FilterActive = true;
        FilterMin = 60;
        FilterMax = 70;
    }
    void Disconnect() override {}
    void Start() override {}
    void WriteFrame(const QByteArray &) override {}
};

struct Fixture {
    Fixture()
    {
        InitNumberFormat();
        Router.SetView(&View);
        TNKElementData::SetHost(&Host);
        struct Def {
            int mode;
            const char *source;
        } defs[] = {
            {1, "#5+1"},           {1, "count()+#7"}, {1, "floatavg(#5;3)"},
            {2, "#6"},             {4, "#8"},         {4, "#5*#8"},
            {1, "#65-#80"},        {2, "#999"},       {1, "seqmax(#7)+last(#5)"},
        };
        for (const Def &d : defs) {
            auto e = std::make_unique<TNKElementData>();
            e->Mode = d.mode;
            e->Source = QString::fromLatin1(d.source);
            e->InDisplayList = true;
            Host.Instruments.push_back(e.get());
            Instruments.push_back(std::move(e));
        }
        TDynaFunctionManager::CompileAll();
        for (const auto &e : Instruments)
            if (!e->FormulaOk)
                std::abort();   // the fixture itself must compile
    }

    TTerminal Router;
    FuzzView View;
    FuzzHost Host;
    FuzzPort Port;
    std::vector<std::unique_ptr<TNKElementData>> Instruments;
};

Fixture *gFixture = nullptr;

struct Seen {
    std::string Text;
    bool Notify;
};

void CheckFrame(const char *data, size_t size)
{
    if (size < 2 || size > size_t(MaxFrameLength) || data[0] != '#' || data[size - 1] != ';')
        std::abort();
    for (size_t i = 1; i + 1 < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '#' || c == ';')
            std::abort();
        if (c < 32 && c != 13 && c != 10)
            std::abort();
        if (c == 10 && data[i - 1] == 13)
            std::abort();
    }
}

// A number the router stored must come back unchanged from its own text, up to 15 digits.
void CheckStoredNumber(const std::string &frame)
{
    size_t digits = 0;
    for (size_t p = 2; p <= 4 && p < frame.size(); ++p)
        if (frame[p] == 'F' || frame[p] == 'S') {
            digits = p - 1;
            break;
        }
    if (digits == 0 || frame[digits + 1] != 'F')
        return;
    double parsed = 0;
    const std::string payload = frame.substr(digits + 2, frame.size() - digits - 3);
    if (!StrToFloatCheck(std::string_view(payload), parsed))
        return;
    // Fifteen digits of a number near the largest double round beyond it; such a text would
    // not read back, so only numbers below that edge are checked.
    const bool roundTrips = std::fabs(parsed) < 1.79769313486231e308;
    for (char mark : {',', '.'}) {
        const QString text = FloatToStrSep(parsed, mark);
        double back = 0;
        if (!StrToFloatCheck(text, back)) {
            if (roundTrips)
                std::abort();
            continue;
        }
        if (std::fabs(back - parsed) > 1e-14 * std::fabs(parsed))
            std::abort();
        (void)FormatDecimals(text, int(payload.size() % 20), payload.size() % 2 == 0);
    }
    (void)DecimalMagnitude(parsed);
    (void)RoundHalfUp(parsed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    gFixture = new Fixture();   // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fixture &f = *gFixture;
    const char *bytes = reinterpret_cast<const char *>(data);

    std::vector<Seen> fromBlock;
    TFrameAssembler block;
    block.FeedBlock(bytes, size, [&](const char *frame, size_t len, bool notify) {
        CheckFrame(frame, len);
        fromBlock.push_back({std::string(frame, len), notify});
        f.Router.ProcessCommand(std::string_view(frame, len), &f.Port, notify);
    });

    std::vector<Seen> fromStream;
    TFrameAssembler stream;
    for (size_t i = 0; i < size; ++i) {
        stream.Feed(bytes[i], [&](const char *frame, size_t len, bool notify) {
            CheckFrame(frame, len);
            fromStream.push_back({std::string(frame, len), notify});
            f.Router.ProcessCommand(std::string_view(frame, len), nullptr, notify);
        });
    }

    // A datagram is read like a fresh stream until the datagram ends or a frame overflows.
    if (fromBlock.size() > fromStream.size())
        std::abort();
    for (size_t i = 0; i < fromBlock.size(); ++i)
        if (fromBlock[i].Text != fromStream[i].Text || fromBlock[i].Notify != fromStream[i].Notify)
            std::abort();

    for (const Seen &s : fromStream)
        CheckStoredNumber(s.Text);

    TNKElementData::UpdateAllDisplays();
    return 0;
}
