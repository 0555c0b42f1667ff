// The router: frame interpretation, delivery, channel stores and reader lists, connecting and
// disconnecting the ports, locked sends and the display timer.

#include "router_fixture.h"
#include "testutil.h"
#include "uFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Channel 5 is read by a formula, 6 by a text instrument, 8 by a formula that also takes texts;
// channel 9 has no reader. Every channel starts with a known value and text so that a frame that
// is ignored visibly changes nothing.
class ProcessCommandTest : public RouterFixture {
protected:
    // The fixture setup runs first, so the view and host are in place before any instrument is
    // added.
    void SetUp() override
    {
        RouterFixture::SetUp();
        Formula = AddInstrument(1, QStringLiteral("#5+1"));
        TextIn = AddInstrument(2, QStringLiteral("#6"));
        Both = AddInstrument(4, QStringLiteral("#8"));
        // Compiling registers each formula as a reader of its channels, so it has to follow every
        // AddInstrument call.
        CompileAll();
        // If a formula failed to compile, its channel would have no reader and every delivery
        // expectation below would be misleading.
        ASSERT_TRUE(Formula->FormulaOk && TextIn->FormulaOk && Both->FormulaOk);
        for (int ch : {5, 6, 8, 9}) {
            Router.Channel(ch).Value = 100;
            Router.Channel(ch).Text = QStringLiteral("old");
        }
    }

    TTestInstrument *Formula = nullptr;
    TTestInstrument *TextIn = nullptr;
    TTestInstrument *Both = nullptr;
};

// notify false stands for a store-only frame; delivered is ProcessCommand's result, which is true
// only when a valid frame is notified to a channel that has a reader.
struct CommandCase {
    const char *name;
    std::string frame;
    bool notify;
    bool delivered;
    int channel;             // channel whose store is checked (5 when the frame is ignored)
    double value;            // expected Value of that channel afterwards
    const char *text;        // expected Text of that channel afterwards
    std::vector<double> formulaValues;      // what the "#5+1" instrument received
    std::vector<QString> textInTexts;       // what the "#6" text instrument received
    std::vector<double> bothValues;         // what the "#8" instrument received as numbers
    std::vector<QString> bothTexts;         // ... and as texts
};

TEST_F(ProcessCommandTest, FramesAndDelivery)
{
    // A valid frame is '#', a channel of at most three digits (leading zeros allowed), 'F' with a
    // number or 'S' with a text, and ';' as the last character. Numbers accept a comma or a point
    // and an exponent: "#5F-2E1;" stores -20 and the "#5+1" formula receives -19. A text is stored
    // exactly as it arrives.
    const std::vector<CommandCase> cases = {
        {"number_comma", "#5F12,3;", true, true, 5, 12.3, "old", {13.3}, {}, {}, {}},
        {"number_point", "#5F12.3;", true, true, 5, 12.3, "old", {13.3}, {}, {}, {}},
        {"two_digit_channel_leading_zero", "#05F1;", true, true, 5, 1, "old", {2}, {}, {}, {}},
        {"three_digit_channel_leading_zeros", "#005F1;", true, true, 5, 1, "old", {2}, {}, {}, {}},
        {"number_exponent", "#5F-2E1;", true, true, 5, -20, "old", {-19}, {}, {}, {}},
        {"four_digit_channel", "#1000F1;", true, false, 5, 100, "old", {}, {}, {}, {}},
        {"lower_case_type", "#5f1;", true, false, 5, 100, "old", {}, {}, {}, {}},
        {"signed_channel", "#-5F1;", true, false, 5, 100, "old", {}, {}, {}, {}},
        {"empty_number", "#5F;", true, false, 5, 100, "old", {}, {}, {}, {}},
        {"invalid_number", "#5F1,2,3;", true, false, 5, 100, "old", {}, {}, {}, {}},
        {"blank_in_number", "#5F 1;", true, false, 5, 100, "old", {}, {}, {}, {}},
        {"no_hash", "5F1;", true, false, 5, 100, "old", {}, {}, {}, {}},
        {"no_semicolon", "#5F1", true, false, 5, 100, "old", {}, {}, {}, {}},
        {"text_after_semicolon", "#5F1;x", true, false, 5, 100, "old", {}, {}, {}, {}},
        {"no_type_letter", "#5;", true, false, 5, 100, "old", {}, {}, {}, {}},
        {"hash_only", "#;", true, false, 5, 100, "old", {}, {}, {}, {}},
        {"without_readers", "#9F4;", true, false, 9, 4, "old", {}, {}, {}, {}},
        {"store_only_number", "#5F7;", false, false, 5, 7, "old", {}, {}, {}, {}},
        {"store_only_text", "#6SNeu;", false, false, 6, 100, "Neu", {}, {}, {}, {}},
        {"text_to_text_reader", "#6SHallo;", true, true, 6, 100, "Hallo", {}, {"Hallo"}, {}, {}},
        {"empty_text", "#6S;", true, true, 6, 100, "", {}, {""}, {}, {}},
        {"text_keeps_number", "#6S1,5;", true, true, 6, 100, "1,5", {}, {"1,5"}, {}, {}},
        // A number on a text instrument's channel is stored and counts as delivered, but the
        // text instrument computes nothing from it.
        {"number_to_text_reader", "#6F3;", true, true, 6, 3, "old", {}, {}, {}, {}},
        // A text on a formula's channel reaches no formula, yet the channel has a reader.
        {"text_to_formula_reader", "#5SText;", true, true, 5, 100, "Text", {}, {}, {}, {}},
        {"mode4_number", "#8F2;", true, true, 8, 2, "old", {}, {}, {2}, {}},
        {"mode4_text", "#8SAb;", true, true, 8, 100, "Ab", {}, {}, {}, {"Ab"}},
        {"text_with_type_letters", "#5SF;", true, true, 5, 100, "F", {}, {}, {}, {}},
        {"text_with_control_chars", "#6Sa\rb\n;", true, true, 6, 100, "a\rb\n", {},
         {"a\rb\n"}, {}, {}},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share channels, so each case restores the seed values and clears the logs from
        // the previous case.
        for (int ch : {5, 6, 8, 9}) {
            Router.Channel(ch).Value = 100;
            Router.Channel(ch).Text = QStringLiteral("old");
        }
        for (TTestInstrument *e : {Formula, TextIn, Both}) {
            e->Values.clear();
            e->Texts.clear();
        }
        EXPECT_EQ(Router.ProcessCommand(std::string_view(c.frame), nullptr, c.notify), c.delivered);
        EXPECT_EQ(ChannelValue(c.channel), c.value);
        EXPECT_EQ(ChannelText(c.channel), QString::fromLatin1(c.text));
        EXPECT_EQ(Formula->Values, c.formulaValues);
        EXPECT_EQ(TextIn->Texts, c.textInTexts);
        // The text instrument must never receive a number, whatever the frame.
        EXPECT_EQ(TextIn->Values, std::vector<double>{});
        EXPECT_EQ(Both->Values, c.bothValues);
        EXPECT_EQ(Both->Texts, c.bothTexts);
    }
}

TEST_F(ProcessCommandTest, StoreOnlyValueIsUsedByTheNextNotification)
{
    auto formula = AddInstrument(1, QStringLiteral("#10+#11"));
    CompileAll();
    ASSERT_TRUE(formula->FormulaOk);
    // A store-only frame updates channel 10 but notifies nobody, so it returns false and the
    // formula is not calculated.
    EXPECT_FALSE(Router.ProcessCommand(std::string_view("#10F3;"), nullptr, false));
    EXPECT_TRUE(formula->Values.empty());
    EXPECT_TRUE(Router.ProcessCommand(std::string_view("#11F1;"), nullptr, true));
    // The next notifying frame recalculates the formula using both stores: 3 from the earlier
    // frame plus 1 gives 4.
    EXPECT_EQ(formula->Values, std::vector<double>{4});
}

// The assembler decides Notify from the '/' before the frame; the router must honour it.
TEST_F(ProcessCommandTest, StoreOnlyFrameThenNormalFrame)
{
    // The assembler calls the sink once for each complete frame; a leading '/' turns notify off
    // for that frame.
    TFrameAssembler a;
    std::vector<bool> delivered;
    auto sink = [&](const char *data, size_t size, bool notify) {
        delivered.push_back(Router.ProcessCommand(std::string_view(data, size), nullptr, notify));
    };
    for (char c : std::string("/#5F7;"))
        a.Feed(c, sink);
    EXPECT_EQ(ChannelValue(5), 7);
    EXPECT_TRUE(Formula->Values.empty());
    for (char c : std::string("#5F7;"))
        a.Feed(c, sink);
    // The first frame was store-only (false) and the second was notified (true); the formula
    // receives 7 + 1 = 8 only once.
    EXPECT_EQ(delivered, (std::vector<bool>{false, true}));
    EXPECT_EQ(Formula->Values, std::vector<double>{8});
}

// Channel 0 frames go to the view's console as everything after the channel digits. They are shown
// whether or not the console is active, but ProcessCommand reports delivery only while it is
// active. The notify flag and the validity of the number play no part.
TEST_F(ProcessCommandTest, ConsoleChannel)
{
    struct Row {
        const char *name;
        const char *frame;
        bool consoleActive;
        bool notify;
        bool delivered;
        const char *consoleText;
    } rows[] = {
        {"number_active", "#0F12,3;", true, true, true, "F12,3"},
        {"number_inactive", "#0F12,3;", false, true, false, "F12,3"},
        {"text_with_line_break_escape", "#0SEins\\n;", true, true, true, "SEins\\n"},
        {"leading_zeros", "#000SX;", true, true, true, "SX"},
        {"store_only_mark_plays_no_part", "#0SX;", true, false, true, "SX"},
        {"invalid_number_still_shown", "#0Fabc;", true, true, true, "Fabc"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        View.ConsoleTexts.clear();
        Router.Channel(0).Value = 100;
        Router.Channel(0).Text = QStringLiteral("old");
        // Console is atomic, as the view can read it from the router's side.
        View.Console = r.consoleActive;
        EXPECT_EQ(Router.ProcessCommand(std::string_view(r.frame), nullptr, r.notify), r.delivered);
        EXPECT_EQ(View.ConsoleTexts, std::vector<QString>{QString::fromLatin1(r.consoleText)});
        // Channel 0 has a store, but console frames never reach it.
        EXPECT_EQ(ChannelValue(0), 100);
        EXPECT_EQ(ChannelText(0), QStringLiteral("old"));
    }
}

// An incoming frame is checked against the filter of the port it arrived on, using the same rule
// as sending. A refused frame is not stored at all, and a null port, which stands for simulated
// reception, is never filtered.
TEST_F(ProcessCommandTest, PortFilterOnInput)
{
    auto r30 = AddInstrument(1, QStringLiteral("#30"));
    auto r65 = AddInstrument(1, QStringLiteral("#65"));
    auto r80 = AddInstrument(1, QStringLiteral("#80"));
    CompileAll();
    TTestPort *filtered = AddPort(std::make_unique<TTestPort>(60, 70));
    TTestPort *open = AddPort(std::make_unique<TTestPort>());
    struct Row {
        const char *name;
        TNKPort *port;
        int channel;
        bool passes;
    } rows[] = {
        {"broadcast_passes_filter", filtered, 30, true},
        {"inside_range", filtered, 65, true},
        {"outside_range", filtered, 80, false},
        {"lower_bound_inclusive", filtered, 60, true},
        {"upper_bound_inclusive", filtered, 70, true},
        {"just_below", filtered, 59, false},
        {"just_above", filtered, 71, false},
        {"first_filterable", filtered, 50, false},
        {"last_broadcast", filtered, 49, true},
        {"port_without_filter", open, 80, true},
        {"simulated_reception", nullptr, 80, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Clearing the store to 0 lets a refused frame show up as an unchanged value.
        Router.Channel(r.channel).Value = 0;
        r30->Values.clear();
        r65->Values.clear();
        r80->Values.clear();
        const std::string frame = "#" + std::to_string(r.channel) + "F9;";
        // Only channels 30, 65 and 80 have readers, so a frame that passes on 60, 70 or 49 is
        // stored and still returns false.
        const bool hasReader = r.channel == 30 || r.channel == 65 || r.channel == 80;
        EXPECT_EQ(Router.ProcessCommand(std::string_view(frame), r.port, true),
                  r.passes && hasReader);
        EXPECT_EQ(ChannelValue(r.channel), r.passes ? 9 : 0);
    }
    // Switching the filter off admits everything again.
    filtered->FilterActive = false;
    // The earlier rows delivered to channel 80 through the unfiltered port, so the log is cleared
    // first.
    r80->Values.clear();
    EXPECT_TRUE(Router.ProcessCommand(std::string_view("#80F5;"), filtered, true));
    EXPECT_EQ(r80->Values, std::vector<double>{5});
}

TEST_F(ProcessCommandTest, ReadersAreCalculatedInRegistrationOrder)
{
    std::vector<int> order;
    auto first = AddInstrument(1, QStringLiteral("#20"));
    auto second = AddInstrument(1, QStringLiteral("#20*2"));
    // The callbacks record the order in which the readers are calculated.
    first->OnValue = [&](double) { order.push_back(1); };
    second->OnValue = [&](double) { order.push_back(2); };
    CompileAll();
    EXPECT_TRUE(Router.ProcessCommand(std::string_view("#20F3;"), nullptr, true));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // second is calculated after first and receives 3 * 2 = 6.
    EXPECT_EQ(second->Values, std::vector<double>{6});
}

using RouterTest = RouterFixture;

TEST_F(RouterTest, CreatedEmptyAndIdle)
{
    // Every channel from 0 to 999 starts with no value, no text and no readers or writers.
    for (int ch : {0, 1, 500, 999}) {
        EXPECT_EQ(Router.Channel(ch).Value, 0);
        EXPECT_TRUE(Router.Channel(ch).Text.isEmpty());
        EXPECT_EQ(Router.Channel(ch).Readers.Count, 0);
        EXPECT_EQ(Router.Channel(ch).Writers.Count, 0);
    }
    EXPECT_FALSE(Router.IsConnected());
    EXPECT_FALSE(Router.GetDisplayTimer().isActive());
    EXPECT_FALSE(Router.GetViewTimer().isActive());
    // The display timer runs every 400 ms and the view timer every 100 ms.
    EXPECT_EQ(Router.GetDisplayTimer().interval(), 400);
    EXPECT_EQ(Router.GetViewTimer().interval(), 100);
}

// Only the connected state, 2, shows the activity light.
TEST_F(RouterTest, StatusLooks)
{
    struct Row {
        int state;
        int color;
        const char *key;
        bool light;
    } rows[] = {
        {0, 0xC0C0C0, "uterminal.sterdiscon", false},
        {1, 0x00FFFF, "uterminal.sterconnecting", false},
        {2, 0x00FF00, "uterminal.sterconnec", true},
    };
    for (const Row &r : rows) {
        const TStatusLook look = StatusLook(r.state);
        EXPECT_EQ(look.State, r.state);
        EXPECT_EQ(look.Color, r.color) << r.state;
        EXPECT_STREQ(look.Key, r.key);
        EXPECT_EQ(look.LightVisible, r.light) << r.state;
    }
}

TEST_F(RouterTest, ConnectWithoutPortsAndDisconnectAreIdempotent)
{
    auto plain = AddInstrument(1, QStringLiteral("#5"));
    auto watcher = AddInstrument(1, QStringLiteral("#6"));
    // Only instruments that set NeedsConnectEvents are told about connecting and disconnecting;
    // plain stays at zero calls.
    watcher->NeedsConnectEvents = true;
    CompileAll();

    Router.Connect();
    EXPECT_TRUE(Router.IsConnected());
    // A successful connect shows state 1 and then state 2, and does not open the interface page.
    EXPECT_EQ(View.States, (std::vector<int>{1, 2}));
    EXPECT_EQ(View.StartedCalls, 1);
    EXPECT_EQ(View.InterfacePageCalls, 0);
    EXPECT_TRUE(Router.GetDisplayTimer().isActive());
    EXPECT_TRUE(Router.GetViewTimer().isActive());
    EXPECT_EQ(watcher->ConnectedCalls, 1);
    EXPECT_EQ(plain->ConnectedCalls, 0);

    Router.Connect();   // already connected: nothing happens
    EXPECT_EQ(View.States, (std::vector<int>{1, 2}));
    EXPECT_EQ(View.StartedCalls, 1);
    EXPECT_EQ(watcher->ConnectedCalls, 1);

    Router.Disconnect();
    EXPECT_FALSE(Router.IsConnected());
    EXPECT_EQ(View.States, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(View.StoppedCalls, 1);
    EXPECT_FALSE(Router.GetDisplayTimer().isActive());
    EXPECT_FALSE(Router.GetViewTimer().isActive());
    EXPECT_EQ(watcher->DisconnectedCalls, 1);
    EXPECT_EQ(plain->DisconnectedCalls, 0);

    Router.Disconnect();   // already disconnected: nothing happens
    EXPECT_EQ(View.States, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(View.StoppedCalls, 1);
    EXPECT_EQ(watcher->DisconnectedCalls, 1);
}

// With every port opening, Connect opens and starts each port once and then hides its light.
TEST_F(RouterTest, ConnectStartsEveryPortAndHidesTheirLights)
{
    TTestPort *a = AddPort(std::make_unique<TTestPort>());
    TTestPort *b = AddPort(std::make_unique<TTestPort>());
    Router.Connect();
    ASSERT_TRUE(Router.IsConnected());
    for (TTestPort *p : {a, b}) {
        EXPECT_EQ(p->ConnectCalls, 1);
        EXPECT_EQ(p->StartCalls, 1);
        EXPECT_TRUE(p->IsConnected);
        ASSERT_FALSE(p->Lights.empty());
        EXPECT_FALSE(p->Lights.back().Visible);
    }
    Router.Disconnect();
    for (TTestPort *p : {a, b}) {
        EXPECT_EQ(p->DisconnectCalls, 1);
        EXPECT_FALSE(p->IsConnected);
    }
}

// One port that fails to open aborts the whole connect. The view goes from state 1 back to 0 and
// opens the interface page, nothing is started, and the timers stay off.
TEST_F(RouterTest, FailedConnectLeavesEverythingStopped)
{
    auto plain = AddInstrument(1, QStringLiteral("#5"));
    auto watcher1 = AddInstrument(1, QStringLiteral("#6"));
    auto watcher2 = AddInstrument(3, QStringLiteral("#7"));
    watcher1->NeedsConnectEvents = true;
    watcher2->NeedsConnectEvents = true;
    CompileAll();
    TTestPort *good = AddPort(std::make_unique<TTestPort>(true));
    TTestPort *bad = AddPort(std::make_unique<TTestPort>(false));
    TTestPort *later = AddPort(std::make_unique<TTestPort>(true));

    Router.Connect();

    EXPECT_FALSE(Router.IsConnected());
    EXPECT_EQ(View.States, (std::vector<int>{1, 0}));
    EXPECT_EQ(View.InterfacePageCalls, 1);
    EXPECT_EQ(View.StartedCalls, 0);
    EXPECT_FALSE(Router.GetDisplayTimer().isActive());
    EXPECT_FALSE(Router.GetViewTimer().isActive());
    for (TTestPort *p : {good, bad, later}) {
        EXPECT_EQ(p->ConnectCalls, 1);   // a failure does not stop later ports from trying
        EXPECT_FALSE(p->IsConnected);
        // A port may be closed more than once on this path, so only at least one close is
        // required.
        EXPECT_GE(p->DisconnectCalls, 1);
        EXPECT_EQ(p->StartCalls, 0);
        ASSERT_FALSE(p->Lights.empty());
        EXPECT_TRUE(p->Lights.back().Visible);   // the lights tell the user which port failed
    }
    EXPECT_EQ(good->Lights.back().Color, 0x008000);
    EXPECT_EQ(bad->Lights.back().Color, 0x0000FF);
    EXPECT_EQ(later->Lights.back().Color, 0x008000);
    // Watchers are told about the disconnect even though they never heard of a connect.
    for (TTestInstrument *w : {watcher1, watcher2}) {
        EXPECT_EQ(w->DisconnectedCalls, 1);
        EXPECT_EQ(w->ConnectedCalls, 0);
    }
    EXPECT_EQ(plain->DisconnectedCalls, 0);
    // After the failed connect, sending is refused and no port writes anything.
    EXPECT_FALSE(Router.SendLocked(10, "#10F1;"));
    EXPECT_TRUE(good->Written.empty());
}

TEST_F(RouterTest, LostPortDisconnectsOnViewTick)
{
    TTestPort *a = AddPort(std::make_unique<TTestPort>());
    TTestPort *b = AddPort(std::make_unique<TTestPort>());
    Router.Connect();
    ASSERT_TRUE(Router.IsConnected());
    // Each view tick asks the ports whether a connection was lost.
    Router.ViewTimerTick();
    EXPECT_TRUE(Router.IsConnected());
    b->Lost = true;
    // One lost port disconnects the whole router: every port is closed, the status returns to 0,
    // and the view timer stops.
    Router.ViewTimerTick();
    EXPECT_FALSE(Router.IsConnected());
    EXPECT_EQ(View.States.back(), 0);
    EXPECT_FALSE(a->IsConnected);
    EXPECT_FALSE(Router.GetViewTimer().isActive());
}

// Adding an instrument that is already listed does nothing, and the reader and writer lists are
// kept separately, so one instrument can be on both.
TEST_F(RouterTest, ReaderAndWriterListsHoldEachInstrumentOnce)
{
    auto a = AddInstrument(1, QStringLiteral("#5"));
    auto b = AddInstrument(1, QStringLiteral("#5"));
    Router.AddReader(5, a);
    Router.AddReader(5, a);
    Router.AddReader(5, b);
    Router.AddWriter(5, a);   // already a reader: still becomes a writer, once
    Router.AddWriter(5, a);
    const TKanal &k = Router.Channel(5);
    ASSERT_EQ(k.Readers.Count, 2);
    EXPECT_EQ(k.Readers.Items[0], a);
    EXPECT_EQ(k.Readers.Items[1], b);
    ASSERT_EQ(k.Writers.Count, 1);
    EXPECT_EQ(k.Writers.Items[0], a);

    // ClearReaders empties only the reader lists and leaves writers in place.
    Router.ClearReaders();
    EXPECT_EQ(Router.Channel(5).Readers.Count, 0);
    EXPECT_EQ(Router.Channel(5).Writers.Count, 1);
    Router.ClearWriters();
    EXPECT_EQ(Router.Channel(5).Writers.Count, 0);
}

TEST_F(RouterTest, FormulaReadingAChannelTwiceIsOneReader)
{
    auto e = AddInstrument(1, QStringLiteral("#5*#5+#5"));
    CompileAll();
    ASSERT_TRUE(e->FormulaOk);
    // Using #5 three times in one formula registers a single reader.
    EXPECT_EQ(Router.Channel(5).Readers.Count, 1);
    EXPECT_TRUE(Router.ProcessCommand(std::string_view("#5F2;"), nullptr, true));
    // The formula is calculated once per frame: 2 * 2 + 2 = 6.
    EXPECT_EQ(e->Values, std::vector<double>{6});   // calculated once per frame
}

TEST_F(RouterTest, ResetValuesKeepsTexts)
{
    for (int ch : {1, 5, 999}) {
        // "3,5" uses the comma separator and stores 3.5; the following text frame changes only the
        // text store.
        Router.ProcessCommand("#" + QByteArray::number(ch) + "F3,5;", nullptr, true);
        Router.ProcessCommand("#" + QByteArray::number(ch) + "STxt;", nullptr, true);
    }
    ASSERT_EQ(ChannelValue(999), 3.5);
    // ResetValues sets values back to zero on every channel tested here, including 1 and 999, and
    // keeps the texts.
    Router.ResetValues();
    for (int ch : {1, 5, 999}) {
        EXPECT_EQ(ChannelValue(ch), 0);
        EXPECT_EQ(ChannelText(ch), QStringLiteral("Txt"));
    }
}

TEST_F(RouterTest, ValueStoredWithoutReadersIsSeenByLaterFormula)
{
    // No reader yet, so the value is stored but the call returns false.
    EXPECT_FALSE(Router.ProcessCommand(std::string_view("#5F4;"), nullptr, true));
    auto e = AddInstrument(1, QStringLiteral("#5+1"));
    CompileAll();
    ASSERT_TRUE(e->FormulaOk);
    // RecalcLocked calculates from the stored 4 and gives 5 without any new frame.
    Router.RecalcLocked(e);
    EXPECT_EQ(e->Values, std::vector<double>{5});
    // Survives connecting and disconnecting as well.
    Router.Connect();
    Router.Disconnect();
    // Connecting and disconnecting do not clear the channel stores.
    EXPECT_EQ(ChannelValue(5), 4);
}

TEST_F(RouterTest, SendingWhileDisconnectedSendsNothing)
{
    TTestPort *p = AddPort(std::make_unique<TTestPort>());
    // While disconnected, both the locked and the unlocked send refuse, even for a frame that is
    // not a channel frame.
    EXPECT_FALSE(Router.SendLocked(5, MakeNumberFrame(5, 1)));
    EXPECT_FALSE(Router.Send(5, MakeNumberFrame(5, 1)));
    EXPECT_FALSE(Router.SendLocked(1, "free text"));
    EXPECT_TRUE(p->Written.empty());
}

TEST_F(RouterTest, SendLockedFollowsPortFilters)
{
    TTestPort *open = AddPort(std::make_unique<TTestPort>());
    TTestPort *f1 = AddPort(std::make_unique<TTestPort>(60, 70));
    TTestPort *f2 = AddPort(std::make_unique<TTestPort>(60, 70));
    Router.Connect();
    ASSERT_TRUE(Router.IsConnected());
    struct Row {
        const char *name;
        int channel;
        bool toOpen, toFiltered, sent;
    } rows[] = {
        {"broadcast_to_all", 10, true, true, true},
        {"inside_filter", 65, true, true, true},
        {"outside_filter", 80, true, false, true},
    };
    for (const Row &r : rows) {
        for (TTestPort *p : {open, f1, f2})
            p->Written.clear();
        const QByteArray frame = MakeNumberFrame(r.channel, 1);
        // sent is true when at least one port wrote; channel 80 still counts as sent because the
        // unfiltered port takes it.
        EXPECT_EQ(Router.SendLocked(r.channel, frame), r.sent) << r.name;
        EXPECT_EQ(open->Written.size(), r.toOpen ? 1u : 0u) << r.name;
        EXPECT_EQ(f1->Written.size(), r.toFiltered ? 1u : 0u) << r.name;
        EXPECT_EQ(f2->Written.size(), r.toFiltered ? 1u : 0u) << r.name;
        if (!open->Written.empty())
            EXPECT_EQ(open->Written[0], frame) << r.name;
    }
    // Without the unfiltered port, channel 80 reaches nobody.
    Router.Disconnect();
    Ports.erase(Ports.begin());
    Router.Connect();
    // With only the ports filtered to 60 to 70 left, channel 80 reaches nobody while broadcast
    // channel 10 still goes out.
    EXPECT_FALSE(Router.SendLocked(80, MakeNumberFrame(80, 1)));
    EXPECT_TRUE(Router.SendLocked(10, MakeNumberFrame(10, 1)));
}

// An instrument forwarding what it receives runs inside frame processing and must use Send;
// with the lock held by ProcessCommand, a locked send here would never return.
TEST_F(RouterTest, SendInsideNotificationDoesNotTakeTheLock)
{
    TTestPort *p = AddPort(std::make_unique<TTestPort>());
    auto forwarder = AddInstrument(1, QStringLiteral("#5*2"));
    bool sent = false;
    // The callback runs inside ProcessCommand, so it calls Send, not SendLocked.
    forwarder->OnValue = [&](double v) { sent = Router.Send(60, MakeNumberFrame(60, v)); };
    CompileAll();
    Router.Connect();
    ASSERT_TRUE(Router.IsConnected());
    // The frame arrives through the unfiltered port p, so channel 5 is admitted.
    ASSERT_TRUE(Router.ProcessCommand(std::string_view("#5F2,5;"), p, true));
    EXPECT_TRUE(sent);
    ASSERT_EQ(p->Written.size(), 1u);
    // The formula gives 2.5 * 2 = 5, which is forwarded on channel 60 through the same port.
    EXPECT_EQ(p->Written[0], MakeNumberFrame(60, 5));
}

TEST_F(RouterTest, SelectTerminalPortThroughTheList)
{
    TTestPort *a = AddPort(std::make_unique<TTestPort>());
    TTestPort *b = AddPort(std::make_unique<TTestPort>());
    // The fixture's two ports are numbers 1 and 2 on the class-wide list.
    TNKPort::SelectTerminalPort(2);
    EXPECT_FALSE(a->ShowInTerminal);
    EXPECT_TRUE(b->ShowInTerminal);
    TNKPort::SelectTerminalPort(0);
    EXPECT_FALSE(a->ShowInTerminal);
    EXPECT_FALSE(b->ShowInTerminal);
}

TEST_F(RouterTest, DisplayTickShowsOnlyTheLastValue)
{
    auto shown = AddInstrument(1, QStringLiteral("#5"));
    auto hidden = AddInstrument(1, QStringLiteral("#5"), false);
    CompileAll();
    Router.ProcessCommand(std::string_view("#5F1;"), nullptr, true);
    Router.ProcessCommand(std::string_view("#5F2;"), nullptr, true);
    // Every frame reaches ReceiveValue at once, in arrival order.
    EXPECT_EQ(shown->Values, (std::vector<double>{1, 2}));
    EXPECT_TRUE(shown->Shown.empty());   // drawing waits for the timer

    // A tick redraws an instrument in the display list once, showing only its latest value.
    Router.DisplayTimerTick();
    EXPECT_EQ(shown->Shown, std::vector<double>{2});
    EXPECT_TRUE(hidden->Shown.empty());   // not in the display list
    // A tick with no new value draws nothing, but the activity light still changes phase.
    Router.DisplayTimerTick();            // nothing changed since: no redraw
    EXPECT_EQ(shown->Shown, std::vector<double>{2});
    Router.ProcessCommand(std::string_view("#5F3;"), nullptr, true);
    Router.DisplayTimerTick();
    EXPECT_EQ(shown->Shown, (std::vector<double>{2, 3}));
    // The activity light blinks white and black, one phase per tick.
    EXPECT_EQ(View.LightColors, (std::vector<int>{0xFFFFFF, 0x000000, 0xFFFFFF}));
}

TEST_F(RouterTest, DisconnectShowsWhatArrivedLast)
{
    auto shown = AddInstrument(1, QStringLiteral("#5"));
    CompileAll();
    Router.Connect();
    Router.ProcessCommand(std::string_view("#5F4;"), nullptr, true);
    const int ticksBefore = View.ViewTicks;
    // Disconnect performs one last display update and one view tick, so the value that arrived
    // last is drawn.
    Router.Disconnect();
    EXPECT_EQ(shown->Shown, std::vector<double>{4});
    EXPECT_EQ(View.ViewTicks, ticksBefore + 1);
}

TEST_F(RouterTest, CompileIsRefusedWhileConnected)
{
    auto e = AddInstrument(1, QStringLiteral("#5"));
    CompileAll();
    Router.Connect();
    e->Source = QStringLiteral("#6");
    // Compiling is refused while connected, so the reader stays on channel 5 although the source
    // now names channel 6.
    CompileAll();
    EXPECT_EQ(Router.Channel(5).Readers.Count, 1);
    EXPECT_EQ(Router.Channel(6).Readers.Count, 0);
}

} // namespace
