/*
 * Tests how CompileAll wires instruments to router channels by mode, and how frames fed through
 * the router recalculate the instruments wired to them. The Wiring tests place instruments on the
 * fixture's sheet host with Add and call CompileAll. They then inspect reader and writer lists,
 * OutputChannel, TextBlocked, Channels and the display list. The Recalculation tests feed frames
 * through Receive and count what reaches each CountingInstrument. A disconnected CompileAll
 * rebuilds all of this from the current sources; while the router is connected it is expected to
 * leave everything as it was.
 */
#include "formula_fixture.h"

using namespace formulatest;

namespace {

// Adds nothing to FormulaFixture; it only groups the compile-time tests.
class Wiring : public FormulaFixture {};

// What one compilation makes of a source, by mode.
TEST_F(Wiring, CompileAllWiresEachModeToItsChannels)
{
    // One row per source and mode, holding what a single CompileAll must leave on the instrument
    // and in the router's lists.
    struct Case {
        const char *name;
        int mode;
        QString source;
        bool formulaOk;
        bool sourceEmpty;
        // Each channel is listed once here even when read twice: "#5*#5" expects {5}, while
        // Channels keeps "5,5".
        std::vector<int> readerOf; // channels whose reader list holds the instrument
        // Only mode 3 rows expect a writer entry, and it is on the same channel that outputChannel
        // names.
        std::vector<int> writerOf;
        int outputChannel;
        bool textBlocked;
        // A failed source can still leave the channels read before the error, as "#5+#1000" keeps
        // "5"; mode 3 rows never fill this list.
        QString channels; // the instrument's channel list after compiling
    };
    // Blank or empty sources set SourceEmpty and fail. Modes 2 and 3 accept only one "#n" with
    // optional blanks. Mode 4 accepts any parsable formula and sets TextBlocked unless the formula
    // is one bare channel or fails.
    const Case cases[] = {
        {"formula", 1, "#5+#6", true, false, {5, 6}, {}, 0, false, "5,6"},
        {"formula reading one channel twice", 1, "#5*#5", true, false, {5}, {}, 0, false, "5,5"},
        {"formula reading no channel", 1, "pi()*2", true, false, {}, {}, 0, false, ""},
        {"empty formula", 1, "  ", false, true, {}, {}, 0, false, ""},
        {"formula that does not lex", 1, "#5+#1000", false, false, {}, {}, 0, false, "5"},
        {"formula that does not parse", 1, "#5+", false, false, {}, {}, 0, false, "5"},

        {"text input", 2, "#5", true, false, {5}, {}, 0, false, "5"},
        {"text input with a formula", 2, "#5+1", false, false, {}, {}, 0, false, "5"},
        {"text input with two channels", 2, "#5+#6", false, false, {}, {}, 0, false, "5,6"},
        {"text input without hash", 2, "5", false, false, {}, {}, 0, false, ""},
        {"text input with blanks", 2, "  #7 ", true, false, {7}, {}, 0, false, "7"},
        {"empty text input", 2, "", false, true, {}, {}, 0, false, ""},

        {"output", 3, "#5", true, false, {}, {5}, 5, false, ""},
        {"output with blanks", 3, " #42\t", true, false, {}, {42}, 42, false, ""},
        {"output without hash", 3, "5", false, false, {}, {}, 0, false, ""},
        {"output with a formula", 3, "#5+1", false, false, {}, {}, 0, false, ""},
        {"output to nothing", 3, "", false, true, {}, {}, 0, false, ""},

        {"formula with text, single channel", 4, "#5", true, false, {5}, {}, 0, false, "5"},
        {"formula with text, formula", 4, "#5+1", true, false, {5}, {}, 0, true, "5"},
        {"formula with text, no channel", 4, "pi()", true, false, {}, {}, 0, true, ""},
        {"formula with text, function of one channel",
         4,
         "abs(#5)",
         true,
         false,
         {5},
         {},
         0,
         true,
         "5"},
        {"formula with text that does not parse", 4, "#5+", false, false, {}, {}, 0, false, "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One empty sheet and no owned instruments make each row compile alone; otherwise earlier
        // rows would still sit in the reader and writer lists.
        Host.Sheets.assign(1, {});
        Owned.clear();
        TNKElementData &e = Add(c.mode, c.source);
        e.OutputChannel = 99; // stale values from an earlier compilation
        // Only a compiled formula-with-text decides TextBlocked; otherwise it stays as it was.
        e.TextBlocked = (c.mode == 4 && c.formulaOk) ? !c.textBlocked : c.textBlocked;
        // TextBlocked was preset to the opposite of the expected value wherever compiling must
        // decide it, so a pass proves the write; "abs(#5)" starts false and must end true.
        CompileAll();
        EXPECT_EQ(e.FormulaOk, c.formulaOk) << e.FormulaMessage.toStdString();
        EXPECT_EQ(e.SourceEmpty, c.sourceEmpty);
        EXPECT_EQ(ReaderChannelsOf(&e), c.readerOf);
        EXPECT_EQ(WriterChannelsOf(&e), c.writerOf);
        EXPECT_EQ(e.OutputChannel, c.outputChannel);
        EXPECT_EQ(e.TextBlocked, c.textBlocked);
        EXPECT_EQ(ChannelText(e.Channels), c.channels);
        // Code is checked only for the modes that evaluate a formula; EvaluateOn also evaluates
        // only modes 1 and 4.
        if (c.formulaOk && (c.mode == 1 || c.mode == 4))
            EXPECT_FALSE(e.Code.empty());
    }
}

// A mode 0 instrument is not touched by CompileAll: the preset FormulaOk and OutputChannel
// survive, no tokens are made, and channel 5 gets no reader although the source names it.
TEST_F(Wiring, ModeZeroIsLeftAlone)
{
    TNKElementData &e = Add(0, "#5");
    e.FormulaOk = true;
    e.OutputChannel = 3;
    CompileAll();
    EXPECT_TRUE(e.FormulaOk);
    EXPECT_EQ(e.OutputChannel, 3);
    EXPECT_TRUE(e.Tokens.empty());
    EXPECT_TRUE(ReaderChannelsOf(&e).empty());
}

// Readers keep the instrument order; a recompilation rebuilds the lists from scratch.
TEST_F(Wiring, RecompilingReplacesTheWiring)
{
    TNKElementData &a = Add(1, "#5");
    TNKElementData &b = Add(1, "#6+#5", 2);
    TNKElementData &out = Add(3, "#5");
    CompileAll();
    // b reads #6 and #5 but appears once on channel 5, after a, in the host's instrument order.
    EXPECT_EQ(Readers(Router, 5), (std::vector<TNKElementData *>{&a, &b}));
    EXPECT_EQ(Writers(Router, 5), (std::vector<TNKElementData *>{&out}));

    // The instruments stay in place and only their sources change, so the test can show that old
    // entries are removed: a leaves channel 5 and out stops writing it.
    a.Source = QStringLiteral("#7");
    out.Source = QStringLiteral("#8");
    CompileAll();
    EXPECT_EQ(Readers(Router, 5), (std::vector<TNKElementData *>{&b}));
    EXPECT_EQ(Readers(Router, 7), (std::vector<TNKElementData *>{&a}));
    EXPECT_TRUE(Writers(Router, 5).empty());
    EXPECT_EQ(out.OutputChannel, 8);

    // A source that no longer parses drops the instrument from channel 7 instead of keeping its
    // earlier wiring.
    a.Source = QStringLiteral("#7+");
    CompileAll();
    EXPECT_TRUE(Readers(Router, 7).empty()) << "a formula that broke leaves every list";
}

// Compilation ends with the display list: every instrument that asks for it, in sheet order.
TEST_F(Wiring, CompileAllRebuildsTheDisplayList)
{
    // The creation order is second (sheet 2), hidden, first (both sheet 1), so sheet order differs
    // from creation order.
    TNKElementData &second = Add(1, "#5", 2);
    TNKElementData &hidden = Add(1, "#5");
    TNKElementData &first = Add(0, "");
    second.InDisplayList = true;
    first.InDisplayList = true;
    CompileAll();
    // The list follows sheet order, not creation order, and it holds the mode 0 instrument, so
    // mode does not decide membership.
    EXPECT_EQ(TNKElementData::DisplayList(), (std::vector<TNKElementData *>{&first, &second}));

    second.InDisplayList = false;
    hidden.InDisplayList = true;
    CompileAll();
    // The second compile builds the list again: second drops out, and hidden comes in ahead of
    // first because it sits earlier on sheet 1.
    EXPECT_EQ(TNKElementData::DisplayList(), (std::vector<TNKElementData *>{&hidden, &first}));
}

// An instrument that evaluates itself (a chart) compiles but is never a reader.
TEST_F(Wiring, InstrumentsThatDoNotRegisterAsReaders)
{
    // All three modes still compile with RegistersReaders off, but none of them joins channel 5's
    // reader list.
    TNKElementData &numeric = Add(1, "#5*2");
    TNKElementData &text = Add(2, "#5");
    TNKElementData &both = Add(4, "#5");
    for (TNKElementData *e : {&numeric, &text, &both})
        e->RegistersReaders = false;
    CompileAll();
    for (TNKElementData *e : {&numeric, &text, &both})
        EXPECT_TRUE(e->FormulaOk);
    EXPECT_TRUE(Readers(Router, 5).empty());

    // With no reader, ProcessCommand returns false and Value stays 0. RecalcLocked then evaluates
    // "#5*2" with the stored 4 and gets 8, which shows that the frame still stored the number.
    EXPECT_FALSE(Receive("#5F4;")) << "no reader took the number";
    EXPECT_EQ(numeric.Value, 0);
    Router.RecalcLocked(&numeric);
    EXPECT_EQ(numeric.Value, 8) << "it evaluates its own formula";
}

// While connected, CompileAll keeps the old code, wiring and Channels, and keeps the bad output
// valid on channel 6. count() keeps its state and moves from 1 to 2. After Disconnect, the pending
// sources compile.
TEST_F(Wiring, CompileAllWhileConnectedChangesNothing)
{
    TNKElementData &e = Add(1, "count()+#5");
    TNKElementData &out = Add(3, "#6");
    CompileAll();
    Router.Connect();
    ASSERT_TRUE(Router.IsConnected());
    TDynaFunctionManager::Calculate(&e);
    // The first count() gives 1, so this also requires #5 to still be 0.
    ASSERT_EQ(e.Value, 1);

    e.Source = QStringLiteral("#7");
    out.Source = QStringLiteral("bad");
    CompileAll();
    EXPECT_EQ(Readers(Router, 5), (std::vector<TNKElementData *>{&e}));
    EXPECT_TRUE(Readers(Router, 7).empty());
    EXPECT_EQ(ChannelText(e.Channels), "5");
    EXPECT_TRUE(out.FormulaOk);
    EXPECT_EQ(out.OutputChannel, 6);
    TDynaFunctionManager::Calculate(&e);
    EXPECT_EQ(e.Value, 2) << "memory functions keep counting";

    Router.Disconnect();
    CompileAll();
    EXPECT_EQ(Readers(Router, 7), (std::vector<TNKElementData *>{&e}));
    EXPECT_FALSE(out.FormulaOk);
}

// Groups the tests of what frames and direct calls deliver to instruments after compiling.
class Recalculation : public FormulaFixture {};

// A number recalculates every reader of its channel, and nothing else.
TEST_F(Recalculation, ANumberRecalculatesTheReadersOfItsChannel)
{
    auto &sum = Add<CountingInstrument>(1, "#5+#6");
    auto &square = Add<CountingInstrument>(1, "#5*#5");
    auto &constant = Add<CountingInstrument>(1, "pi()*2");
    CompileAll();

    // A frame, then the expected sum and square values and how many numbers each of them has
    // received so far.
    struct Step {
        const char *frame;
        double sum;
        int sumCount;
        double square;
        int squareCount;
    };
    // Trace: "#5F2;" gives 2+0 and 4. "#6F3;" changes only sum, to 5. Channel 7 has no reader.
    // "1,5" and "0.5" both parse as decimals, giving 4.5, 2.25 and 2. Text frames and the
    // malformed "#5F;" and "#5Fx;" change no value and no count.
    const Step steps[] = {
        {"#5F2;", 2, 1, 4, 1},        {"#6F3;", 5, 2, 4, 1},      {"#7F9;", 5, 2, 4, 1},
        {"#5F1,5;", 4.5, 3, 2.25, 2}, {"#6F0.5;", 2, 4, 2.25, 2}, {"#6Ssome text;", 2, 4, 2.25, 2},
        {"#5F;", 2, 4, 2.25, 2},      {"#5Fx;", 2, 4, 2.25, 2},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.frame);
        Receive(s.frame);
        EXPECT_DOUBLE_EQ(sum.Value, s.sum);
        EXPECT_EQ(sum.ValuesReceived, s.sumCount);
        EXPECT_DOUBLE_EQ(square.Value, s.square);
        EXPECT_EQ(square.ValuesReceived, s.squareCount) << "once per number, however often read";
    }
    EXPECT_EQ(constant.ValuesReceived, 0) << "a formula without channels is never recalculated";
    EXPECT_EQ(sum.TextsReceived, 0);
}

// A store-only frame updates the number; the next recalculation of a reader uses it.
TEST_F(Recalculation, StoreOnlyFramesUpdateWithoutRecalculating)
{
    // With notify false the frame only stores 10 in channel 6; the next notified "#5F1;"
    // recalculates sum as 1+10=11.
    auto &sum = Add<CountingInstrument>(1, "#5+#6");
    CompileAll();
    Receive("#6F10;", false);
    EXPECT_EQ(sum.ValuesReceived, 0);
    EXPECT_EQ(Router.Channel(6).Value, 10);
    Receive("#5F1;");
    EXPECT_EQ(sum.Value, 11);
}

// A broken formula, modes 2 and 3 and an empty source must get no number from Calculate,
// RecalcLocked or a frame.
TEST_F(Recalculation, CalculateSkipsInvalidFormulasAndOtherModes)
{
    auto &broken = Add<CountingInstrument>(1, "#5+");
    auto &text = Add<CountingInstrument>(2, "#5");
    auto &out = Add<CountingInstrument>(3, "#5");
    auto &empty = Add<CountingInstrument>(1, "");
    CompileAll();
    for (CountingInstrument *e : {&broken, &text, &out, &empty}) {
        TDynaFunctionManager::Calculate(e);
        Router.RecalcLocked(e);
    }
    Receive("#5F1;");
    for (CountingInstrument *e : {&broken, &text, &out, &empty})
        EXPECT_EQ(e->ValuesReceived, 0);
}

// Texts go to text inputs and to formula-with-text instruments whose source is one channel.
TEST_F(Recalculation, TextsReachOnlyInstrumentsThatTakeThem)
{
    struct Case {
        const char *name;
        int mode;
        QString source;
        int textsFromFrame;  // after "#5SHallo;"
        int valuesFromFrame; // after "#5F3;"
    };
    // Texts reach only a bare single channel in mode 2 or 4. Numbers reach modes 1 and 4 whatever
    // their formula, and an output gets neither.
    const Case cases[] = {
        {"text input", 2, "#5", 1, 0},
        {"text input with a formula", 2, "#5+1", 0, 0},
        {"formula with text, single channel", 4, "#5", 1, 1},
        {"formula with text, formula", 4, "#5+1", 0, 1},
        {"numeric formula", 1, "#5", 0, 1},
        {"output", 3, "#5", 0, 0},
        {"text input on another channel", 2, "#6", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from one empty sheet, so only this row's instrument can take the frames.
        Host.Sheets.assign(1, {});
        Owned.clear();
        auto &e = Add<CountingInstrument>(c.mode, c.source);
        CompileAll();
        Receive("#5SHallo;");
        EXPECT_EQ(e.TextsReceived, c.textsFromFrame);
        if (c.textsFromFrame)
            EXPECT_EQ(e.Text, "Hallo");
        Receive("#5F3;");
        EXPECT_EQ(e.ValuesReceived, c.valuesFromFrame);
    }
}

// DeliverText hands over channel 9's stored text with no frame. The mode 4 "#9*2" compiles as
// text-blocked, so it receives nothing.
TEST_F(Recalculation, DeliverTextHandsOverTheChannelText)
{
    auto &text = Add<CountingInstrument>(2, "#9");
    auto &blocked = Add<CountingInstrument>(4, "#9*2");
    CompileAll();
    Router.Channel(9).Text = QStringLiteral("direct");
    TDynaFunctionManager::DeliverText(&text);
    TDynaFunctionManager::DeliverText(&blocked);
    EXPECT_EQ(text.Text, "direct");
    EXPECT_EQ(blocked.TextsReceived, 0);
}

// The instrument's own value feeds ans() on every recalculation through a frame.
TEST_F(Recalculation, AnsAccumulatesAcrossFrames)
{
    // ans() starts from Value 0: 0+1=1, then 1+2=3, then 3+3,5=6.5.
    TNKElementData &total = Add(1, "ans()+#5");
    CompileAll();
    for (const char *frame : {"#5F1;", "#5F2;", "#5F3,5;"})
        Receive(frame);
    EXPECT_DOUBLE_EQ(total.Value, 6.5);
}

// Memory functions count evaluations, which frames drive one by one.
TEST_F(Recalculation, MemoryFunctionsFollowTheFrames)
{
    // After three 8s the zero-filled window of 4 gives 24/4=6. count() runs twice per frame,
    // giving 6. The recompile restarts everything: -2/4=-0.5, seqmax -2, counts 2.
    TNKElementData &avg = Add(1, "floatavg(#5;4)");
    TNKElementData &peak = Add(1, "seqmax(#5)");
    TNKElementData &counts = Add(1, "count()+count()+#5*0");
    CompileAll();
    for (const char *frame : {"#5F8;", "#5F8;", "#5F8;"})
        Receive(frame);
    EXPECT_EQ(avg.Value, 6);
    EXPECT_EQ(peak.Value, 8);
    EXPECT_EQ(counts.Value, 6);

    CompileAll(); // a fresh start, as when the run view is entered again
    Receive("#5F-2;");
    EXPECT_EQ(avg.Value, -0.5);
    EXPECT_EQ(peak.Value, -2);
    EXPECT_EQ(counts.Value, 2);
}

// Lookup tables take part in recalculation like any function.
TEST_F(Recalculation, LookupTableInAFormulaDrivenByFrames)
{
    // The table is registered as "Gain" and called as "gain", so 2*3+1 gives 7.
    AddTable(new TestLookupTable("Gain", [](double x) { return x * 3; }));
    TNKElementData &e = Add(1, "gain(#5)+1");
    CompileAll();
    ASSERT_TRUE(e.FormulaOk);
    Receive("#5F2;");
    EXPECT_EQ(e.Value, 7);
}

} // namespace
