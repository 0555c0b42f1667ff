#pragma once
// The postfix interpreter and its engine-wide value stack. Evaluation allocates nothing: the stack
// is a fixed array and the code holds pre-decoded references. Used only under the router lock.

#include "UFunctions.h"
#include "UParser.h"

#include <QLoggingCategory>

class TUPNStack {
public:
    static constexpr int Capacity = 1000;

    void Push(double value);        // dropped (with a trace line) when the stack is full
    double Pop();                   // 0 (with a trace line) when the stack is empty
    void Clear() { Count = 0; }

    double Items[Capacity] = {};
    int Count = 0;
};

// The postfix code compiled once more for speed: an operand push followed by a binary operator is
// fused into one step, and stateless functions run in place on the stack. Built from a code list
// by BuildProgram; evaluates exactly as the code list does.
struct TFastItem {
    enum TOp : uint8_t {
        Const,          // push K
        Chan,           // push *A
        Bin,            // pop b, pop a, push a op b
        BinConst,       // top := top op K
        BinChan,        // top := top op *A
        ChanBinConst,   // push *A op K
        ChanBinChan,    // push *A op *B
        ConstBinChan,   // push K op *A
        CallPure,       // replace the ArgCount arguments by Pure(arguments)
        CallRoutine,    // the function's own routine on the stack object
        PushChanChan,   // push *A, push *B (arguments of a function, for example)
        PushConstConst, // push K, push K2
        PushChanConst,  // push *A, push K
        PushConstChan,  // push K, push *A
    };
    uint16_t Step = 0;              // Op * 32 + Oper: one dispatch per step
    TOp Op = Const;
    uint8_t Oper = 0;               // operator index for the binary forms
    int ArgCount = 0;
    double K = 0;
    double K2 = 0;
    const double *A = nullptr;
    const double *B = nullptr;
    TPureFunction Pure = nullptr;
    TFunctionDefins *Function = nullptr;
    TFunctionRoutine Routine = nullptr;
};
using TProgram = std::vector<TFastItem>;

TProgram BuildProgram(const TCodeList &code);

class TInterpreter {
public:
    void Interpret();               // runs Program when given, else Code; writes Result
    // Evaluates without trace and returns the result (Program when not empty, else Code).
    double Run(const TProgram &program, const TCodeList &code);
    static bool Traced();

    const TCodeList *Code = nullptr;
    const TProgram *Program = nullptr;  // optional, derived from Code
    double PreviousValue = 0;       // what "ans()" yields
    double Result = 0;

private:
    void InterpretCode();           // the plain code, traced when the trace is on
};

// Runs a program on the stack starting at base; returns one past the top value.
double *RunProgram(const TProgram &program, double *base);

// The one stack and the one evaluation context of the engine.
extern TUPNStack gUPNStack;
extern TInterpreter gInterpreter;
extern const QLoggingCategory *const gInterpreterTrace;
inline TUPNStack &UPNStack() { return gUPNStack; }
inline TInterpreter &Interpreter() { return gInterpreter; }

inline bool TInterpreter::Traced() { return gInterpreterTrace->isDebugEnabled(); }

// Runs a checked program without trace; Code is used only when the program is empty.
inline double TInterpreter::Run(const TProgram &program, const TCodeList &code)
{
    double *const base = gUPNStack.Items;
    double *sp;
    if (Q_LIKELY(!program.empty())) {
        const TFastItem &first = program.front();
        // A formula such as "#5+1" is one fused step: no loop, no second dispatch.
        if (program.size() == 1 && first.Op == TFastItem::ChanBinConst) {
            gUPNStack.Count = 0;
            return ApplyOperator(first.Oper, *first.A, first.K);
        }
        sp = RunProgram(program, base);
        gUPNStack.Count = int(sp - base) - 1;
        return sp[-1];
    }
    Code = &code;
    Program = nullptr;
    InterpretCode();
    return Result;
}

// Inline, because it runs for every value that reaches a formula.
inline void TInterpreter::Interpret()
{
    if (Q_LIKELY(!gInterpreterTrace->isDebugEnabled()) && Program && !Program->empty())
        Result = Run(*Program, *Code);
    else
        InterpretCode();
}
