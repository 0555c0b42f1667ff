/*
 * Table-driven checks of the formula language: operators, truth rules, built-in functions, clock
 * and sheet functions, memory functions and lookup tables. Most tables go through EvaluateTable,
 * which compiles each formula on three instruments and evaluates one per path: plain, fused and
 * traced. Each expectation therefore also asserts that the paths agree. Memory-function tests
 * evaluate one instrument repeatedly with Sequence and follow its state across evaluations,
 * ResetAll and recompiles. Lookup-table tests build TestLookupTable instances and check which
 * names become callable.
 */
#include "formula_fixture.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>

using namespace formulatest;

namespace {

// Channel values every table below may read.
constexpr int kNaN = 1;    // #1 NaN
constexpr int kPosInf = 2; // #2 +infinity
constexpr int kNegInf = 3; // #3 -infinity
constexpr int kMarked = 5; // #5 12.3

// tolerance goes to ExpectNumber and is ignored when the expected value is NaN or an infinity.
struct EvalCase {
    const char *name;
    QString formula;
    double expected;
    double tolerance = 0; // 0: equal up to a few units in the last place
};

// Adds the table runner shared by the operator and function tests.
class Functions : public FormulaFixture {
protected:
    // Every case along every evaluation path, each on an instrument of its own.
    void EvaluateTable(const std::vector<EvalCase> &cases)
    {
        // Each path gets its own instrument, so per-instrument state such as the Value fed back as
        // ans() cannot carry from one path into the next.
        constexpr TEvalPath paths[] = {TEvalPath::Plain, TEvalPath::Fused, TEvalPath::Traced};
        std::vector<TNKElementData *> elements;
        for (const EvalCase &c : cases)
            for (size_t p = 0; p < std::size(paths); ++p)
                elements.push_back(&Add(1, c.formula));
        // One CompileAll covers every case; the channel values are then set once and every case
        // reads them.
        CompileAll();
        SetChannel(kNaN, NaN);
        SetChannel(kPosInf, Inf);
        SetChannel(kNegInf, -Inf);
        SetChannel(kMarked, 12.3);
        for (size_t i = 0; i < cases.size(); ++i) {
            for (size_t p = 0; p < std::size(paths); ++p) {
                SCOPED_TRACE(std::string(cases[i].name) + ": " + cases[i].formula.toStdString() +
                             " (" + PathName(paths[p]) + ")");
                // The index matches the push order above: case 0 uses elements 0 to 2, case 1 uses
                // 3 to 5.
                TNKElementData &e = *elements[i * std::size(paths) + p];
                // ASSERT ends the whole table at the first formula that failed to compile.
                ASSERT_TRUE(e.FormulaOk) << e.FormulaMessage.toStdString();
                ExpectNumber(EvaluateOn(e, paths[p]), cases[i].expected, cases[i].tolerance);
            }
        }
    }
};

// Comma is the decimal separator, so 24,6/#5 = 24.6/12.3 = 2. Division by any zero gives NaN while
// overflow gives Inf. "-2^2" is 4, and 2^3^2 is (2^3)^2 = 64. Text after an unmatched ")" or a
// top-level ";" is dropped.
TEST_F(Functions, ArithmeticOperators)
{
    EvaluateTable({
        {"sum with channel", "#5+1", 13.3},
        {"left minus right", "2-5", -3},
        {"constant minus channel", "1-#5", -11.3},
        {"channel minus constant", "#5-1", 11.3},
        {"channel minus channel", "#5-#3", Inf},
        {"constant over channel", "24,6/#5", 2},
        {"left to right division", "8/2/2", 2},
        {"priorities", "1+2*3", 7},
        {"brackets", "(1+2)*3", 9},
        {"power left-associative", "2^3^2", 64},
        {"minus left-associative", "8-2-1", 5},
        {"leading minus binds one operand", "-2^2", 4},
        {"leading minus then sum", "-#5+1", -11.3},
        {"divide by zero", "1/0", NaN},
        {"zero by zero", "0/0", NaN},
        {"divide by negative zero", "1/(0*(0-1))", NaN},
        {"overflow gives infinity", "10^308*10", Inf},
        {"infinity minus infinity", "#2+#3", NaN},
        {"NaN spreads", "#1*0+1", NaN},
        {"text after top-level bracket ignored", "#5)+1", 12.3},
        {"text after top-level semicolon ignored", "#5;#6", 12.3},
    });
}

// 0^0 and NaN^0 are 1, and zero to a negative power is Inf, unlike 1/0. Whole exponents up to
// 2147483647 keep the sign of a negative base. One more goes through the logarithm, which makes a
// negative base NaN.
TEST_F(Functions, PowerRule)
{
    EvaluateTable({
        {"whole exponent", "2^3", 8},
        {"zero to zero", "0^0", 1},
        {"NaN to zero", "#1^0", 1},
        {"zero to positive", "0^2,5", 0},
        {"negative base, odd exponent", "(0-2)^3", -8},
        {"negative base, even exponent", "(0-2)^2", 4},
        {"negative exponent is the reciprocal", "2^(0-2)", 0.25},
        {"zero to negative", "0^(0-1)", Inf},
        {"fractional exponent", "4^0,5", 2},
        {"negative base, fractional exponent", "(0-8)^0,5", NaN},
        {"largest whole exponent", "(0-1)^2147483647", -1},
        {"whole exponent beyond 32 bits goes through the logarithm", "(0-1)^(2147483647+1)", NaN},
        {"huge result", "10^400", Inf},
        {"tiny result", "10^(0-400)", 0},
    });
}

// mod truncates both operands and takes the sign of the left one. So 7,9 mod 3,9 is 7 mod 3 = 1,
// and 5 mod 0,5 becomes 5 mod 0, which is NaN. The bit operators also truncate and work in 64-bit
// two's complement: 65536*65536 bitor 1 = 4294967297.
TEST_F(Functions, ModAndBitOperators)
{
    EvaluateTable({
        {"mod", "7 mod 3", 1},
        {"mod sign follows the left operand", "-7 mod 3", -1},
        {"mod with negative right operand", "7 mod (0-3)", 1},
        {"mod truncates both", "7,9 mod 3,9", 1},
        {"mod by a value truncating to 0", "5 mod 0,5", NaN},
        {"mod by zero", "5 mod 0", NaN},
        {"mod by minus one", "5 mod (0-1)", 0},
        {"mod beyond 32 bits", "(65536*65536+5) mod 65536", 5},
        {"bitand", "5 bitand 3", 1},
        {"bitor", "5 bitor 3", 7},
        {"bitxor", "5 bitxor 3", 6},
        {"bit operators truncate", "6,9 bitand 3,9", 2},
        {"negative values in two's complement", "-1 bitand 255", 255},
        {"bit operators use 64 bits", "65536*65536 bitor 1", 4294967297.0},
    });
}

// True from 1e-6 on, compared in extended precision: the double nearest to 1e-6 lies just below.
TEST_F(Functions, ComparisonAndTruthRules)
{
    // NaN fails every relation except "/=". As a truth value NaN counts as true for "and" and
    // "xor" but as false for "or", "not" and "if". Negatives are false. "or" and "and" share one
    // level and run left to right, so (1 or 0) and 0 = 0.
    EvaluateTable({
        {"equal", "2==2", 1},
        {"not equal", "2/=2", 0},
        {"less", "1<2", 1},
        {"less or equal", "2<=2", 1},
        {"greater", "1>2", 0},
        {"greater or equal", "2>=3", 0},
        {"NaN is not equal to itself", "#1==#1", 0},
        {"NaN differs from itself", "#1/=#1", 1},
        {"NaN is not less", "#1<1", 0},
        {"NaN is not greater or equal", "#1>=1", 0},
        {"infinities compare", "#3<#2", 1},

        {"negative is false", "-3 and 1", 0},
        {"and", "0,5 and 2", 1},
        {"or", "0 or 0,5", 1},
        {"or of falses", "0 or (0-1)", 0},
        {"xor of trues", "1 xor 1", 0},
        {"xor", "1 xor 0", 1},
        {"one millionth is below the threshold", "0,000001 and 1", 0},
        {"just above the threshold", "0,0000011 and 1", 1},
        {"or threshold", "0,000001 or 0", 0},
        {"NaN is true for and", "#1 and 1", 1},
        {"NaN is true for xor", "#1 xor 0", 1},
        {"NaN is false for or", "#1 or 0", 0},
        {"not NaN", "not(#1)", 0},
        {"not negative", "not(-3)", 1},
        {"not one millionth", "not(0,000001)", 1},
        {"not above threshold", "not(0,0000011)", 0},
        {"logic operators share one level", "1 or 0 and 0", 0},
        {"if true", "if(0,5;5;7)", 5},
        {"if negative", "if(-1;5;7)", 7},
        {"if without else", "if(0;5)", 0},
        {"if needs more than one millionth", "if(0,000001;5;7)", 7},
        {"if above threshold", "if(0,0000011;5;7)", 5},
        {"if NaN is false", "if(#1;5;7)", 7},
        {"if infinity", "if(#2;5;7)", 5},
    });
}

// min and max skip a NaN unless it is the last argument. round moves halves toward +infinity
// (2,5→3, -2,5→-2), and a negative place count rounds left of the point. bitnot(x;n) flips the low
// n bits with n held to 1..32: 0101 becomes 1010 = 10.
TEST_F(Functions, BuiltinFunctions)
{
    const double pi = 3.14159265358979323846;
    EvaluateTable({
        {"min", "min(3;1;2)", 1},
        {"max", "max(3;1;2)", 3},
        {"min one argument", "min(5)", 5},
        {"min ignores a NaN", "min(#1;1;2)", 1},
        {"max ignores a NaN in the middle", "max(2;#1;1)", 2},
        {"NaN last makes min NaN", "min(1;2;#1)", NaN},
        {"NaN last makes max NaN", "max(1;2;#1)", NaN},
        {"max with infinities", "max(#3;4;#2;0)", Inf},
        {"pi", "pi()", pi, 1e-15},
        {"eule", "eule()", std::exp(1.0), 1e-15},
        {"sin", "sin(pi()/2)", 1, 1e-15},
        {"cos", "cos(0)", 1},
        {"tan", "tan(pi()/4)", 1, 1e-15},
        {"arcsin", "arcsin(1)", pi / 2, 1e-15},
        {"arcsin out of range", "arcsin(1,5)", NaN},
        {"arccos", "arccos(-1)", pi, 1e-15},
        {"arccos out of range", "arccos(2)", NaN},
        {"arctan", "arctan(1)*4", pi, 1e-15},
        {"arctan of infinity", "arctan(#2)", pi / 2, 1e-15},
        {"deg", "deg(pi())", 180, 1e-12},
        {"rad", "rad(180)", pi, 1e-15},
        {"sqrt", "sqrt(16)", 4},
        {"sqrt negative", "sqrt(-1)", NaN},
        {"nroot", "nroot(3;27)", 3, 1e-12},
        {"nroot square", "nroot(2;16)", 4, 1e-12},
        {"nroot negative radicand", "nroot(2;-4)", NaN},
        {"log", "log(1000)", 3, 1e-15},
        {"log zero", "log(0)", NaN},
        {"ln", "ln(eule())", 1, 1e-15},
        {"ln negative", "ln(-1)", NaN},
        {"abs", "abs(-3)", 3},
        {"abs NaN", "abs(#1)", NaN},
        {"null", "null(1;2;3)", 0},
        {"null in a sum", "5+null(#1)", 5},
        {"round half up", "round(2,5)", 3},
        {"round below half", "round(2,4)", 2},
        {"round negative half", "round(-2,5)", -2},
        {"round negative", "round(-2,7)", -2},
        {"round minus one half", "round(-0,5)", 0},
        {"round to decimals", "round(2,375;2)", 2.38},
        {"round to hundreds", "round(1234;-2)", 1200},
        {"round places to nearest even: 0,5 is 0", "round(1,26;0,5)", 1},
        {"round places to nearest even: 1,5 is 2", "round(1,256;1,5)", 1.26},
        {"bitnot", "bitnot(5;4)", 10},
        {"bitnot limited to 32 bits", "bitnot(0;40)", 4294967295.0},
        {"bitnot 32 bits", "bitnot(0;32)", 4294967295.0},
        {"bitnot at least one bit", "bitnot(0;0)", 1},
        {"bitnot negative width", "bitnot(1;-5)", 0},
        {"bitnot truncates", "bitnot(2,9;2,9)", 1},
        {"bitnot of minus one", "bitnot(-1;8)", 0},
        {"function names ignore case", "MAX(1;2)+Abs(-1)", 3},
    });
}

// The clock functions read the local clock; a midnight or second boundary between the readings
// is allowed for by reading the clock on both sides.
TEST_F(Functions, DateAndTimeNumbers)
{
    TNKElementData &dt = Add(1, "datetime()");
    TNKElementData &d = Add(1, "date()");
    TNKElementData &t = Add(1, "time()");
    CompileAll();
    // Encodes one clock reading as the functions are expected to report it: the date as yyyymmdd
    // and the time as hhmmss, e.g. 14:05:09 becomes 140509.
    auto number = [](const QDateTime &n) {
        const QDate date = n.date();
        const QTime time = n.time();
        return std::pair<double, double>(date.year() * 10000.0 + date.month() * 100 + date.day(),
                                         time.hour() * 10000.0 + time.minute() * 100 +
                                             time.second());
    };
    const auto before = number(QDateTime::currentDateTime());
    TDynaFunctionManager::Calculate(&dt);
    TDynaFunctionManager::Calculate(&d);
    TDynaFunctionManager::Calculate(&t);
    const auto after = number(QDateTime::currentDateTime());

    EXPECT_TRUE(d.Value == before.first || d.Value == after.first) << d.Value;
    // If midnight passed between the two readings, before.second is larger than after.second, so
    // the lower bound drops to 0.
    EXPECT_GE(t.Value, before.second <= after.second ? before.second : 0) << t.Value;
    EXPECT_LE(t.Value, after.second) << t.Value;
    // datetime() is expected to equal date*10^6 + time, that is yyyymmddhhmmss, between the two
    // readings.
    const double dtLow = before.first * 1e6 + before.second;
    const double dtHigh = after.first * 1e6 + after.second;
    EXPECT_GE(dt.Value, dtLow);
    EXPECT_LE(dt.Value, dtHigh);

    // Every part in its range: yyyymmdd and hhmmss.
    const int64_t date = int64_t(d.Value), time = int64_t(t.Value);
    // The date number must be whole before its day and month parts are range-checked.
    EXPECT_EQ(double(date), d.Value);
    EXPECT_GE(date % 100, 1);
    EXPECT_LE(date % 100, 31);
    EXPECT_GE(date / 100 % 100, 1);
    EXPECT_LE(date / 100 % 100, 12);
    EXPECT_LT(time % 100, 60);
    EXPECT_LT(time / 100 % 100, 60);
    EXPECT_LT(time / 10000, 24);
}

// sheet(n): the switch goes through the host on the main thread's event loop.
TEST_F(Functions, SheetSwitch)
{
    struct Case {
        const char *name;
        int sheets;
        int shown;
        QString formula;
        double result;
        std::vector<int> requests;
    };
    // sheet(n) truncates n and returns the sheet shown afterwards. A request reaches the host only
    // for a number from 1 to the sheet count that differs from the shown sheet; otherwise the
    // result is the current sheet.
    const Case cases[] = {
        {"one sheet: nothing to switch to", 1, 1, "sheet(2)", 1, {}},
        {"truncated number", 3, 1, "sheet(2,9)", 2, {2}},
        {"last sheet", 3, 1, "sheet(3)", 3, {3}},
        {"the sheet already shown", 3, 2, "sheet(2)", 2, {}},
        {"below one", 3, 2, "sheet(0,5)", 2, {}},
        {"above the count", 3, 2, "sheet(4)", 2, {}},
        {"negative", 3, 3, "sheet(-1)", 3, {}},
        {"NaN", 3, 3, "sheet(#1)", 3, {}},
        {"back to the first", 3, 3, "sheet(1)", 1, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Host.Sheets.clear();
        Host.Sheets.resize(size_t(c.sheets));
        Host.Shown = c.shown;
        Host.ShowRequests.clear();
        Owned.clear();
        TNKElementData &e = Add(1, c.formula);
        CompileAll();
        SetChannel(kNaN, NaN);
        TDynaFunctionManager::Calculate(&e);
        // Runs the main-thread event loop so that a switch delivered through it reaches the host
        // before ShowRequests is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(e.Value, c.result);
        EXPECT_EQ(Host.ShowRequests, c.requests);
    }
}

// Memory functions keep state per occurrence, from one evaluation to the next.
TEST_F(Functions, MemoryFunctionSequences)
{
    struct Case {
        const char *name;
        QString formula;
        std::vector<double> input; // #1 before each evaluation
        std::vector<double> expected;
    };
    // floatavg divides by the full window from the start: 8/4=2, then 16/4=4. A window truncates
    // (2,9→2), and a window below 1 or NaN gives 0. The count() inside the if runs on every
    // evaluation, so its third value 3 > 2 gives 1.
    const Case cases[] = {
        {"count", "count()", {0, 0, 0}, {1, 2, 3}},
        {"two counts count separately", "count()+count()", {0, 0, 0}, {2, 4, 6}},
        {"last delays by one", "last(#1)", {1, 2, 3}, {0, 1, 2}},
        {"z delays by one", "z(#1)", {5, -6, 7}, {0, 5, -6}},
        {"last of last delays by two", "last(last(#1))", {1, 2, 3, 4}, {0, 0, 1, 2}},
        {"seqmin", "seqmin(#1)", {3, 5, 1, 2}, {3, 3, 1, 1}},
        {"seqmax", "seqmax(#1)", {3, 1, 5, 2}, {3, 3, 5, 5}},
        {"seqmax starts below every number", "seqmax(#1)", {-1e300, -2e300}, {-1e300, -1e300}},
        {"seqmin ignores NaN", "seqmin(#1)", {4, NaN, 2}, {4, 4, 2}},
        {"floatavg fills with zeros", "floatavg(#1;4)", {8, 8, 8, 8, 8}, {2, 4, 6, 8, 8}},
        {"floatavg slides", "floatavg(#1;2)", {2, 4, 6, 8}, {1, 3, 5, 7}},
        {"floatavg over one", "floatavg(#1;1)", {3, 9, -1}, {3, 9, -1}},
        {"floatavg truncates n", "floatavg(#1;2,9)", {4, 4}, {2, 4}},
        {"floatavg without a window", "floatavg(#1;0)", {4, 4}, {0, 0}},
        {"floatavg negative window", "floatavg(#1;-3)", {4}, {0}},
        {"floatavg NaN window", "floatavg(#1;#2)", {4}, {0}},
        {"memory inside if", "if(count()>2;1;0)", {0, 0, 0, 0}, {0, 0, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.formula.toStdString());
        // Owned is not cleared, so earlier rows stay on the sheet, but each CompileAll creates
        // fresh memory instances and every sequence starts from scratch.
        TNKElementData &e = Add(1, c.formula);
        CompileAll();
        // Channel 2 holds NaN for the row that uses it as a window.
        SetChannel(2, NaN);
        const auto got =
            Sequence(e, int(c.input.size()), [&](int i) { SetChannel(1, c.input[size_t(i)]); });
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectNumber(got[i], c.expected[i]);
        }
    }
}

// A change of the window starts the average again; a reset clears the values but keeps the window.
TEST_F(Functions, FloatAvgWindowChangeAndReset)
{
    // Window 2 with 6s gives 3, then 6. Changing to 3 restarts: 2, 4, 6. After ResetAll the window
    // stays 3, so 9s give 3, 6, 9.
    TNKElementData &e = Add(1, "floatavg(#1;#2)");
    CompileAll();
    SetChannel(1, 6);
    SetChannel(2, 2);
    EXPECT_EQ(Sequence(e, 2), (std::vector<double>{3, 6}));
    SetChannel(2, 3);
    EXPECT_EQ(Sequence(e, 3), (std::vector<double>{2, 4, 6}));

    TMemFunction::ResetAll();
    SetChannel(1, 9);
    EXPECT_EQ(Sequence(e, 3), (std::vector<double>{3, 6, 9}));
}

TEST_F(Functions, ResetAllReturnsEveryInstanceToItsStart)
{
    TNKElementData &count = Add(1, "count()");
    TNKElementData &max = Add(1, "seqmax(#1)");
    TNKElementData &min = Add(1, "seqmin(#1)");
    TNKElementData &last = Add(1, "last(#1)");
    CompileAll();
    SetChannel(1, 10);
    for (TNKElementData *e : {&count, &max, &min, &last})
        Sequence(*e, 2);
    EXPECT_EQ(count.Value, 2);

    // After the reset, count goes back to 1, seqmax and seqmin take 3 as their first value, and
    // last gives 0 as if it had never run.
    TMemFunction::ResetAll();
    SetChannel(1, 3);
    for (TNKElementData *e : {&count, &max, &min, &last})
        TDynaFunctionManager::Calculate(e);
    EXPECT_EQ(count.Value, 1);
    EXPECT_EQ(max.Value, 3) << "seqmax starts again from the next value";
    EXPECT_EQ(min.Value, 3);
    EXPECT_EQ(last.Value, 0);
}

// Every compilation creates fresh instances: state does not survive a recompile.
TEST_F(Functions, CompilationStartsMemoryFunctionsAfresh)
{
    // Two identical count() sources get separate counters, so a's three evaluations leave b at 1.
    TNKElementData &a = Add(1, "count()");
    TNKElementData &b = Add(1, "count()");
    CompileAll();
    Sequence(a, 3);
    EXPECT_EQ(a.Value, 3);
    TDynaFunctionManager::Calculate(&b);
    EXPECT_EQ(b.Value, 1) << "each instrument has its own counter";

    // The recompile replaces rather than adds instances, so the count is unchanged and a starts
    // again from 1.
    const int instances = TMemFunction::InstanceCount();
    CompileAll();
    EXPECT_EQ(TMemFunction::InstanceCount(), instances) << "old instances freed";
    TDynaFunctionManager::Calculate(&a);
    EXPECT_EQ(a.Value, 1);
}

// Lookup tables: usable tables named once become functions; a name used twice is found by no one.
TEST_F(Functions, LookupTableRegistry)
{
    // times(f) builds a table function that multiplies its input by f.
    auto times = [](double f) { return [f](double x) { return x * f; }; };
    struct Table {
        QString name;
        double factor;
        bool usable;
    };
    struct Case {
        const char *name;
        std::vector<Table> tables;
        QString formula;
        bool formulaOk;
        double expected;
        std::vector<bool> tableOk; // FormulaOk of each table after compiling; empty: unchecked
    };
    // Names match ignoring case but only in full. Unusable tables are not registered and cause no
    // clash. Two usable tables with one name make that name unknown, and names are cut to 20
    // characters. For "one table": temp(#4)+1 = 3*10+1 = 31.
    const Case cases[] = {
        {"one table", {{"Temp", 10, true}}, "temp(#4)+1", true, 31, {true}},
        {"upper case call", {{"temp", 10, true}}, "TEMP(2)", true, 20, {true}},
        {"no prefix match", {{"temp", 10, true}}, "tempx(2)", false, 0, {true}},
        {"unusable table", {{"temp", 10, false}}, "temp(2)", false, 0, {}},
        {"unusable twin does not count",
         {{"temp", 10, false}, {"TEMP", 100, true}},
         "temp(2)",
         true,
         200,
         {}},
        {"duplicate name", {{"temp", 10, true}, {"Temp", 100, true}}, "temp(2)", false, 0, {}},
        {"third table with a duplicate name",
         {{"temp", 10, true}, {"temp", 100, true}, {"temp", 1000, true}},
         "temp(2)",
         false,
         0,
         {}},
        {"other names unaffected by a duplicate",
         {{"a", 10, true}, {"a", 100, true}, {"b", 1000, true}},
         "b(2)",
         true,
         2000,
         {}},
        {"two tables in one formula",
         {{"lo", 2, true}, {"hi", 3, true}},
         "lo(1)+hi(1)",
         true,
         5,
         {true, true}},
        {"name cut to 20 characters",
         {{"abcdefghijklmnopqrstuvwxyz", 7, true}},
         "abcdefghijklmnopqrst(1)",
         true,
         7,
         {true}},
        {"uncut name is no call",
         {{"abcdefghijklmnopqrstuvwxyz", 7, true}},
         "abcdefghijklmnopqrstuvwxyz(1)",
         false,
         0,
         {}},
        {"underscore in the name", {{"t_1", 4, true}}, "t_1(2)", true, 8, {true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with one empty sheet, so only this row's tables are on it.
        Host.Sheets.assign(1, {});
        Owned.clear();
        std::vector<TestLookupTable *> tables;
        for (const Table &t : c.tables)
            tables.push_back(&AddTable(new TestLookupTable(t.name, times(t.factor), t.usable)));
        // Channel 4 holds 3 for the "temp(#4)" row.
        SetChannel(4, 3);
        TNKElementData &e = Add(1, c.formula);
        CompileAll();
        EXPECT_EQ(e.FormulaOk, c.formulaOk);
        if (c.formulaOk) {
            TDynaFunctionManager::Calculate(&e);
            EXPECT_EQ(e.Value, c.expected);
        }
        for (size_t i = 0; i < c.tableOk.size(); ++i)
            EXPECT_EQ(tables[i]->FormulaOk, c.tableOk[i]) << "table " << i;
        // Preparation is expected for every table, usable or not, because it happens during
        // compilation.
        for (TestLookupTable *t : tables)
            EXPECT_GE(t->Prepared, 1) << "every table is prepared at compilation";
    }
}

// The later table of a duplicate pair shows an invalid formula state; so does a third.
TEST_F(Functions, DuplicateLookupTablesAreMarkedInvalid)
{
    auto id = [](double x) { return x; };
    // The twin sits on sheet 2, after first in sheet order, so it is the later table of the pair.
    TestLookupTable &first = AddTable(new TestLookupTable("dup", id));
    TestLookupTable &second = AddTable(new TestLookupTable("DUP", id), 2);
    CompileAll();
    EXPECT_FALSE(second.FormulaOk);
    // While both are usable, no lookup function is registered for the name at all.
    EXPECT_TRUE(LookupFunctions().empty());
    (void)first;

    // Once the twin is unusable it no longer clashes, so "dup" registers and dup(4) returns 4
    // through the identity table.
    second.Usable = false;
    TNKElementData &e = Add(1, "dup(4)");
    CompileAll();
    EXPECT_TRUE(first.FormulaOk) << "alone again after its twin became unusable";
    ASSERT_TRUE(e.FormulaOk);
    TDynaFunctionManager::Calculate(&e);
    EXPECT_EQ(e.Value, 4);
}

} // namespace
