#pragma once
// Shared scaffolding for the formula engine tests: a sheet host with plain instruments, a router,
// and helpers that compile and evaluate formulas the way the running application does
// (CompileAll, then Calculate or a frame through ProcessCommand).

#include "UCalculate.h"
#include "UInterpreter.h"
#include "ULexer.h"
#include "UParser.h"
#include "uMemFunctions.h"
#include "uNKElementData.h"
#include "uTerminal.h"
#include "udynamicfunctions.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace formulatest {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double Inf = std::numeric_limits<double>::infinity();

// Sheets as lists of instruments; remembers which sheets a formula asked to show.
class TestSheetHost : public TSheetHost {
public:
    void ForEachInstrument(const std::function<void(TNKElementData *)> &fn) override
    {
        for (auto &sheet : Sheets)
            for (TNKElementData *e : sheet)
                fn(e);
    }
    int SheetCount() const override { return int(Sheets.size()); }
    int ShownSheet() const override { return Shown; }
    void ShowSheet(int n) override
    {
        ShowRequests.push_back(n);
        Shown = n;
    }

    std::vector<std::vector<TNKElementData *>> Sheets{{}};
    int Shown = 1;
    std::vector<int> ShowRequests;
};

// An instrument that counts what reaches it, to tell "recalculated" from "left alone".
class CountingInstrument : public TNKElementData {
public:
    void ReceiveValue(double value) override
    {
        ++ValuesReceived;
        TNKElementData::ReceiveValue(value);
    }
    void ReceiveText(const QString &text) override
    {
        ++TextsReceived;
        TNKElementData::ReceiveText(text);
    }
    int ValuesReceived = 0;
    int TextsReceived = 0;
};

// A lookup table as the engine sees it: a name, a usable flag and a table function.
class TestLookupTable : public TNKElementData {
public:
    TestLookupTable(const QString &name, std::function<double(double)> table, bool usable = true)
        : Usable(usable)
    {
        TypeCode = TypeCodeLookupTable;
        TypeName = QStringLiteral("TestLUT");
        Denom = name;
        Definition.LookUp = std::move(table);
    }
    bool PrepareLUT() override
    {
        ++Prepared;
        return Usable;
    }
    TDynaFunctionDefins *LookupDefinition() override { return &Definition; }

    bool Usable;
    int Prepared = 0;
    TDynaFunctionDefins Definition;
};

// Postfix code as text: "#5 1 +", functions with their argument count as "max[3]".
inline QString CodeText(const TCodeList &code)
{
    QStringList parts;
    for (const TCodeItem &item : code) {
        const TToken *t = item.Token;
        switch (t ? t->Kind : 0) {
        case tkInteger:
            parts << QString::number(static_cast<const TIntToken *>(t)->Value);
            break;
        case tkReal:
            parts << QString::number(static_cast<const TRealToken *>(t)->Value);
            break;
        case tkChannel:
            parts << QStringLiteral("#%1").arg(static_cast<const TChannelToken *>(t)->Channel);
            break;
        case tkOperator:
            parts << OperatorTable[static_cast<const TOperatorToken *>(t)->Index].Name;
            break;
        case tkFunction: {
            auto *f = static_cast<const TFunctionToken *>(t);
            parts << QStringLiteral("%1[%2]").arg(f->Definition->Name).arg(f->ArgCount);
            break;
        }
        default:
            parts << QStringLiteral("?");
            break;
        }
    }
    return parts.join(u' ');
}

// Tokens as text: "#5 + 1 r2.5 'a'b' fn:sin ( 1 )" (reals marked with r, functions with fn:).
inline QString TokenText(const TTokenList &tokens)
{
    QStringList parts;
    for (const auto &t : tokens) {
        switch (t->Kind) {
        case tkInteger:
            parts << QString::number(static_cast<TIntToken *>(t.get())->Value);
            break;
        case tkReal:
            parts << QStringLiteral("r") +
                         QString::number(static_cast<TRealToken *>(t.get())->Value);
            break;
        case tkString:
            parts << u'\'' + static_cast<TStringToken *>(t.get())->Value + u'\'';
            break;
        case tkOperator:
            parts << OperatorTable[static_cast<TOperatorToken *>(t.get())->Index].Name;
            break;
        case tkFunction:
            parts << QStringLiteral("fn:") +
                         static_cast<TFunctionToken *>(t.get())->Definition->Name;
            break;
        case tkChannel:
            parts << QStringLiteral("#%1").arg(static_cast<TChannelToken *>(t.get())->Channel);
            break;
        default:
            parts << QStringLiteral("?");
            break;
        }
    }
    return parts.join(u' ');
}

inline QString ChannelText(const TIntList &channels)
{
    QStringList parts;
    for (int i = 0; i < channels.Count; ++i)
        parts << QString::number(channels.Items[size_t(i)]);
    return parts.join(u',');
}

// Equal numbers: NaN matches NaN, infinities match exactly, finite values within tolerance (0 means
// a few units in the last place).
inline void ExpectNumber(double actual, double expected, double tolerance = 0)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << "got " << actual << ", expected NaN";
    else if (std::isinf(expected))
        EXPECT_EQ(actual, expected);
    else if (tolerance > 0)
        EXPECT_NEAR(actual, expected, tolerance);
    else
        EXPECT_DOUBLE_EQ(actual, expected);
}

// Switches the engine's diagnostic trace on for one scope and keeps its lines instead of printing
// them; the traced evaluation is a separate code path that must give the same results.
class ScopedTrace {
public:
    ScopedTrace()
    {
        Captured().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("norvak.*.debug=true"));
        Previous = qInstallMessageHandler(&ScopedTrace::Handler);
    }
    ~ScopedTrace()
    {
        qInstallMessageHandler(Previous);
        QLoggingCategory::setFilterRules(QStringLiteral("norvak.*.debug=false"));
    }
    static bool Contains(const QString &text)
    {
        for (const QString &line : Captured())
            if (line.contains(text))
                return true;
        return false;
    }

private:
    static QStringList &Captured()
    {
        static QStringList lines;
        return lines;
    }
    static void Handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        Captured() << message;
    }
    QtMessageHandler Previous = nullptr;
};

// The interpreter runs the postfix code item by item, or the fused program built from it, or
// (with the trace on) item by item with trace lines. All three must give the same numbers.
enum class TEvalPath { Plain = 0, Fused = 1, Traced = 2 };

inline const char *PathName(TEvalPath p)
{
    return p == TEvalPath::Plain ? "plain" : p == TEvalPath::Fused ? "fused" : "traced";
}

// One router, one sheet host, plain instruments. Instruments are owned here and listed on the
// host's sheets in the order they were added.
class FormulaFixture : public ::testing::Test {
protected:
    void SetUp() override { TNKElementData::SetHost(&Host); }
    void TearDown() override
    {
        Router.Disconnect();
        TNKElementData::SetHost(nullptr);
    }

    template <class T = TNKElementData, class... Args>
    T &Add(int mode, const QString &source, int sheet = 1, Args &&...args)
    {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T &e = *owned;
        e.Mode = mode;
        e.Source = source;
        e.TypeName = QStringLiteral("Test");
        while (int(Host.Sheets.size()) < sheet)
            Host.Sheets.emplace_back();
        Host.Sheets[size_t(sheet - 1)].push_back(&e);
        Owned.push_back(std::move(owned));
        return e;
    }

    template <class T> T &AddTable(T *table, int sheet = 1)
    {
        while (int(Host.Sheets.size()) < sheet)
            Host.Sheets.emplace_back();
        Host.Sheets[size_t(sheet - 1)].push_back(table);
        Owned.emplace_back(table);
        return *table;
    }

    static void CompileAll() { TDynaFunctionManager::CompileAll(); }

    void SetChannel(int channel, double value) { Router.Channel(channel).Value = value; }

    // A frame from a device (no port, so no channel filter).
    bool Receive(std::string_view frame, bool notify = true)
    {
        return Router.ProcessCommand(frame, nullptr, notify);
    }

    // Value of a one-off formula: a fresh numeric display, compiled with everything else.
    double Evaluate(const QString &formula)
    {
        TNKElementData &e = Add(1, formula);
        CompileAll();
        EXPECT_TRUE(e.FormulaOk) << formula.toStdString() << ": " << e.FormulaMessage.toStdString();
        TDynaFunctionManager::Calculate(&e);
        return e.Value;
    }

    // Evaluates a compiled instrument along one path and hands it the result, as Calculate does.
    static double EvaluateOn(TNKElementData &e, TEvalPath path)
    {
        switch (path) {
        case TEvalPath::Plain: {
            if (!e.FormulaOk || (e.Mode != 1 && e.Mode != 4))
                return e.Value;
            TInterpreter &in = Interpreter();
            in.Code = &e.Code;
            in.Program = nullptr;
            in.PreviousValue = e.Value;
            in.Interpret();
            e.ReceiveValue(in.Result);
            break;
        }
        case TEvalPath::Fused:
            TDynaFunctionManager::Calculate(&e);
            break;
        case TEvalPath::Traced: {
            ScopedTrace trace;
            TDynaFunctionManager::Calculate(&e);
            break;
        }
        }
        return e.Value;
    }

    // Successive values of one formula, evaluated once per step after setup(step) ran.
    std::vector<double> Sequence(TNKElementData &e, int steps,
                                 const std::function<void(int)> &setup = {})
    {
        std::vector<double> values;
        for (int i = 0; i < steps; ++i) {
            if (setup)
                setup(i);
            TDynaFunctionManager::Calculate(&e);
            values.push_back(e.Value);
        }
        return values;
    }

    static std::vector<TNKElementData *> Readers(TTerminal &router, int channel)
    {
        const TPtrList &l = router.Channel(channel).Readers;
        return {l.Items.begin(), l.Items.begin() + l.Count};
    }
    static std::vector<TNKElementData *> Writers(TTerminal &router, int channel)
    {
        const TPtrList &l = router.Channel(channel).Writers;
        return {l.Items.begin(), l.Items.begin() + l.Count};
    }
    // Channels (0..999) whose reader list holds e.
    std::vector<int> ReaderChannelsOf(const TNKElementData *e)
    {
        std::vector<int> result;
        for (int c = 0; c < 1000; ++c)
            if (Router.Channel(c).Readers.Contains(e))
                result.push_back(c);
        return result;
    }
    std::vector<int> WriterChannelsOf(const TNKElementData *e)
    {
        std::vector<int> result;
        for (int c = 0; c < 1000; ++c)
            if (Router.Channel(c).Writers.Contains(e))
                result.push_back(c);
        return result;
    }

    TTerminal Router;
    TestSheetHost Host;
    std::vector<std::unique_ptr<TNKElementData>> Owned;
};

} // namespace formulatest
