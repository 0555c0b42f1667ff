// Signal generators and the frames they end up in, read back by the application's own router.

#include "uDevSim.h"
#include "uDevSimLink.h"
#include "uDevSimSignals.h"
#include "uTerminal.h"

#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

TEST(Signals, StayInRangeAndCoverIt)
{
    struct Row {
        TWave wave;
        double min, max, period;
        bool whole;      // only whole numbers
        double coverage; // share of the range the values must span within a minute
    } rows[] = {
        {TWave::Sine, -5, 5, 8, false, 0.95},   {TWave::Ramp, 10, 30, 20, false, 0.95},
        {TWave::Drift, 0, 100, 1, false, 0.05}, {TWave::Drift, 0, 0.001, 1, false, 0},
        {TWave::Level, 1, 4, 1, true, 1},       {TWave::Counter, 0, 255, 1, true, 1},
        {TWave::Pulse, 0, 1, 3, true, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(WaveName(r.wave));
        for (uint32_t seed : {1u, 7u, 12345u}) {
            TSignal s(r.wave, r.min, r.max, r.period, seed);
            double lo = INFINITY, hi = -INFINITY;
            // 601 samples, t = 0.0 to 60.0 s.
            for (int i = 0; i <= 600; ++i) { // one minute at 10 Hz
                const double v = s.At(i * 0.1);
                ASSERT_TRUE(std::isfinite(v));
                ASSERT_GE(v, r.min) << "t=" << i * 0.1;
                ASSERT_LE(v, r.max) << "t=" << i * 0.1;
                if (r.whole) {
                    ASSERT_EQ(v, std::round(v));
                }
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            // The 1e-9 slack keeps rounding in hi - lo from failing a full-coverage row.
            EXPECT_GE(hi - lo, r.coverage * (r.max - r.min) - 1e-9);
        }
    }
}

TEST(Signals, DriftMovesSlowlyAndDependsOnTheSeed)
{
    // Identical except for the seed, so any difference comes from the seed alone.
    TSignal a(TWave::Drift, 0, 100, 1, 1), b(TWave::Drift, 0, 100, 1, 2);
    double prev = a.At(0);
    bool differ = prev != b.At(0);
    for (int i = 1; i <= 600; ++i) {
        const double v = a.At(i * 0.1);
        // No jumps: a display should look like a slowly changing quantity.
        EXPECT_LT(std::abs(v - prev), 10) << "t=" << i * 0.1;
        differ = differ || v != b.At(i * 0.1);
        prev = v;
    }
    EXPECT_TRUE(differ);
}

TEST(Frames, NumberFramesAreReadBackExactlyByTheRouter)
{
    struct Row {
        double value;
        int decimals;
        double stored;
        const char *comma, *point;
    } rows[] = {
        {21.456, 2, 21.46, "#5F21,46;", "#5F21.46;"},
        {-3.004, 2, -3, "#5F-3;", "#5F-3;"},
        {-0.001, 2, 0, "#5F0;", "#5F0;"}, // no "-0"
        {1234567.891, 1, 1234567.9, "#5F1234567,9;", "#5F1234567.9;"},
        {0.005, 3, 0.005, "#5F0,005;", "#5F0.005;"},
        {7, 0, 7, "#5F7;", "#5F7;"},
    };
    // Under either locale of the test run the router must take both notations.
    TTerminal router;
    for (const Row &r : rows) {
        for (char mark : {',', '.'}) {
            const QByteArray frame = NumberFrame(5, r.value, mark, r.decimals);
            SCOPED_TRACE(frame.toStdString());
            EXPECT_EQ(frame, QByteArray(mark == ',' ? r.comma : r.point));
            // Setting 999 first means a frame the router ignores fails the check rather than
            // passing on the previous row's value.
            router.ProcessCommand(QByteArray("#5F999;"), nullptr, true);
            router.ProcessCommand(frame, nullptr, true);
            // The router's channels are read under its lock.
            std::lock_guard<std::mutex> guard(router.GetLock());
            EXPECT_DOUBLE_EQ(router.Channel(5).Value, r.stored);
        }
    }
}

TEST(Frames, DecodeChecksFramesAsTheApplicationDoes)
{
    struct Row {
        const char *frame;
        bool valid;
        int channel;
        bool text;
        double number;
        const char *payload;
    } rows[] = {
        {"#5F12,3;", true, 5, false, 12.3, "12,3"},
        {"#5F12.3;", true, 5, false, 12.3, "12.3"},
        {"#005F1;", true, 5, false, 1, "1"},
        {"#999SA b;", true, 999, true, 0, "A b"},
        {"#5S;", true, 5, true, 0, ""},
        {"#12STest 1;", true, 12, true, 0, "Test 1"},
        {"#1000F1;", false, 0, false, 0, ""},
        {"#5f1;", false, 0, false, 0, ""},
        {"#-5F1;", false, 0, false, 0, ""},
        {"#5F;", false, 0, false, 0, ""},
        {"#5Fabc;", false, 0, false, 0, ""},
        {"5F1;", false, 0, false, 0, ""},
        {"#5F1", false, 0, false, 0, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.frame);
        const auto v = DecodeFrame(QByteArray(r.frame));
        ASSERT_EQ(v.has_value(), r.valid);
        if (!v)
            continue;
        EXPECT_EQ(v->Channel, r.channel);
        EXPECT_EQ(v->IsText, r.text);
        EXPECT_DOUBLE_EQ(v->Number, r.number);
        EXPECT_EQ(v->Payload, QByteArray(r.payload));
    }
}

// A link that keeps what is sent, for rounds without a socket.
class TCollectLink final : public TDevSimLink {
public:
    bool Send(const QByteArray &frame) override
    {
        Sent.push_back(frame);
        return true;
    }
    // Never yields incoming frames: these tests only send rounds.
    int Receive(int, const FrameSink &) override { return 0; }
    QString Description() const override { return {}; }
    std::vector<QByteArray> Sent;
};

// Reports an active console so the router passes channel 0 lines to Texts.
class TConsoleView final : public TRouterView {
public:
    bool ConsoleActive() override { return true; }
    void ConsoleText(const QString &text) override { Texts.push_back(text); }
    std::vector<QString> Texts;
};

// Ten seconds of the demo at 10 Hz, each frame handed to the application's router.
TEST(Rounds, DemoRoundsFeedEveryChannelWithValuesTheRouterAccepts)
{
    const TProjectPlan plan = AnalyseProject(DemoProjectData());
    TCollectLink link;
    QString logText;
    QTextStream log(&logText);
    TDevSimOptions options; // 10 Hz, ',' marks, console every 5 s
    TDevSim sim(plan, options, link, log);

    TTerminal router;
    TConsoleView console;
    router.SetView(&console);
    std::map<int, int> numbers, texts;
    for (int round = 0; round < 100; ++round) {
        // Only the frames this round added are checked.
        const size_t before = link.Sent.size();
        sim.SendRound();
        for (size_t i = before; i < link.Sent.size(); ++i) {
            const QByteArray &frame = link.Sent[i];
            const auto v = DecodeFrame(frame);
            ASSERT_TRUE(v) << frame.toStdString();
            router.ProcessCommand(frame, nullptr, true);
            // Console frames go to the view and are checked at the end, not counted per channel.
            if (v->Channel == 0)
                continue;
            ++(v->IsText ? texts : numbers)[v->Channel];
            std::lock_guard<std::mutex> guard(router.GetLock());
            if (v->IsText)
                EXPECT_EQ(router.Channel(v->Channel).Text.toUtf8(), v->Payload);
            else
                EXPECT_EQ(router.Channel(v->Channel).Value, v->Number) << frame.toStdString();
        }
    }
    // Numbers every round, the status text once a second, answer channels never.
    EXPECT_EQ(numbers, (std::map<int, int>{{5, 100}, {6, 100}, {7, 100}, {9, 100}}));
    // 100 rounds at 10 Hz are 10 s: numbers every round, the status text on 8 once a second.
    EXPECT_EQ(texts, (std::map<int, int>{{8, 10}}));
    // Console lines at 0 s and 5 s, each ending the line.
    ASSERT_EQ(console.Texts.size(), 2u);
    for (const QString &t : console.Texts)
        EXPECT_TRUE(t.startsWith(u'S') && t.endsWith(QStringLiteral("\\n"))) << t.toStdString();
}

} // namespace
