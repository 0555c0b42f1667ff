// Formulas evaluated on reader threads: the sheet switch asked for by sheet() must reach the sheets
// on the main thread only, and memory functions must count every frame of every thread.

#include "UCalculate.h"
#include "uNKElementData.h"
#include "uTerminal.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sheet count and shown sheet are read from reader threads, so they are atomics.
class ThreadSafeSheets : public TSheetHost {
public:
    void ForEachInstrument(const std::function<void(TNKElementData *)> &fn) override
    {
        for (TNKElementData *e : Instruments)
            fn(e);
    }
    int SheetCount() const override { return 3; }
    int ShownSheet() const override { return Shown.load(); }
    void ShowSheet(int n) override
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            OffMainThread = true;
        Shown = n;
        ++Switches;
    }

    std::vector<TNKElementData *> Instruments;
    std::atomic<int> Shown{1};
    std::atomic<int> Switches{0};
    std::atomic<bool> OffMainThread{false};
};

TEST(FormulaThreads, SheetSwitchAndMemoryFunctionsFromReaderThreads)
{
    TTerminal router;
    ThreadSafeSheets sheets;
    TNKElementData switcher, counter;
    switcher.Mode = 1;
    switcher.Source = QStringLiteral("sheet(#5)");
    counter.Mode = 1;
    counter.Source = QStringLiteral("count()+#5*0");
    sheets.Instruments = {&switcher, &counter};
    TNKElementData::SetHost(&sheets);
    TDynaFunctionManager::CompileAll();
    ASSERT_TRUE(switcher.FormulaOk);
    ASSERT_TRUE(counter.FormulaOk);

    constexpr int Threads = 3;
    constexpr int Frames = 300;
    std::atomic<int> running{Threads};
    std::vector<std::thread> readers;
    for (int t = 0; t < Threads; ++t) {
        readers.emplace_back([&router, &running, t] {
            for (int i = 0; i < Frames; ++i) {
                const std::string frame = "#5F" + std::to_string(1 + (i + t) % 3) + ";";
                router.ProcessCommand(frame, nullptr, true);
            }
            --running;
        });
    }
    while (running.load() > 0)
        QCoreApplication::processEvents();
    for (auto &r : readers)
        r.join();
    QCoreApplication::processEvents();

    EXPECT_FALSE(sheets.OffMainThread.load());
    EXPECT_GT(sheets.Switches.load(), 0);
    std::lock_guard<std::mutex> guard(router.GetLock());
    EXPECT_EQ(counter.Value, Threads * Frames);
    TNKElementData::SetHost(nullptr);
}

} // namespace
