// Several reader threads feed frames at once while the main thread redraws and reads values, as
// when two ports receive together. Run under ThreadSanitizer to check the locking.

#include "router_fixture.h"
#include "uFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts how many threads are inside frame processing at once: it must never be more than one.
class TOverlapInstrument : public TTestInstrument {
public:
    using TTestInstrument::TTestInstrument;
    void ReceiveValue(double value) override
    {
        if (Inside.fetch_add(1) != 0)
            Overlaps.fetch_add(1);
        std::this_thread::yield();   // widen the window for a second thread
        TTestInstrument::ReceiveValue(value);
        Inside.fetch_sub(1);
    }
    std::atomic<int> Inside{0};
    std::atomic<int> Overlaps{0};
};

using RouterThreads = RouterFixture;

TEST_F(RouterThreads, FramesFromSeveralThreadsAreProcessedOneAfterTheOther)
{
    constexpr int Threads = 4;
    constexpr int FramesPerThread = 2000;
    constexpr int FirstChannel = 60;

    // One instrument per thread follows that thread's channel; one formula counts every frame.
    std::vector<TTestInstrument *> followers;
    QString all;
    for (int t = 0; t < Threads; ++t) {
        const QString ch = QStringLiteral("#%1").arg(FirstChannel + t);
        followers.push_back(AddInstrument(1, ch));
        all += (t ? QStringLiteral("+") : QString()) + ch;
    }
    auto counter = AddInstrument(1, QStringLiteral("count()+0*(") + all + ")");
    Instruments.push_back(std::make_unique<TOverlapInstrument>(1, all));
    auto *overlap = static_cast<TOverlapInstrument *>(Instruments.back().get());
    Host.Instruments.push_back(overlap);
    auto texts = AddInstrument(2, QStringLiteral("#%1").arg(FirstChannel));
    CompileAll();
    ASSERT_TRUE(counter->FormulaOk);
    ASSERT_TRUE(overlap->FormulaOk);

    // Each thread owns a port whose filter admits only its own channel, as two devices would.
    std::vector<TTestPort *> ports;
    for (int t = 0; t < Threads; ++t)
        ports.push_back(AddPort(std::make_unique<TTestPort>(FirstChannel + t, FirstChannel + t)));

    std::atomic<bool> go{false};
    std::atomic<int> running{Threads};
    std::vector<int> undelivered(Threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&, t] {
            TFrameAssembler assembler;
            auto sink = [&](const char *data, size_t size, bool notify) {
                if (!Router.ProcessCommand(std::string_view(data, size), ports[size_t(t)], notify))
                    ++undelivered[size_t(t)];
            };
            while (!go.load())
                std::this_thread::yield();
            const int ch = FirstChannel + t;
            for (int i = 1; i <= FramesPerThread; ++i) {
                // A frame for another thread's channel is refused by this port's filter.
                const QByteArray foreign = MakeNumberFrame(FirstChannel + (t + 1) % Threads, -1);
                QByteArray chunk = MakeNumberFrame(ch, i) + foreign;
                if (t == 0 && i % 10 == 0)
                    chunk += MakeTextFrame(ch, QString::number(i));
                for (char c : chunk)
                    assembler.Feed(c, sink);
            }
            running.fetch_sub(1);
        });
    }

    go = true;
    // The main thread keeps redrawing and reading while the readers run.
    std::vector<double> shownCounts;
    while (running.load() > 0) {
        TNKElementData::UpdateAllDisplays();
        shownCounts.push_back(counter->ShownValue);
        std::lock_guard<std::mutex> guard(Router.GetLock());
        for (int t = 0; t < Threads; ++t)
            EXPECT_GE(Router.Channel(FirstChannel + t).Value, 0);
    }
    for (std::thread &w : workers)
        w.join();
    TNKElementData::UpdateAllDisplays();

    constexpr int Total = Threads * FramesPerThread;
    EXPECT_EQ(overlap->Overlaps.load(), 0);
    // count() saw every accepted frame exactly once, in one sequence without gaps or repeats.
    ASSERT_EQ(counter->Values.size(), size_t(Total));
    for (int i = 0; i < Total; ++i)
        ASSERT_EQ(counter->Values[size_t(i)], i + 1) << "at " << i;
    EXPECT_EQ(counter->ShownValue, Total);
    // What the main thread showed never went backwards.
    for (size_t i = 1; i < shownCounts.size(); ++i)
        EXPECT_LE(shownCounts[i - 1], shownCounts[i]);
    // Each follower saw its own thread's values in order, and only those.
    for (int t = 0; t < Threads; ++t) {
        const auto &v = followers[size_t(t)]->Values;
        ASSERT_EQ(v.size(), size_t(FramesPerThread)) << t;
        for (int i = 0; i < FramesPerThread; ++i)
            ASSERT_EQ(v[size_t(i)], i + 1) << "thread " << t << " at " << i;
        EXPECT_EQ(followers[size_t(t)]->ShownValue, FramesPerThread) << t;
        EXPECT_EQ(undelivered[size_t(t)], FramesPerThread) << t;   // the refused foreign frames
    }
    ASSERT_EQ(texts->Texts.size(), size_t(FramesPerThread / 10));
    EXPECT_EQ(texts->Texts.back(), QString::number(FramesPerThread));
}

} // namespace
