// Channel analysis: which channels a project's instruments read and write, as the compilation
// would wire them.

#include "uDevSim.h"
#include "uDevSimPlan.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// One instrument of every way of reading or writing, plus the cases the compilation rejects.
const char *const Project = R"nork(NKGENERAL
showCompileState true
NKUDPPORT
ip "127.0.0.1"
port "4300"
clientIp "127.0.0.2"
clientPort "4301"
filterActive true
filterBounds x=60 y=70
NKUDPPORT
ip "127.0.0.1"
port "4400"
NKSHEET
name "A"
NKNUMERICDISP
denom "Sum"
source "#5+#6*2"
NKREMOTELABEL
denom "Label"
source "#7"
NKREMOTELABEL
denom "Bad label"
source "#8+1"
NKNUMERICOUT
source "#10"
NKNUMERICOUT
source "12"
NKSTRINGSEND
source "#11"
NKBUTTON
source "#12"
mode freeText
NKBUTTON
source "#13"
NKANALOGDISP
source "#15"
outSource "#14"
mode out
NKBarGraph
inSource "#16"
outSource "#17"
minScale -20
maxScale 40,5
NKTIMECHART
source "#18"
controlSource "#19"
NKFILEREC
channelQty 2
source "#20"
source2 "#21"
source3 "#22"
NKLED
source "#23"
colorQty 3
NKLUT
denom "Curve"
NKNUMERICDISP
source "curve(#24)"
NKNUMERICDISP
source "unknownfn(#25)"
NKFOO
source "#30"
NKMultiLED
source "#26"
bits 4
NKINOUT
inSource "#27"
outSource "#28"
NKNUMERICDISP
source "#0+1"
)nork";

// Expected flags of one channel's TChannelUse, named after its fields.
struct ChannelRow {
    const char *name;
    int channel;
    bool readNumber, readText, control, writeNumber, writeText;
};

class ProjectPlanTest : public ::testing::Test {
protected:
    // The project is analysed once for the whole suite; every test only reads Plan.
    static void SetUpTestSuite() { Plan = AnalyseProject(QByteArray(Project)); }
    static inline TProjectPlan Plan;
};

TEST_F(ProjectPlanTest, EveryInstrumentKindReadsAndWritesItsChannels)
{
    const ChannelRow rows[] = {
        {"formula reads both channels", 5, true, false, false, false, false},
        {"second channel of the formula", 6, true, false, false, false, false},
        {"remote label takes texts", 7, false, true, false, false, false},
        {"numeric out writes numbers", 10, false, false, false, true, false},
        {"text out writes texts", 11, false, false, false, false, true},
        {"free-text button writes texts", 12, false, false, false, false, true},
        {"standard button writes numbers", 13, false, false, false, true, false},
        {"analog display in mode out writes", 14, false, false, false, true, false},
        {"bar display defaults to input and output (in)", 16, true, false, false, false, false},
        {"bar display defaults to input and output (out)", 17, false, false, false, true, false},
        {"time chart curve", 18, true, false, false, false, false},
        {"time chart control channel", 19, false, false, true, false, false},
        {"recorder column 1", 20, true, false, false, false, false},
        {"recorder column 2 within channelQty", 21, true, false, false, false, false},
        {"LED", 23, true, false, false, false, false},
        {"formula with a lookup table", 24, true, false, false, false, false},
        {"LED array", 26, true, false, false, false, false},
        {"I/O channel input", 27, true, false, false, false, false},
        {"I/O channel output", 28, false, false, false, true, false},
    };
    std::set<int> expected;
    for (const ChannelRow &row : rows) {
        SCOPED_TRACE(row.name);
        expected.insert(row.channel);
        // ASSERT before at(), so a missing channel fails the row instead of throwing.
        ASSERT_TRUE(Plan.Channels.count(row.channel));
        const TChannelUse &use = Plan.Channels.at(row.channel);
        EXPECT_EQ(use.ReadNumber, row.readNumber);
        EXPECT_EQ(use.ReadText, row.readText);
        EXPECT_EQ(use.Control, row.control);
        EXPECT_EQ(use.WriteNumber, row.writeNumber);
        EXPECT_EQ(use.WriteText, row.writeText);
    }
    // Nothing else: not "#8+1" on a text input, not output "12", not the input of an analog
    // display in mode out, not recorder column 3 beyond channelQty, not a formula that does not
    // lex, not an unknown section, not the console channel.
    std::set<int> found;
    for (const auto &[ch, use] : Plan.Channels)
        found.insert(ch);
    // Comparing the full set makes any channel beyond the rows fail the test.
    EXPECT_EQ(found, expected);
}

TEST_F(ProjectPlanTest, RejectedSourcesAreReported)
{
    const QString notes = Plan.Notes.join(u'\n');
    // Each source the analysis rejects must be named in the notes so that the user can find it.
    for (const char *source : {"#8+1", "12", "unknownfn(#25)", "#0+1"})
        EXPECT_TRUE(notes.contains(QString::fromLatin1(source))) << source << "\n"
                                                                 << notes.toStdString();
    // Only the first UDP interface is used; the second, on port 4400, must be reported.
    EXPECT_TRUE(notes.contains(QStringLiteral("4400"))) << "second UDP interface";
}

TEST_F(ProjectPlanTest, SignalShapeFollowsTheInstrumentThatReadsTheChannelAlone)
{
    struct Row {
        int channel;
        TSignalHint hint;
        double min, max;
        bool shaped;
    } rows[] = {
        {16, TSignalHint::Analog, -20, 40.5, true}, // bar display scale
        {18, TSignalHint::Analog, 0, 10, true},     // time chart's default Y axis
        {23, TSignalHint::Level, 0, 3, true},       // LED colours 0..colorQty
        {26, TSignalHint::Counter, 0, 15, true},    // 4 bits
        {5, TSignalHint::Analog, 0, 100, false},    // part of a formula: default range
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.channel);
        const TChannelUse &use = Plan.Channels.at(r.channel);
        EXPECT_EQ(use.Shaped, r.shaped);
        EXPECT_EQ(use.Hint, r.hint);
        EXPECT_DOUBLE_EQ(use.Min, r.min);
        EXPECT_DOUBLE_EQ(use.Max, r.max);
    }
}

TEST_F(ProjectPlanTest, FirstUdpInterfaceGivesThePeerAndItsFilter)
{
    // The peer comes from ip/port and the device from clientIp/clientPort of the first NKUDPPORT
    // section.
    ASSERT_TRUE(Plan.Udp.has_value());
    EXPECT_EQ(Plan.Udp->AppAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Plan.Udp->AppPort, 4300);
    EXPECT_EQ(Plan.Udp->DeviceAddress, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(Plan.Udp->DevicePort, 4301);
    // Filter bounds x=60 y=70: 49 and 60 pass, 71 does not.
    EXPECT_TRUE(Plan.Udp->Passes(49));
    EXPECT_TRUE(Plan.Udp->Passes(60));
    EXPECT_FALSE(Plan.Udp->Passes(71));
}

TEST(SourceChannels, SingleReferenceOnlyForOneChannelToken)
{
    struct Row {
        const char *source;
        bool ok, single;
        std::vector<int> channels;
    } rows[] = {
        {"#5", true, true, {5}},          {"#005", true, true, {5}}, {"#5*#5", true, false, {5}},
        {"#5+#12", true, false, {5, 12}}, {"5", true, false, {}},    {"#1000", false, false, {}},
        {"#", false, false, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.source);
        const TSourceChannels sc = SourceChannels(QString::fromLatin1(r.source));
        EXPECT_EQ(sc.Ok, r.ok);
        EXPECT_EQ(sc.Single, r.single);
        if (sc.Ok) {
            EXPECT_EQ(sc.Channels, r.channels);
        }
    }
    // Whitespace alone is reported as Empty rather than as a lexing failure.
    EXPECT_TRUE(SourceChannels(QStringLiteral("  ")).Empty);
}

// The demo project is what the simulator serves by default; its echo wiring must work out.
TEST(DemoProject, OutputsComeBackOnTheChannelsItsDisplaysRead)
{
    const TProjectPlan plan = AnalyseProject(DemoProjectData());
    ASSERT_TRUE(plan.Udp.has_value());
    EXPECT_EQ(plan.Udp->AppPort, 4210);
    EXPECT_EQ(plan.Udp->DevicePort, 4211);
    EXPECT_TRUE(plan.Notes.isEmpty()) << plan.Notes.join(u'\n').toStdString();

    // The demo writes only 10 (numbers) and 11 (texts), and reads both answers on 110 and 111.
    EXPECT_EQ(plan.WrittenChannels(), (std::vector<int>{10, 11}));
    EXPECT_TRUE(plan.Channels.at(10).WriteNumber);
    EXPECT_TRUE(plan.Channels.at(11).WriteText);
    EXPECT_TRUE(plan.Channels.at(110).ReadNumber);
    EXPECT_TRUE(plan.Channels.at(111).ReadText);

    const std::map<int, int> echo = ResolveEcho(plan, TDevSimOptions{});
    // Default echo answers each written channel on the channel 100 above it.
    EXPECT_EQ(echo, (std::map<int, int>{{10, 110}, {11, 111}}));

    std::set<int> fed;
    for (const TFeed &feed : BuildFeeds(plan, echo, 1))
        fed.insert(feed.Channel);
    // Channels that carry answers must not also be fed by generated signals, or the display would
    // mix both.
    EXPECT_EQ(fed, (std::set<int>{5, 6, 7, 8, 9})) << "answer channels must not be fed";
}

TEST(EchoRules, ExplicitPairsWinAndTakenChannelsFallBackToLogging)
{
    // #10 and #110 are both outputs, so #10 cannot answer on #110; #11 is routed by hand;
    // #950 has no room above; #0 is the console.
    const TProjectPlan plan = AnalyseProject(R"nork(NKNUMERICOUT
source "#10"
NKNUMERICOUT
source "#110"
NKNUMERICOUT
source "#11"
NKNUMERICOUT
source "#950"
NKNUMERICOUT
source "#0"
)nork");
    TDevSimOptions options;
    options.Echo = {{11, 300}};
    // #0 is the console; #10 cannot use #110, which an instrument writes; #110 answers on 210;
    // #950 would need 1050, beyond the channel range; #11 keeps its explicit 300.
    const std::map<int, int> echo = ResolveEcho(plan, options);
    const std::map<int, int> expected = {
        {0, EchoLogOnly}, {10, EchoLogOnly}, {11, 300}, {110, 210}, {950, EchoLogOnly}};
    EXPECT_EQ(echo, expected);

    options.DefaultEcho = false;
    // Without default echo only explicit pairs route; every other written channel is just logged.
    const std::map<int, int> off = ResolveEcho(plan, options);
    EXPECT_EQ(off.at(110), EchoLogOnly);
    EXPECT_EQ(off.at(11), 300);
}

} // namespace
