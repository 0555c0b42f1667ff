#pragma once
// Function definitions and what every operator and built-in function computes. Routines pop their
// operands from the value stack (right operand, or last argument, first) and push one result.

#include "ULexer.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>

class TUPNStack;

// A function without state or side effects on the stack: computes its result from its arguments
// (args[0] is the first one written). The interpreter calls it in place on the stack.
using TPureFunction = double (*)(const double *args, int argCount);

class TFunctionDefins {
public:
    TFunctionDefins() = default;
    TFunctionDefins(QString name, TFunctionRoutine routine, bool varArgs, int minArgs, int maxArgs)
        : Routine(routine), Name(std::move(name)), VarArgs(varArgs), MinArgs(minArgs),
          MaxArgs(maxArgs) {}
    virtual ~TFunctionDefins() = default;

    TFunctionRoutine Routine = nullptr;
    QString Name;           // lower case, at most 20 characters
    bool VarArgs = false;
    int MinArgs = 0;        // exact count without VarArgs, minimum with
    int MaxArgs = 0;        // maximum with VarArgs; 0 = no limit
    TPureFunction Pure = nullptr;   // set for stateless built-ins; their Routine wraps it
};

// Built-in function table: 1-based, ends at the first empty slot.
constexpr int FunctionTableSize = 100;
extern TFunctionDefins *FunctionTable[FunctionTableSize + 1];
void RegisterBuiltinFunctions();

// A value counts as true from this threshold on ("and", "or", "xor", "not"); "if" needs more.
constexpr long double TruthThreshold = 1e-6L;

inline bool IsTrue(double v) { return !(static_cast<long double>(v) < TruthThreshold); }

// trunc toward zero into 64 bits; NaN and out-of-range values saturate instead of being undefined.
inline int64_t TruncInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

double PowerRule(double a, double b);     // "^", also used by nroot, round and bitnot
double ModRule(double a, double b);       // "mod"
void TraceDivideByZero();

// Binary operator semantics (a left, b right); index as in the operator table.
inline double ApplyOperator(int index, double a, double b)
{
    switch (index) {
    case opPlus: return a + b;
    case opMinus: return a - b;
    case opMultiply: return a * b;
    case opDivide:
        if (b == 0) {
            TraceDivideByZero();
            return std::numeric_limits<double>::quiet_NaN();
        }
        return a / b;
    case opPower: return PowerRule(a, b);
    case opMod: return ModRule(a, b);
    case opEqual: return a == b ? 1 : 0;
    case opNotEqual: return a != b ? 1 : 0;
    case opLessEqual: return a <= b ? 1 : 0;
    case opLess: return a < b ? 1 : 0;
    case opGreaterEqual: return a >= b ? 1 : 0;
    case opGreater: return a > b ? 1 : 0;
    case opAnd: return IsTrue(a) && IsTrue(b) ? 1 : 0;
    case opOr: // NaN counts as false here
        return (static_cast<long double>(a) >= TruthThreshold ||
                static_cast<long double>(b) >= TruthThreshold) ? 1 : 0;
    case opXor: return IsTrue(a) != IsTrue(b) ? 1 : 0;
    case opBitAnd: return double(TruncInt64(a) & TruncInt64(b));
    case opBitOr: return double(TruncInt64(a) | TruncInt64(b));
    case opBitXor: return double(TruncInt64(a) ^ TruncInt64(b));
    default: return std::numeric_limits<double>::quiet_NaN();
    }
}

// The evaluation routine of a binary operator (null for "(", ")", ",", ";", "=").
TOperatorRoutine OperatorRoutine(int index);
