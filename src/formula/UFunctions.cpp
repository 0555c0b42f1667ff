/*
 * Implements the operator semantics, the built-in functions and the table of function definitions.
 * Stateless built-ins are plain functions of an argument array. The interpreter can call them in
 * place, while PureRoutine adapts them to the value stack for unfused code. Functions with
 * effects, sheet and ans, pop and push the stack themselves. RegisterBuiltinFunctions fills
 * FunctionTable from slot 1 on and leaves the remaining slots null.
 */
#include "UFunctions.h"

#include "UInterpreter.h"
#include "uNKElementData.h"
#include "uNumberText.h"
#include "uSheetRelay.h"
#include "uTrace.h"

#include <QDateTime>

#include <cmath>

// Slot 0 is never filled, and the extra slot keeps a null after the last usable entry.
TFunctionDefins *FunctionTable[FunctionTableSize + 1];

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Binary exponentiation for whole exponents; the exponent's magnitude is at most 2^31 - 1.
double IntPower(double a, int64_t e)
{
    const bool negative = e < 0;
    // Example: a = 3 and e = 5 give m = 101 in binary. The result becomes 3 with base 9, base then
    // becomes 81, and the result ends as 3 * 81 = 243.
    uint64_t m = negative ? uint64_t(-e) : uint64_t(e);
    double result = 1;
    double base = a;
    while (m) {
        if (m & 1)
            result *= base;
        base *= base;
        m >>= 1;
    }
    // A negative exponent gives the reciprocal, so 2^-3 becomes 1/8.
    return negative ? 1 / result : result;
}

template <int Index> void OperatorRoutineImpl(TUPNStack &st)
{
    // The right operand is on top, so it is popped first.
    const double b = st.Pop();
    const double a = st.Pop();
    st.Push(ApplyOperator(Index, a, b));
}

TUPNStack &S() { return UPNStack(); }

void Push(double v) { S().Push(v); }
double Pop() { return S().Pop(); }

// ---- built-in functions ------------------------------------------------------------------------
// Stateless functions are written once as pure functions of their arguments (a[0] is the first
// argument written); PureRoutine adapts them to the stack for the unfused code path.

void PureRoutine(TFunctionDefins &self, int n)
{
    // The array has one extra slot for the overflow case below.
    double args[TUPNStack::Capacity + 1];
    if (n <= TUPNStack::Capacity) {
        // Pops in reverse, so args[0] ends as the first argument written.
        for (int i = n - 1; i >= 0; --i)
            args[i] = Pop();
        Push(self.Pure(args, n));
        return;
    }
    // More arguments than the stack holds: after Capacity pops it is empty, so the earliest
    // arguments all pop as 0. Only min, max and null take that many; for them one 0 stands for
    // any number of zeros.
    for (int i = TUPNStack::Capacity; i >= 1; --i)
        args[i] = Pop();
    for (int i = TUPNStack::Capacity; i < n; ++i)
        Pop();
    args[0] = 0;
    Push(self.Pure(args, TUPNStack::Capacity + 1));
}

// A NaN last argument stays the result; other NaN arguments never win a comparison.
double FnMin(const double *a, int n)
{
    // The scan goes backwards from the last argument, so on equal values the earliest one is kept.
    double r = a[n - 1];
    for (int i = n - 2; i >= 0; --i)
        if (a[i] < r)
            r = a[i];
    return r;
}

double FnMax(const double *a, int n)
{
    double r = a[n - 1];
    for (int i = n - 2; i >= 0; --i)
        if (a[i] > r)
            r = a[i];
    return r;
}

double FnPi(const double *, int) { return M_PI; }

double FnIf(const double *a, int n)
{
    const double otherwise = n == 3 ? a[2] : 0;
    // The strict greater-than makes a condition of exactly TruthThreshold count as false here, but
    // true for "and".
    return static_cast<long double>(a[0]) > TruthThreshold ? a[1] : otherwise;
}

double FnSin(const double *a, int) { return std::sin(a[0]); }
double FnCos(const double *a, int) { return std::cos(a[0]); }
double FnTan(const double *a, int) { return std::tan(a[0]); }
double FnArcSin(const double *a, int) { return a[0] < -1 || a[0] > 1 ? NaN : std::asin(a[0]); }
double FnArcCos(const double *a, int) { return a[0] < -1 || a[0] > 1 ? NaN : std::acos(a[0]); }
// atan2(x, 1) gives the same value as atan(x).
double FnArcTan(const double *a, int) { return std::atan2(a[0], 1.0); }
double FnDeg(const double *a, int) { return a[0] * 180 / M_PI; }
double FnRad(const double *a, int) { return a[0] * M_PI / 180; }
double FnSqrt(const double *a, int) { return a[0] < 0 ? NaN : std::sqrt(a[0]); }
// nroot(degree; radicand)
double FnNRoot(const double *a, int) { return a[1] < 0 ? NaN : PowerRule(a[1], 1 / a[0]); }
double FnEule(const double *, int) { return M_E; }
double FnLog(const double *a, int) { return a[0] <= 0 ? NaN : std::log10(a[0]); }
double FnLn(const double *a, int) { return a[0] <= 0 ? NaN : std::log(a[0]); }
double FnAbs(const double *a, int) { return std::fabs(a[0]); }

// The date packs into one number whose decimal digits read yyyymmdd, and the time's digits read
// hhmmss.
double DateNumber(const QDate &d) { return d.year() * 10000.0 + d.month() * 100 + d.day(); }
double TimeNumber(const QTime &t) { return t.hour() * 10000.0 + t.minute() * 100 + t.second(); }

double FnDateTime(const double *, int)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Shifting the date six decimal places leaves room for hhmmss, giving yyyymmddhhmmss.
    return DateNumber(now.date()) * 1000000.0 + TimeNumber(now.time());
}

double FnDate(const double *, int) { return DateNumber(QDate::currentDate()); }
double FnTime(const double *, int) { return TimeNumber(QTime::currentTime()); }
double FnNull(const double *, int) { return 0; }

double FnRound(const double *a, int n)
{
    if (n == 1)
        return double(RoundHalfUp(a[0]));
    // The digit count is rounded to a whole number, so a negative count rounds to tens, hundreds
    // and so on.
    const double scale = PowerRule(10, std::nearbyint(a[1]));
    return double(RoundHalfUp(a[0] * scale)) / scale;
}

double FnNot(const double *a, int) { return static_cast<long double>(a[0]) < TruthThreshold ? 1 : 0; }

double FnBitNot(const double *a, int)
{
    // The bit width is clamped to 1..32, so the mask keeps at most the low 32 bits.
    int64_t k = TruncInt64(a[1]);
    if (k < 1)
        k = 1;
    if (k > 32)
        k = 32;
    const int64_t mask = (int64_t(1) << k) - 1;
    // Example: bitnot(5; 4) gives mask 15, and 15 & ~5 = 10.
    return double(mask & ~TruncInt64(a[0]));
}

// Functions with effects beyond their arguments keep their own routines.

void FnSheet(TFunctionDefins &, int)
{
    const double x = Pop();
    TSheetHost *host = TNKElementData::Host();
    const int count = host ? host->SheetCount() : 1;
    const int shown = host ? host->ShownSheet() : 1;
    const double t = std::trunc(x);
    // The negated form also sends NaN here. Without a host, count and shown are both 1.
    if (!(t >= 1 && t <= count)) {
        Push(shown);
        return;
    }
    const int n = int(t);
    if (n != shown && host) {
        // The switch touches widgets, and evaluation runs under the router lock, maybe on a reader
        // thread: always hand it to the main thread's event loop.
        TSheetRelay::Request(n);
    }
    Push(n);
}

// PreviousValue is the instrument's value set before each evaluation, so ans yields the last
// result.
void FnAns(TFunctionDefins &, int) { Push(Interpreter().PreviousValue); }

} // namespace

void TraceDivideByZero() { qCDebug(lcFunctions) << "Runtime error: Divide by zero"; }

double PowerRule(double a, double b)
{
    // Checked first, so 0^0 and NaN^0 both give 1.
    if (b == 0)
        return 1;
    if (a == 0 && b > 0)
        return 0;
    // Whole exponents within IntPower's range use repeated multiplication, so negative bases work,
    // as in (-2)^3 = -8.
    if (b == std::trunc(b) && std::fabs(b) <= 2147483647.0)
        return IntPower(a, int64_t(b));
    return std::exp(b * std::log(a));   // NaN for a negative base
}

double ModRule(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return NaN;
    // Both operands are truncated toward zero. Example: 7.9 mod 2.5 becomes 7 % 2 = 1, and the
    // sign follows the left operand.
    const int64_t tb = TruncInt64(b);
    if (std::fabs(b) < 1e-10 || tb == 0) {
        TraceDivideByZero();
        return NaN;
    }
    if (tb == -1)
        return 0;           // also avoids the overflow of INT64_MIN % -1
    return double(TruncInt64(a) % tb);
}

TOperatorRoutine OperatorRoutine(int index)
{
    // Each operator gets its own template instance with the index fixed at compile time.
    switch (index) {
    case opEqual: return &OperatorRoutineImpl<opEqual>;
    case opNotEqual: return &OperatorRoutineImpl<opNotEqual>;
    case opLessEqual: return &OperatorRoutineImpl<opLessEqual>;
    case opLess: return &OperatorRoutineImpl<opLess>;
    case opGreaterEqual: return &OperatorRoutineImpl<opGreaterEqual>;
    case opGreater: return &OperatorRoutineImpl<opGreater>;
    case opPlus: return &OperatorRoutineImpl<opPlus>;
    case opMinus: return &OperatorRoutineImpl<opMinus>;
    case opMultiply: return &OperatorRoutineImpl<opMultiply>;
    case opDivide: return &OperatorRoutineImpl<opDivide>;
    case opPower: return &OperatorRoutineImpl<opPower>;
    case opMod: return &OperatorRoutineImpl<opMod>;
    case opAnd: return &OperatorRoutineImpl<opAnd>;
    case opOr: return &OperatorRoutineImpl<opOr>;
    case opXor: return &OperatorRoutineImpl<opXor>;
    case opBitAnd: return &OperatorRoutineImpl<opBitAnd>;
    case opBitOr: return &OperatorRoutineImpl<opBitOr>;
    case opBitXor: return &OperatorRoutineImpl<opBitXor>;
    // The structural tokens and unknown indices have no routine.
    default: return nullptr;
    }
}

void RegisterBuiltinFunctions()
{
    struct Row {
        const char *name;
        TPureFunction pure;         // stateless: evaluated in place
        TFunctionRoutine routine;   // otherwise its own routine
        bool varArgs;
        int minArgs;
        int maxArgs;
    };
    // MaxArgs 0 means no upper limit, and MinArgs is the exact count when varArgs is false.
    static const Row rows[] = {
        {"min", FnMin, nullptr, true, 1, 0},        {"max", FnMax, nullptr, true, 1, 0},
        {"pi", FnPi, nullptr, false, 0, 0},         {"sheet", nullptr, FnSheet, false, 1, 0},
        {"if", FnIf, nullptr, true, 2, 3},          {"sin", FnSin, nullptr, false, 1, 0},
        {"cos", FnCos, nullptr, false, 1, 0},       {"tan", FnTan, nullptr, false, 1, 0},
        {"arcsin", FnArcSin, nullptr, false, 1, 0}, {"arccos", FnArcCos, nullptr, false, 1, 0},
        {"arctan", FnArcTan, nullptr, false, 1, 0}, {"deg", FnDeg, nullptr, false, 1, 0},
        {"rad", FnRad, nullptr, false, 1, 0},       {"sqrt", FnSqrt, nullptr, false, 1, 0},
        {"nroot", FnNRoot, nullptr, false, 2, 0},   {"eule", FnEule, nullptr, false, 0, 0},
        {"log", FnLog, nullptr, false, 1, 0},       {"ln", FnLn, nullptr, false, 1, 0},
        {"abs", FnAbs, nullptr, false, 1, 0},       {"datetime", FnDateTime, nullptr, false, 0, 0},
        {"date", FnDate, nullptr, false, 0, 0},     {"time", FnTime, nullptr, false, 0, 0},
        {"null", FnNull, nullptr, true, 1, 0},      {"ans", nullptr, FnAns, false, 0, 0},
        {"round", FnRound, nullptr, true, 1, 2},    {"not", FnNot, nullptr, false, 1, 0},
        {"bitnot", FnBitNot, nullptr, false, 2, 0},
    };
    // Static storage keeps the table's pointers valid after return. Each call overwrites the same
    // objects.
    static TFunctionDefins definitions[std::size(rows)];
    // Clears every slot so stale entries cannot remain after the last registered one.
    for (auto &slot : FunctionTable)
        slot = nullptr;
    int slot = 1;
    for (size_t i = 0; i < std::size(rows); ++i) {
        if (slot > FunctionTableSize) {
            qCWarning(lcFunctions) << "Internal Error: Functions-Array too small";
            break;
        }
        const Row &r = rows[i];
        // Pure functions get PureRoutine as their routine, so the unfused path can still call them
        // through Routine.
        definitions[i] = TFunctionDefins(QString::fromLatin1(r.name),
                                         r.pure ? PureRoutine : r.routine, r.varArgs, r.minArgs,
                                         r.maxArgs);
        definitions[i].Pure = r.pure;
        FunctionTable[slot++] = &definitions[i];
    }
}
