/*
 * Tests the formula interpreter's value stack and its three evaluation paths: plain, fused and
 * traced. The stack tests overfill the stack and pop it while empty, and read the logged messages
 * through ScopedTrace. HandCode builds code lists token by token and runs them through the shared
 * Interpreter() object, so StackShapes can feed stack shapes the parser never produces. Before
 * each case the global stack is seeded with a stray 123, which proves that every run starts from
 * an empty stack. The fixture tests compile real formulas and check channel reads, ans(), and that
 * all paths agree over successive evaluations.
 */
#include "formula_fixture.h"

#include "UFunctions.h"

using namespace formulatest;

namespace {

TEST(UPNStack, HoldsAThousandValuesAndDropsTheNext)
{
    TUPNStack stack;
    for (int i = 1; i <= 1000; ++i)
        stack.Push(i);
    EXPECT_EQ(stack.Count, 1000);
    {
        // The trace captures the messages raised inside this block, so Contains checks only the
        // overflow caused here.
        ScopedTrace trace;
        // The push is refused and logged rather than failing, so Count stays at 1000.
        stack.Push(1001);
        EXPECT_TRUE(ScopedTrace::Contains("Overflow of UPNStack, max 1000 Items"));
    }
    EXPECT_EQ(stack.Count, 1000);
    EXPECT_EQ(stack.Pop(), 1000) << "the dropped value never reached the top";
}

TEST(UPNStack, PopFromEmptyGivesZero)
{
    TUPNStack stack;
    stack.Push(7);
    EXPECT_EQ(stack.Pop(), 7);
    {
        ScopedTrace trace;
        // An empty pop logs a message and yields 0 instead of failing, and Count does not go
        // negative.
        EXPECT_EQ(stack.Pop(), 0);
        EXPECT_TRUE(ScopedTrace::Contains("Cant perform pop operation from empty UPNstack!"));
    }
    EXPECT_EQ(stack.Count, 0);
    stack.Push(3);
    EXPECT_EQ(stack.Pop(), 3) << "an empty pop leaves the stack usable";
}

// Builds code lists by hand, for stack shapes no parsed formula produces.
class HandCode {
public:
    HandCode &Const(double v)
    {
        // Tokens owns each token through a unique_ptr, so the pointer stored in Code stays valid
        // when the vector grows; Tokens must outlive Code.
        Tokens.push_back(std::make_unique<TRealToken>(v));
        Code.push_back(MakeCodeItem(Tokens.back().get()));
        return *this;
    }
    HandCode &Op(int index)
    {
        // The operator's routine comes straight from OperatorTable at the same index, as a parsed
        // operator token would carry it.
        Tokens.push_back(std::make_unique<TOperatorToken>(index, OperatorTable[index].Routine));
        Code.push_back(MakeCodeItem(Tokens.back().get()));
        return *this;
    }
    HandCode &Call(const char *name, int argCount)
    {
        TFunctionDefins *def = nullptr;
        // The scan starts at index 1 and stops at the first null entry; it does not break on a
        // match, so the last entry with the name wins.
        for (int i = 1; i <= FunctionTableSize && FunctionTable[i]; ++i)
            if (FunctionTable[i]->Name == QLatin1String(name))
                def = FunctionTable[i];
        EXPECT_NE(def, nullptr) << name;
        auto token = std::make_unique<TFunctionToken>(def, def->Routine);
        // ArgCount is set by hand, so a call can ask for more arguments than the code pushed.
        token->ArgCount = argCount;
        Tokens.push_back(std::move(token));
        Code.push_back(MakeCodeItem(Tokens.back().get()));
        return *this;
    }
    double Run(TEvalPath path)
    {
        std::unique_ptr<ScopedTrace> trace;
        if (path == TEvalPath::Traced)
            trace = std::make_unique<ScopedTrace>();
        // Only the fused path gets a built program; the plain and traced paths run with an empty
        // TProgram.
        Program = path == TEvalPath::Fused ? BuildProgram(Code) : TProgram{};
        // The interpreter is shared, and it is pointed at this object's Code and Program, so h
        // must stay alive until Interpret returns.
        TInterpreter &in = Interpreter();
        in.Code = &Code;
        in.Program = &Program;
        in.Interpret();
        return in.Result;
    }

    TTokenList Tokens;
    TCodeList Code;
    TProgram Program;
};

struct StackCase {
    const char *name;
    std::function<void(HandCode &)> build;
    double expected;
};

// Every evaluation path must give the stack rules' result for every stack shape.
TEST(Interpreter, StackShapes)
{
    InitFormulaEngine();
    const StackCase cases[] = {
        {"several values left: the top one wins", [](HandCode &h) { h.Const(1).Const(2).Const(3); },
         3},
        {"operator result on top of a leftover",
         [](HandCode &h) { h.Const(9).Const(2).Const(5).Op(opMinus); }, -3},
        {"empty code gives 0", [](HandCode &) {}, 0},
        {"operator with one operand: the missing left one is 0",
         [](HandCode &h) { h.Const(5).Op(opMinus); }, -5},
        {"function with missing arguments", [](HandCode &h) { h.Const(4).Call("max", 3); }, 4},
        // 1000 values fit and the 1001st is dropped; adding up what is left must see all 1000.
        {"stack overflow drops only the 1001st value",
         [](HandCode &h) {
             // 1000 ones fill the stack, and the 50 is the 1001st push, so it is dropped. The 999
             // additions then sum the ones to 1000; had the 50 been kept, the result would differ.
             for (int i = 0; i < 1000; ++i)
                 h.Const(1);
             h.Const(50);
             for (int i = 0; i < 999; ++i)
                 h.Op(opPlus);
         },
         1000},
        // Regression: a stateless function with more arguments than the stack holds skipped the
        // pops beyond the capacity, so min never saw the 0 an empty stack gives.
        {"arguments beyond the stack's capacity pop as 0",
         [](HandCode &h) {
             // 1000 fives fit and the 1001st is dropped. min's 1001 pops take the 1000 fives plus
             // one empty pop that yields 0, so the minimum is 0.
             for (int i = 0; i < 1001; ++i)
                 h.Const(5);
             h.Call("min", 1001);
         },
         0},
        {"the stack is emptied before each run", [](HandCode &h) { h.Op(opPlus); }, 0},
    };
    for (TEvalPath path : {TEvalPath::Plain, TEvalPath::Fused, TEvalPath::Traced}) {
        for (const StackCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " (" + PathName(path) + ")");
            UPNStack().Clear();
            // The last case expects 0 from a lone plus; it would see 123 if a run did not empty
            // the stack first.
            UPNStack().Push(123); // left over from somewhere else
            HandCode h;
            c.build(h);
            ExpectNumber(h.Run(path), c.expected);
        }
    }
}

class InterpreterRun : public FormulaFixture {};

TEST_F(InterpreterRun, ReadsChannelValuesAtEvaluationTime)
{
    TNKElementData &e = Add(1, "#5+1");
    CompileAll();
    TDynaFunctionManager::Calculate(&e);
    EXPECT_EQ(e.Value, 1) << "a channel that never received anything reads 0";
    SetChannel(5, 12.3);
    TDynaFunctionManager::Calculate(&e);
    EXPECT_DOUBLE_EQ(e.Value, 13.3);
    // -1 + 1 gives 0, which shows the negative channel value is read as it stands.
    SetChannel(5, -1);
    TDynaFunctionManager::Calculate(&e);
    EXPECT_EQ(e.Value, 0);
}

// ans() yields the instrument's value before the evaluation.
TEST_F(InterpreterRun, AnsIsThePreviousValue)
{
    TNKElementData &e = Add(1, "ans()+#1");
    CompileAll();
    e.Value = 41;
    SetChannel(1, 1);
    // ans() returns the value stored by the previous evaluation. Starting from 41 with #1 = 1, the
    // three evaluations give 41+1 = 42, then 43, then 44.
    EXPECT_EQ(Sequence(e, 3), (std::vector<double>{42, 43, 44}));

    TNKElementData &other = Add(1, "ans()");
    CompileAll();
    other.Value = -2.5;
    TDynaFunctionManager::Calculate(&other);
    EXPECT_EQ(other.Value, -2.5) << "each instrument sees its own value";
}

// Functions with state of their own (memory functions, ans) run as routines on the stack object in
// the middle of fused steps; the stack must be handed over intact in both directions.
TEST_F(InterpreterRun, AllEvaluationPathsAgree)
{
    // Each formula mixes a stateful function with channel reads on both sides of an operator. This
    // forces the stack to be handed between fused steps and routine calls.
    const char *formulas[] = {
        "count()-#1",          "#1-count()",         "last(#1)-#2",    "3-floatavg(#1;2)",
        "seqmax(#1)*#2+1",     "#2-seqmin(#1)/2",    "ans()-#1",       "#1-ans()*#2",
        "if(count()>1;#1;#2)", "max(#1;last(#2);3)", "z(#1-#2)+z(#2)", "-count()+#1 mod 3",
    };
    struct Values {
        double a, b;
    };
    // NaN, infinities, extreme magnitudes and 2^31 check that the paths agree on special and
    // overflowing values, not only on ordinary ones.
    const Values values[] = {{4.75, 3},   {-2, 0},         {0, -0.5},         {NaN, 2},
                             {Inf, -Inf}, {1e300, 1e-300}, {-7, 2147483648.0}};
    for (const char *f : formulas) {
        SCOPED_TRACE(f);
        // Clearing the sheets and owned elements gives each formula fresh instruments, so no
        // memory-function state carries over from the previous formula.
        Host.Sheets.assign(1, {});
        Owned.clear();
        TNKElementData *byPath[3];
        // One instrument per path, indexed by the TEvalPath value, keeps each path's
        // memory-function state separate, so all three advance in step.
        for (TNKElementData *&e : byPath)
            e = &Add(1, f);
        CompileAll();
        ASSERT_FALSE(byPath[int(TEvalPath::Fused)]->Program.empty()) << "nothing fused";
        for (const Values &v : values) { // successive evaluations: memory functions move on
            SCOPED_TRACE(testing::Message() << "#1=" << v.a << " #2=" << v.b);
            SetChannel(1, v.a);
            SetChannel(2, v.b);
            double results[3];
            for (int p = 0; p < 3; ++p) {
                // Resetting Value to 5 gives ans() the same previous value on every path;
                // otherwise each path would see its own last result.
                byPath[p]->Value = 5; // for ans()
                results[p] = EvaluateOn(*byPath[p], TEvalPath(p));
            }
            ExpectNumber(results[int(TEvalPath::Fused)], results[int(TEvalPath::Plain)]);
            ExpectNumber(results[int(TEvalPath::Traced)], results[int(TEvalPath::Plain)]);
        }
    }
}

} // namespace
