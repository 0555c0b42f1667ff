// Instruments and lookup tables deleted between two compilations (in edit mode) must never be
// reached by a frame that arrives before the next compilation.

#include "formula_fixture.h"

using namespace formulatest;

namespace {

TEST(Lifetime, DeletedInstrumentsLeaveEveryList)
{
    TTerminal router;
    TestSheetHost host;
    auto kept = std::make_unique<CountingInstrument>();
    auto gone = std::make_unique<CountingInstrument>();
    auto out = std::make_unique<CountingInstrument>();
    for (auto *e : {kept.get(), gone.get()}) {
        e->Mode = 1;
        e->Source = QStringLiteral("#5+1");
        e->InDisplayList = true;
    }
    out->Mode = 3;
    out->Source = QStringLiteral("#5");
    host.Sheets[0] = {kept.get(), gone.get(), out.get()};
    TNKElementData::SetHost(&host);
    TDynaFunctionManager::CompileAll();
    ASSERT_EQ(router.Channel(5).Readers.Count, 2);
    ASSERT_EQ(router.Channel(5).Writers.Count, 1);

    host.Sheets[0] = {kept.get()};
    gone.reset();
    out.reset();
    EXPECT_EQ(router.Channel(5).Readers.Count, 1);
    EXPECT_EQ(router.Channel(5).Writers.Count, 0);
    EXPECT_EQ(TNKElementData::DisplayList(), std::vector<TNKElementData *>{kept.get()});

    // Simulated reception in edit mode reaches only what is left.
    EXPECT_TRUE(router.ProcessCommand(QByteArray("#5F2;"), nullptr, true));
    TNKElementData::UpdateAllDisplays();
    EXPECT_EQ(kept->ValuesReceived, 1);
    EXPECT_EQ(kept->ShownValue, 3);
    TNKElementData::SetHost(nullptr);
}

TEST(Lifetime, DeletedLookupTableUnwiresTheFormulasThatCallIt)
{
    TTerminal router;
    TestSheetHost host;
    auto table = std::make_unique<TestLookupTable>(QStringLiteral("gain"),
                                                   [](double x) { return 10 * x; });
    CountingInstrument user;
    user.Mode = 1;
    user.Source = QStringLiteral("gain(#5)");
    host.Sheets[0] = {table.get(), &user};
    TNKElementData::SetHost(&host);
    TDynaFunctionManager::CompileAll();
    ASSERT_TRUE(user.FormulaOk);
    router.ProcessCommand(QByteArray("#5F2;"), nullptr, true);
    EXPECT_EQ(user.Value, 20);

    host.Sheets[0] = {&user};
    table.reset();
    EXPECT_FALSE(router.ProcessCommand(QByteArray("#5F3;"), nullptr, true));
    EXPECT_EQ(user.ValuesReceived, 1);

    // The next compilation finds no such function any more.
    TDynaFunctionManager::CompileAll();
    EXPECT_FALSE(user.FormulaOk);
    TNKElementData::SetHost(nullptr);
}

} // namespace
