/*
 * Evaluates compiled formulas on the shared value stack gUPNStack. BuildProgram checks the stack
 * depth of parsed code and fuses pushes into the operator or push steps that follow them.
 * RunProgram then runs the fused steps with a raw stack pointer and a single switch on Step.
 * InterpretCode runs the plain code item by item through the stack's checked Push and Pop and
 * writes the trace lines. CallRoutine steps hand the stack to routines that use Push and Pop.
 * gUPNStack.Count is therefore synchronised before and after each of those calls and at the end.
 */
#include "UInterpreter.h"

#include "UFunctions.h"
#include "uTrace.h"


// A single shared stack and interpreter, so evaluations must not overlap.
TUPNStack gUPNStack;
TInterpreter gInterpreter;
const QLoggingCategory *const gInterpreterTrace = &lcInterpreter();

namespace {
// Combines the step kind and the operator index into one switch value. This needs operator indices
// below 32: step kind 2 with operator 8 gives 72.
constexpr int StepCode(int op, int oper) { return op * 32 + oper; }
} // namespace

double *RunProgram(const TProgram &program, double *sp)
{
    // One dispatch per step: the operator of a binary step is part of the case label, so the
    // compiler resolves it at build time and the step is a handful of instructions.
#define NK_OPERATORS(X, FORM)                                                                      \
    X(FORM, 1) X(FORM, 7) X(FORM, 8) X(FORM, 9) X(FORM, 10) X(FORM, 11) X(FORM, 12) X(FORM, 13)   \
    X(FORM, 14) X(FORM, 15) X(FORM, 16) X(FORM, 17) X(FORM, 18) X(FORM, 19) X(FORM, 20)           \
    X(FORM, 21) X(FORM, 22) X(FORM, 23)
// Both operands are on the stack. The result replaces the left one and the stack shrinks by one.
#define NK_BIN(FORM, O)                                                                            \
    case StepCode(TFastItem::Bin, O):                                                              \
        sp[-2] = ApplyOperator(O, sp[-2], sp[-1]);                                                 \
        --sp;                                                                                      \
        break;
// The left operand is on the stack and the constant is the right, so the depth stays the same.
#define NK_BINCONST(FORM, O)                                                                       \
    case StepCode(TFastItem::BinConst, O):                                                         \
        sp[-1] = ApplyOperator(O, sp[-1], f.K);                                                    \
        break;
#define NK_BINCHAN(FORM, O)                                                                        \
    case StepCode(TFastItem::BinChan, O):                                                          \
        sp[-1] = ApplyOperator(O, sp[-1], *f.A);                                                   \
        break;
// Neither operand is on the stack, so the result is a new push.
#define NK_CHANBINCONST(FORM, O)                                                                   \
    case StepCode(TFastItem::ChanBinConst, O):                                                     \
        *sp++ = ApplyOperator(O, *f.A, f.K);                                                       \
        break;
#define NK_CHANBINCHAN(FORM, O)                                                                    \
    case StepCode(TFastItem::ChanBinChan, O):                                                      \
        *sp++ = ApplyOperator(O, *f.A, *f.B);                                                      \
        break;
#define NK_CONSTBINCHAN(FORM, O)                                                                   \
    case StepCode(TFastItem::ConstBinChan, O):                                                     \
        *sp++ = ApplyOperator(O, f.K, *f.A);                                                       \
        break;
    // sp must point into gUPNStack.Items, because CallRoutine steps convert it to and from
    // gUPNStack.Count.
    for (const TFastItem &f : program) {
        switch (f.Step) {
        case StepCode(TFastItem::Const, 0):
            *sp++ = f.K;
            break;
        case StepCode(TFastItem::Chan, 0):
            *sp++ = *f.A;
            break;
        case StepCode(TFastItem::PushChanChan, 0):
            sp[0] = *f.A;
            sp[1] = *f.B;
            sp += 2;
            break;
        case StepCode(TFastItem::PushConstConst, 0):
            sp[0] = f.K;
            sp[1] = f.K2;
            sp += 2;
            break;
        case StepCode(TFastItem::PushChanConst, 0):
            sp[0] = *f.A;
            sp[1] = f.K;
            sp += 2;
            break;
        case StepCode(TFastItem::PushConstChan, 0):
            sp[0] = f.K;
            sp[1] = *f.A;
            sp += 2;
            break;
        case StepCode(TFastItem::CallPure, 0): {
            // The arguments sit in place on the stack. The result overwrites the first argument
            // and sp ends just above it.
            double *args = sp - f.ArgCount;
            *args = f.Pure(args, f.ArgCount);
            sp = args + 1;
            break;
        }
        case StepCode(TFastItem::CallRoutine, 0):
            // Count is synchronised before the call so the routine's Pop and Push see the current
            // top, and sp is reloaded from it afterwards.
            gUPNStack.Count = int(sp - gUPNStack.Items);
            f.Routine(*f.Function, f.ArgCount);
            sp = gUPNStack.Items + gUPNStack.Count;
            break;
        NK_OPERATORS(NK_BIN, 0)
        NK_OPERATORS(NK_BINCONST, 0)
        NK_OPERATORS(NK_BINCHAN, 0)
        NK_OPERATORS(NK_CHANBINCONST, 0)
        NK_OPERATORS(NK_CHANBINCHAN, 0)
        NK_OPERATORS(NK_CONSTBINCHAN, 0)
        default:
            // Steps whose code matches no case do nothing.
            break;
        }
    }
#undef NK_OPERATORS
#undef NK_BIN
#undef NK_BINCONST
#undef NK_BINCHAN
#undef NK_CHANBINCONST
#undef NK_CHANBINCHAN
#undef NK_CONSTBINCHAN
    // Count is synchronised so that callers reading the stack through gUPNStack see the final
    // depth.
    gUPNStack.Count = int(sp - gUPNStack.Items);
    return sp;
}

void TUPNStack::Push(double value)
{
    // When the stack is full, the value is dropped and Count is unchanged.
    if (Count >= Capacity) {
        qCDebug(lcInterpreter) << "Overflow of UPNStack, max 1000 Items";
        return;
    }
    Items[Count++] = value;
}

double TUPNStack::Pop()
{
    // An empty stack yields 0.
    if (Count <= 0) {
        qCDebug(lcInterpreter) << "Cant perform pop operation from empty UPNstack!";
        return 0;
    }
    return Items[--Count];
}

TProgram BuildProgram(const TCodeList &code)
{
    // Fusing changes when pushes happen, so it is only done for code that can neither overflow
    // nor underflow the stack; anything else runs unfused with the stack's own rules.
    int depth = 0, maxDepth = 0;
    // Simulates the stack depth over the code. Every push adds one, an operator nets minus one,
    // and a function with n arguments nets 1 - n.
    for (const TCodeItem &item : code) {
        switch (item.Op) {
        case TCodeItem::PushConst:
        case TCodeItem::PushChannel:
            ++depth;
            break;
        case TCodeItem::CallOperator:
            depth -= 1;
            // The depth is 0 or less after the operator when fewer than two values were present.
            // Example: the code "1 +" drops to 0 and yields an empty program.
            if (depth < 1)
                return {};
            break;
        case TCodeItem::CallFunction:
            // A function needs at least its ArgCount values on the stack.
            if (depth < item.ArgCount)
                return {};
            depth += 1 - item.ArgCount;
            break;
        }
        maxDepth = std::max(maxDepth, depth);
    }
    // The peak must fit in the stack, and at least one value must remain as the result.
    if (maxDepth > TUPNStack::Capacity || depth < 1)
        return {};

    TProgram out;
    out.reserve(code.size());
    for (const TCodeItem &item : code) {
        TFastItem f;
        switch (item.Op) {
        case TCodeItem::PushConst:
            f.Op = TFastItem::Const;
            f.K = item.Const;
            break;
        case TCodeItem::PushChannel:
            f.Op = TFastItem::Chan;
            f.A = item.ChannelValue;
            break;
        case TCodeItem::CallOperator: {
            // The operator index is kept for every binary form and later folded into Step.
            f.Oper = uint8_t(item.OperIndex);
            // A single push directly before the operator is its whole right operand; a single push
            // before that is its whole left operand.
            const size_t n = out.size();
            TFastItem *right = n >= 1 ? &out[n - 1] : nullptr;
            TFastItem *left = n >= 2 ? &out[n - 2] : nullptr;
            // Example: "ch5 2 *" is Chan followed by Const before the operator. It becomes one
            // ChanBinConst step with A = ch5 and K = 2, and the two pushes are removed.
            if (right && left && left->Op == TFastItem::Chan && right->Op == TFastItem::Const) {
                f.Op = TFastItem::ChanBinConst;
                f.A = left->A;
                f.K = right->K;
                out.resize(n - 2);
            } else if (right && left && left->Op == TFastItem::Chan &&
                       right->Op == TFastItem::Chan) {
                f.Op = TFastItem::ChanBinChan;
                f.A = left->A;
                f.B = right->A;
                out.resize(n - 2);
            } else if (right && left && left->Op == TFastItem::Const &&
                       right->Op == TFastItem::Chan) {
                f.Op = TFastItem::ConstBinChan;
                f.K = left->K;
                f.A = right->A;
                out.resize(n - 2);
            } else if (right && right->Op == TFastItem::Const) {
                f.Op = TFastItem::BinConst;
                f.K = right->K;
                out.resize(n - 1);
            } else if (right && right->Op == TFastItem::Chan) {
                f.Op = TFastItem::BinChan;
                f.A = right->A;
                out.resize(n - 1);
            } else {
                f.Op = TFastItem::Bin;
            }
            break;
        }
        case TCodeItem::CallFunction:
            f.ArgCount = item.ArgCount;
            f.Function = item.Function;
            f.Routine = item.Routine;
            // Functions with a Pure pointer are called in place on the stack. All other functions,
            // including those with a null Function, take the routine path.
            f.Pure = item.Function ? item.Function->Pure : nullptr;
            f.Op = f.Pure ? TFastItem::CallPure : TFastItem::CallRoutine;
            break;
        }
        out.push_back(f);
    }
    // Two plain pushes in a row become one step.
    TProgram merged;
    merged.reserve(out.size());
    for (const TFastItem &f : out) {
        TFastItem *prev = merged.empty() ? nullptr : &merged.back();
        const bool push = f.Op == TFastItem::Const || f.Op == TFastItem::Chan;
        // Only plain pushes merge, so a push already merged into a pair starts a new step.
        // Example: Chan, Chan, Const becomes PushChanChan followed by Const.
        if (push && prev && (prev->Op == TFastItem::Const || prev->Op == TFastItem::Chan)) {
            const bool prevChan = prev->Op == TFastItem::Chan;
            const bool chan = f.Op == TFastItem::Chan;
            if (prevChan && chan) {
                prev->Op = TFastItem::PushChanChan;
                prev->B = f.A;
            } else if (!prevChan && !chan) {
                prev->Op = TFastItem::PushConstConst;
                prev->K2 = f.K;
            } else if (prevChan) {
                prev->Op = TFastItem::PushChanConst;
                prev->K = f.K;
            } else {
                prev->Op = TFastItem::PushConstChan;
                prev->A = f.A;
            }
            continue;
        }
        merged.push_back(f);
    }
    out.swap(merged);
    for (TFastItem &f : out) {
        // This relies on Bin through ConstBinChan being contiguous in the step-kind enumeration.
        const bool binary = f.Op >= TFastItem::Bin && f.Op <= TFastItem::ConstBinChan;
        f.Step = uint16_t(StepCode(f.Op, binary ? f.Oper : 0));
    }
    return out;
}

void TInterpreter::InterpretCode()
{
    // The plain code, with the trace lines (which cost nothing while the trace is off).
    TUPNStack &st = gUPNStack;
    // Starts from an empty stack so that values from an earlier evaluation cannot leak in.
    st.Clear();
    qCDebug(lcInterpreter) << "## Interpreting";
    for (const TCodeItem &item : *Code) {
        switch (item.Op) {
        case TCodeItem::PushConst:
            // The token kind only picks the trace label, and the value pushed is the same either
            // way.
            if (item.Token && item.Token->Kind == tkInteger)
                qCDebug(lcInterpreter).nospace() << "PUSH_Int(" << item.Const << ")";
            else
                qCDebug(lcInterpreter).nospace() << "PUSH_Real(" << item.Const << ")";
            st.Push(item.Const);
            break;
        case TCodeItem::PushChannel:
            qCDebug(lcInterpreter).nospace()
                << "Channel(CH" << item.Channel << ":" << *item.ChannelValue << ")";
            st.Push(*item.ChannelValue);
            break;
        case TCodeItem::CallOperator: {
            qCDebug(lcInterpreter).nospace() << "Oprt(" << OperatorTable[item.OperIndex].Name << ")";
            // The right operand is popped first, as in the fused operator steps.
            const double b = st.Pop();
            const double a = st.Pop();
            st.Push(ApplyOperator(item.OperIndex, a, b));
            break;
        }
        case TCodeItem::CallFunction:
            qCDebug(lcInterpreter).nospace() << "Fct(" << item.Function->Name << ")";
            // Routines pop their own arguments and push their result on gUPNStack.
            item.Routine(*item.Function, item.ArgCount);
            break;
        }
    }
    // The top value is the result, or 0 if the stack ended empty.
    Result = st.Pop();
    qCDebug(lcInterpreter) << "Result = " << Result;
    qCDebug(lcInterpreter) << "End Interpreting";
}
