#include "UFunctions.h"

#include "UInterpreter.h"
#include "uNKElementData.h"
#include "uNumberText.h"
#include "uTrace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>

#include <cmath>

TFunctionDefins *FunctionTable[FunctionTableSize + 1];

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Binary exponentiation for whole exponents; the exponent's magnitude is at most 2^31 - 1.
double IntPower(double a, int64_t e)
{
    const bool negative = e < 0;
    uint64_t m = negative ? uint64_t(-e) : uint64_t(e);
    double result = 1;
    double base = a;
    while (m) {
        if (m & 1)
            result *= base;
        base *= base;
        m >>= 1;
    }
    return negative ? 1 / result : result;
}

template <int Index> void OperatorRoutineImpl(TUPNStack &st)
{
    const double b = st.Pop();
    const double a = st.Pop();
    st.Push(ApplyOperator(Index, a, b));
}

TUPNStack &S() { return UPNStack(); }

void Push(double v) { S().Push(v); }
double Pop() { return S().Pop(); }

// ---- built-in routines -------------------------------------------------------------------------

void FnMin(TFunctionDefins &, int n)
{
    double r = Pop();          // a NaN last argument stays the result
    for (int i = 1; i < n; ++i) {
        const double x = Pop();
        if (x < r)
            r = x;
    }
    Push(r);
}

void FnMax(TFunctionDefins &, int n)
{
    double r = Pop();
    for (int i = 1; i < n; ++i) {
        const double x = Pop();
        if (x > r)
            r = x;
    }
    Push(r);
}

void FnPi(TFunctionDefins &, int) { Push(M_PI); }

void FnSheet(TFunctionDefins &, int)
{
    const double x = Pop();
    TSheetHost *host = TNKElementData::Host();
    const int count = host ? host->SheetCount() : 1;
    const int shown = host ? host->ShownSheet() : 1;
    const double t = std::trunc(x);
    if (!(t >= 1 && t <= count)) {
        Push(shown);
        return;
    }
    const int n = int(t);
    if (n != shown && host) {
        // The switch touches widgets, and evaluation runs under the router lock, maybe on a reader
        // thread: always hand it to the main thread's event loop.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [n] {
                if (TSheetHost *h = TNKElementData::Host())
                    h->ShowSheet(n);
            }, Qt::QueuedConnection);
        else
            host->ShowSheet(n);
    }
    Push(n);
}

void FnIf(TFunctionDefins &, int n)
{
    const double z = n == 3 ? Pop() : 0;
    const double y = Pop();
    const double x = Pop();
    Push(static_cast<long double>(x) > TruthThreshold ? y : z);
}

void FnSin(TFunctionDefins &, int) { Push(std::sin(Pop())); }
void FnCos(TFunctionDefins &, int) { Push(std::cos(Pop())); }
void FnTan(TFunctionDefins &, int) { Push(std::tan(Pop())); }

void FnArcSin(TFunctionDefins &, int)
{
    const double x = Pop();
    Push(x < -1 || x > 1 ? NaN : std::asin(x));
}

void FnArcCos(TFunctionDefins &, int)
{
    const double x = Pop();
    Push(x < -1 || x > 1 ? NaN : std::acos(x));
}

void FnArcTan(TFunctionDefins &, int) { Push(std::atan2(Pop(), 1.0)); }
void FnDeg(TFunctionDefins &, int) { Push(Pop() * 180 / M_PI); }
void FnRad(TFunctionDefins &, int) { Push(Pop() * M_PI / 180); }

void FnSqrt(TFunctionDefins &, int)
{
    const double x = Pop();
    Push(x < 0 ? NaN : std::sqrt(x));
}

void FnNRoot(TFunctionDefins &, int)
{
    const double y = Pop();    // radicand
    const double x = Pop();    // degree
    Push(y < 0 ? NaN : PowerRule(y, 1 / x));
}

void FnEule(TFunctionDefins &, int) { Push(M_E); }

void FnLog(TFunctionDefins &, int)
{
    const double x = Pop();
    Push(x <= 0 ? NaN : std::log10(x));
}

void FnLn(TFunctionDefins &, int)
{
    const double x = Pop();
    Push(x <= 0 ? NaN : std::log(x));
}

void FnAbs(TFunctionDefins &, int) { Push(std::fabs(Pop())); }

double DateNumber(const QDate &d) { return d.year() * 10000.0 + d.month() * 100 + d.day(); }
double TimeNumber(const QTime &t) { return t.hour() * 10000.0 + t.minute() * 100 + t.second(); }

void FnDateTime(TFunctionDefins &, int)
{
    const QDateTime now = QDateTime::currentDateTime();
    Push(DateNumber(now.date()) * 1000000.0 + TimeNumber(now.time()));
}

void FnDate(TFunctionDefins &, int) { Push(DateNumber(QDate::currentDate())); }
void FnTime(TFunctionDefins &, int) { Push(TimeNumber(QTime::currentTime())); }

void FnNull(TFunctionDefins &, int n)
{
    for (int i = 0; i < n; ++i)
        Pop();
    Push(0);
}

void FnAns(TFunctionDefins &, int) { Push(Interpreter().PreviousValue); }

void FnRound(TFunctionDefins &, int n)
{
    if (n == 1) {
        Push(double(RoundHalfUp(Pop())));
        return;
    }
    const double y = Pop();
    const double x = Pop();
    const double scale = PowerRule(10, std::nearbyint(y));
    Push(double(RoundHalfUp(x * scale)) / scale);
}

void FnNot(TFunctionDefins &, int) { Push(static_cast<long double>(Pop()) < TruthThreshold ? 1 : 0); }

void FnBitNot(TFunctionDefins &, int)
{
    const double y = Pop();
    const double x = Pop();
    int64_t k = TruncInt64(y);
    if (k < 1)
        k = 1;
    if (k > 32)
        k = 32;
    const int64_t mask = (int64_t(1) << k) - 1;
    Push(double(mask & ~TruncInt64(x)));
}

} // namespace

void TraceDivideByZero() { qCDebug(lcFunctions) << "Runtime error: Divide by zero"; }

double PowerRule(double a, double b)
{
    if (b == 0)
        return 1;
    if (a == 0 && b > 0)
        return 0;
    if (b == std::trunc(b) && std::fabs(b) <= 2147483647.0)
        return IntPower(a, int64_t(b));
    return std::exp(b * std::log(a));   // NaN for a negative base
}

double ModRule(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return NaN;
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
    default: return nullptr;
    }
}

void RegisterBuiltinFunctions()
{
    struct Row {
        const char *name;
        TFunctionRoutine routine;
        bool varArgs;
        int minArgs;
        int maxArgs;
    };
    static const Row rows[] = {
        {"min", FnMin, true, 1, 0},       {"max", FnMax, true, 1, 0},
        {"pi", FnPi, false, 0, 0},        {"sheet", FnSheet, false, 1, 0},
        {"if", FnIf, true, 2, 3},         {"sin", FnSin, false, 1, 0},
        {"cos", FnCos, false, 1, 0},      {"tan", FnTan, false, 1, 0},
        {"arcsin", FnArcSin, false, 1, 0}, {"arccos", FnArcCos, false, 1, 0},
        {"arctan", FnArcTan, false, 1, 0}, {"deg", FnDeg, false, 1, 0},
        {"rad", FnRad, false, 1, 0},      {"sqrt", FnSqrt, false, 1, 0},
        {"nroot", FnNRoot, false, 2, 0},  {"eule", FnEule, false, 0, 0},
        {"log", FnLog, false, 1, 0},      {"ln", FnLn, false, 1, 0},
        {"abs", FnAbs, false, 1, 0},      {"datetime", FnDateTime, false, 0, 0},
        {"date", FnDate, false, 0, 0},    {"time", FnTime, false, 0, 0},
        {"null", FnNull, true, 1, 0},     {"ans", FnAns, false, 0, 0},
        {"round", FnRound, true, 1, 2},   {"not", FnNot, false, 1, 0},
        {"bitnot", FnBitNot, false, 2, 0},
    };
    static TFunctionDefins definitions[std::size(rows)];
    for (auto &slot : FunctionTable)
        slot = nullptr;
    int slot = 1;
    for (size_t i = 0; i < std::size(rows); ++i) {
        if (slot > FunctionTableSize) {
            qCWarning(lcFunctions) << "Internal Error: Functions-Array too small";
            break;
        }
        const Row &r = rows[i];
        definitions[i] = TFunctionDefins(QString::fromLatin1(r.name), r.routine, r.varArgs,
                                         r.minArgs, r.maxArgs);
        FunctionTable[slot++] = &definitions[i];
    }
}
