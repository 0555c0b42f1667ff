// The fused program must evaluate exactly as the plain postfix code: every formula below is
// compiled twice, one copy runs its program and the other its code list, under many channel
// values; the results must be identical to the bit (NaN included).

#include "formula_fixture.h"

#include <cstring>

using namespace formulatest;

namespace {

bool SameBits(double a, double b)
{
    if (std::isnan(a) && std::isnan(b))
        return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(FusedProgram, EvaluatesExactlyAsThePostfixCode)
{
    const char *formulas[] = {
        "#5+1", "1+#5", "#5-#6", "#5*#6+#7", "#5/#6", "2^#5", "#5^2", "#5 mod 3", "7 mod #5",
        "#5 and #6", "#5 or 0", "#5 xor #6", "#5 bitand 3", "#5 bitor #6", "#5 bitxor #6",
        "#5==#6", "#5/=#6", "#5<#6", "#5<=#6", "#5>#6", "#5>=#6",
        "-#5", "-(#5+#6)*2", "(1+2)*3", "1+2*3-4/5", "8-2-1", "2^3^2",
        "sqrt(#3*#3+#4*#4)", "if(#7>10;1;0)", "if(#5;#6)", "max(#1;#2;#3)", "min(#1;2;#3;4)",
        "#1*2+#2/3-#3", "round(#5;2)", "round(#5)", "nroot(3;#5)", "bitnot(#5;#6)", "abs(-#5)",
        "sin(#5)+cos(#6)*tan(#7)", "arcsin(#5)+arccos(#5)+arctan(#5)", "deg(#5)+rad(#6)",
        "log(#5)+ln(#6)", "pi()*eule()", "null(#5;#6)+1", "not(#5)", "ans()+#5",
        "max(#5)", "min(#5;#5)", "#5", "3", "2.5", "#5 and #6 or #7", "1+(2+(3+(4+#5)))",
    };
    const double values[] = {0, 1, -1, 2.5, -2.7, 12.3, 1e-6, 1e300, -1e-300, NaN, Inf, -Inf, 1000};

    TTerminal router;
    TestSheetHost host;
    std::vector<std::unique_ptr<TNKElementData>> fused, plain;
    for (const char *f : formulas) {
        for (auto *list : {&fused, &plain}) {
            list->push_back(std::make_unique<TNKElementData>());
            list->back()->Mode = 1;
            list->back()->Source = QString::fromLatin1(f);
            host.Sheets[0].push_back(list->back().get());
        }
    }
    TNKElementData::SetHost(&host);
    TDynaFunctionManager::CompileAll();

    for (size_t i = 0; i < plain.size(); ++i) {
        ASSERT_TRUE(fused[i]->FormulaOk) << formulas[i];
        ASSERT_FALSE(fused[i]->Program.empty()) << formulas[i];
        plain[i]->Program.clear();
    }
    for (double a : values) {
        for (double b : values) {
            for (int ch = 1; ch <= 7; ++ch)
                router.Channel(ch).Value = (ch % 2) ? a : b;
            for (size_t i = 0; i < plain.size(); ++i) {
                TDynaFunctionManager::Calculate(fused[i].get());
                TDynaFunctionManager::Calculate(plain[i].get());
                ASSERT_TRUE(SameBits(fused[i]->Value, plain[i]->Value))
                    << formulas[i] << " with " << a << ", " << b << ": " << fused[i]->Value
                    << " vs " << plain[i]->Value;
                EXPECT_EQ(UPNStack().Count, 0) << formulas[i];
            }
        }
    }
    TNKElementData::SetHost(nullptr);
}

// Code that would overflow the stack is not fused and keeps the stack's drop rule.
TEST(FusedProgram, StackOverflowFallsBackToThePostfixCode)
{
    QString source = QStringLiteral("max(");
    for (int i = 0; i < 1005; ++i)
        source += (i ? QStringLiteral(";") : QString()) + QString::number(i % 7);
    source += u')';

    TTerminal router;
    TestSheetHost host;
    TNKElementData e;
    e.Mode = 1;
    e.Source = source;          // longer than an edited source may be, as a file could hold
    host.Sheets[0].push_back(&e);
    TNKElementData::SetHost(&host);
    TDynaFunctionManager::CompileAll();
    ASSERT_TRUE(e.FormulaOk);
    EXPECT_TRUE(e.Program.empty());
    TDynaFunctionManager::Calculate(&e);
    EXPECT_EQ(e.Value, 6);
    TNKElementData::SetHost(nullptr);
}

} // namespace
