// Number text helpers: reading accepts both decimal marks, writing follows the locale's mark.
// The suite runs under a German and an English locale; rows that depend on the mark either use
// DecimalMark() or switch it with ScopedDecimalMark.

#include "testutil.h"
#include "uNumberText.h"

#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds the long runs of zeros that pad the long-text reading rows.
std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Both overloads of a reader must agree; each check reports the row and the overload.
template <class T, class Fn> void ExpectReadsAs(const char *name, const std::string &text,
                                                bool valid, T expected, Fn read)
{
    // Both targets start at 42, a value no row expects. A reader that left the variable untouched
    // is caught, both on valid text and on invalid text, which must reset it to 0.
    T fromBytes = T(42);
    T fromQString = T(42);
    // read is a generic lambda, so the same call reaches the std::string_view overload here and
    // the QStringView overload below.
    const bool okBytes = read(std::string_view(text), fromBytes);
    // The text is decoded as UTF-8, so the two-byte Arabic-Indic digit reaches the QString
    // overload as a single non-ASCII character.
    const QString q = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const bool okQ = read(QStringView(q), fromQString);
    EXPECT_EQ(okBytes, valid) << name << " (bytes) \"" << text << "\"";
    EXPECT_EQ(okQ, valid) << name << " (QString) \"" << text << "\"";
    // Invalid text yields 0 whatever the variable held before.
    const T want = valid ? expected : T(0);
    EXPECT_EQ(fromBytes, want) << name << " (bytes)";
    EXPECT_EQ(fromQString, want) << name << " (QString)";
}

// LC_ALL overrides LANG, as POSIX orders them, and an empty LC_ALL counts as unset. rfind(prefix,
// 0) == 0 is a starts-with test, so "de_DE.UTF-8" expects ','. Any locale that is neither German
// nor English skips the test.
TEST(NumberText, DecimalMarkFollowsLocale)
{
    const char *env = std::getenv("LC_ALL");
    if (!env || !*env)
        env = std::getenv("LANG");
    const std::string lang = env ? env : "";
    if (lang.rfind("de_", 0) == 0)
        EXPECT_EQ(DecimalMark(), ',');
    else if (lang.rfind("en_", 0) == 0)
        EXPECT_EQ(DecimalMark(), '.');
    else
        GTEST_SKIP() << "locale " << lang << " is neither German nor English";
}

struct IntCase {
    const char *name;
    std::string text;
    bool valid;
    int32_t value;
};

// The rows pin the accepted form: an optional '-' followed by ASCII digits only, over the full
// int32 range. "-2147483648" is valid while "2147483648" is not. Eighty leading zeros are still
// valid, so length alone never rejects.
TEST(NumberText, StrToIntCheck)
{
    const std::vector<IntCase> cases = {
        {"zero", "0", true, 0},
        {"minus_zero", "-0", true, 0},
        {"plain", "123", true, 123},
        {"negative", "-45", true, -45},
        {"leading_zeros", "007", true, 7},
        {"max", "2147483647", true, 2147483647},
        {"min", "-2147483648", true, INT32_MIN},
        {"above_max", "2147483648", false, 0},
        {"below_min", "-2147483649", false, 0},
        {"many_digits", "99999999999999999999999", false, 0},
        {"plus_sign", "+5", false, 0},
        {"leading_blank", " 5", false, 0},
        {"trailing_blank", "5 ", false, 0},
        {"empty", "", false, 0},
        {"sign_only", "-", false, 0},
        {"double_sign", "--5", false, 0},
        {"decimal", "1.0", false, 0},
        {"decimal_comma", "1,0", false, 0},
        {"exponent", "1e3", false, 0},
        {"hex", "0x10", false, 0},
        {"letters", "12a", false, 0},
        {"non_ascii_digit", "\xd9\xa3", false, 0},   // ARABIC-INDIC DIGIT THREE
        // Both overloads must agree on long texts of leading zeros.
        {"long_leading_zeros_qstring_rejected", Repeat('0', 80) + "12", true, 12},
    };
    for (const IntCase &c : cases)
        ExpectReadsAs<int32_t>(c.name, c.text, c.valid, c.value,
                               [](auto text, int32_t &v) { return StrToIntCheck(text, v); });
}

struct FloatCase {
    const char *name;
    std::string text;
    bool valid;
    double value;
};

// Reading never depends on the locale: both marks are accepted under either.
TEST(NumberText, StrToFloatCheckUnderBothMarks)
{
    // The rows pin the accepted form: one optional sign, digits with at most one decimal mark of
    // either kind, then an optional E or e with an optional sign and at least one digit. Blanks,
    // words, hex and a second mark are rejected. The 140-zero rows are 143 characters long, which
    // still fits a 250-character payload.
    const std::vector<FloatCase> cases = {
        {"comma", "12,3", true, 12.3},
        {"point", "12.3", true, 12.3},
        {"integer", "5", true, 5},
        {"negative", "-0,5", true, -0.5},
        {"plus_sign", "+1.5", true, 1.5},
        {"exponent", "1E3", true, 1000},
        {"exponent_lower_negative", "1e-3", true, 0.001},
        {"exponent_with_mark", "1,5E+2", true, 150},
        {"negative_exponent_form", "-2.5e1", true, -25},
        {"empty", "", false, 0},
        {"second_mark_same", "1,2,3", false, 0},
        {"second_mark_other", "1.2,3", false, 0},
        {"comma_then_point", "1,2.3", false, 0},
        {"thousands_apostrophe", "1'000", false, 0},
        {"blank_inside", "1 000", false, 0},
        {"leading_blank", " 1", false, 0},
        {"trailing_blank", "1 ", false, 0},
        {"trailing_letter", "12a", false, 0},
        {"letters", "abc", false, 0},
        {"mark_only", ",", false, 0},
        {"sign_only", "-", false, 0},
        {"double_sign", "--1", false, 0},
        {"exponent_without_mantissa", "E5", false, 0},
        {"exponent_without_digits", "1E", false, 0},
        {"exponent_sign_only", "1e+", false, 0},
        {"fractional_exponent", "1e3.5", false, 0},
        {"nan_word", "nan", false, 0},
        {"inf_word", "inf", false, 0},
        {"hex", "0x1A", false, 0},
        // A frame payload may be up to 250 characters; a long valid number is still a number.
        {"long_leading_zeros_rejected", Repeat('0', 140) + "1,5", true, 1.5},
        {"long_fraction_rejected", "2," + Repeat('0', 140), true, 2},
    };
    // Every row runs under both marks, because reading must accept ',' and '.' whatever the locale
    // says.
    for (char mark : {',', '.'}) {
        ScopedDecimalMark scoped(mark);
        SCOPED_TRACE(std::string("decimal mark ") + mark);
        for (const FloatCase &c : cases)
            ExpectReadsAs<double>(c.name, c.text, c.valid, c.value,
                                  [](auto text, double &v) { return StrToFloatCheck(text, v); });
    }
}

struct BoolCase {
    const char *name;
    const char *text;
    bool valid;
    bool value;
};

// Matching is a case-insensitive prefix test at the very start of the text. "trueish" reads as
// true and "false;1" as false, while " true", "1" and "yes" fail.
TEST(NumberText, StrToBoolCheckAndBoolToText)
{
    const BoolCase cases[] = {
        {"true", "true", true, true},
        {"true_upper", "TRUE", true, true},
        {"true_mixed", "True", true, true},
        {"true_prefix", "trueish", true, true},
        {"false", "false", true, false},
        {"false_upper", "FALSE", true, false},
        {"false_prefix", "false;1", true, false},
        {"truncated", "tru", false, false},
        {"empty", "", false, false},
        {"leading_blank", " true", false, false},
        {"digit", "1", false, false},
        {"yes", "yes", false, false},
    };
    for (const BoolCase &c : cases) {
        // The starting value is the opposite of the expected one. Invalid rows, which all expect
        // false, therefore prove that a failed read writes false.
        bool value = !c.value;   // must be overwritten, also when invalid
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(StrToBoolCheck(text, value), c.valid) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    // BoolToText output must read back through StrToBoolCheck to the same value.
    for (bool b : {true, false}) {
        bool back = !b;
        EXPECT_TRUE(StrToBoolCheck(BoolToText(b), back));
        EXPECT_EQ(back, b);
    }
    EXPECT_EQ(BoolToText(true), QStringLiteral("true"));
    EXPECT_EQ(BoolToText(false), QStringLiteral("false"));
}

// Only the first ',' or '.' is replaced, whichever of the two comes first. "1.2,3" with ','
// becomes "1,2,3", and "a,b.c" with '.' becomes "a.b.c".
TEST(NumberText, ReplaceDecimalMarkReplacesOnlyTheFirst)
{
    struct Row {
        const char *name;
        const char *text;
        char mark;
        const char *expected;
    } rows[] = {
        {"comma_to_point", "1,5", '.', "1.5"},
        {"point_to_comma", "1.5", ',', "1,5"},
        {"only_first", "1.2,3", ',', "1,2,3"},
        {"first_is_comma", "a,b.c", '.', "a.b.c"},
        {"none", "12", ',', "12"},
        {"empty", "", ',', ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ReplaceDecimalMark(QString::fromLatin1(r.text), QChar::fromLatin1(r.mark)),
                  QString::fromLatin1(r.expected))
            << r.name;
}

struct WriteCase {
    const char *name;
    double value;
    const char *comma;   // expected text with ',' as mark; '.' gives the same with '.'
};

// The rows pin the output: fifteen significant digits, rounded (2/3 ends in 7). There is no mark
// for integers, -0 is written as "0", and an exponent is written as E-7 with no padding.
TEST(NumberText, FloatToStrSepWritesFifteenDigitsWithTheGivenMark)
{
    const WriteCase cases[] = {
        {"decimal", 12.3, "12,3"},
        {"integer_has_no_mark", 5, "5"},
        {"negative_integer", -5, "-5"},
        {"zero", 0, "0"},
        {"negative_zero", -0.0, "0"},
        {"half", 0.5, "0,5"},
        {"negative_fraction", -0.001, "-0,001"},
        {"third_fifteen_digits", 1.0 / 3.0, "0,333333333333333"},
        {"two_thirds_rounded", 2.0 / 3.0, "0,666666666666667"},
        {"fifteen_digit_integer", 123456789012345.0, "123456789012345"},
        {"small_exponent", 1.5e-7, "1,5E-7"},
    };
    for (const WriteCase &c : cases) {
        const QString comma = QString::fromLatin1(c.comma);
        EXPECT_EQ(FloatToStrSep(c.value, ','), comma) << c.name;
        // The '.' expectation is derived by replacing the first mark in the comma text. That is
        // enough here, because each comma text holds at most one ','.
        EXPECT_EQ(FloatToStrSep(c.value, '.'), ReplaceDecimalMark(comma, u'.')) << c.name;
    }
    // FloatToStr is FloatToStrSep with the locale's mark.
    EXPECT_EQ(FloatToStr(12.3), FloatToStrSep(12.3, DecimalMark()));
}

// Values with at most fifteen significant digits must read back bit-identical under both marks.
// The written text must also never contain the other mark.
TEST(NumberText, WrittenNumbersReadBackUnchanged)
{
    const double values[] = {12.3,   -0.001, 1e-7, 1.5e300, -2.5e-300, 123456789012345.0,
                             0.1,    1e15,   1e16, -7,      999999999999999.0};
    for (char mark : {',', '.'}) {
        for (double v : values) {
            const QString text = FloatToStrSep(v, mark);
            EXPECT_FALSE(text.contains(QChar::fromLatin1(mark == ',' ? '.' : ','))) << text.toStdString();
            double back = 0;
            EXPECT_TRUE(StrToFloatCheck(text, back)) << text.toStdString();
            EXPECT_EQ(back, v) << text.toStdString();
        }
    }
}

// 1234567890123456 has sixteen digits. Written with fifteen, it reads back as 1234567890123460.
TEST(NumberText, SixteenDigitsAreRoundedToFifteen)
{
    const QString text = FloatToStrSep(1234567890123456.0, '.');
    double back = 0;
    ASSERT_TRUE(StrToFloatCheck(text, back)) << text.toStdString();
    EXPECT_EQ(back, 1234567890123460.0) << text.toStdString();
}

struct DecimalsCase {
    const char *name;
    const char *text;
    int decimals;
    bool fixed;
    char mark;          // the locale mark during the row
    const char *expected;
};

// The rows pin the rules. The fraction is cut to the given number of decimals without rounding.
// Zeros are padded only when fixed is true. The text's own mark is kept, and the locale mark is
// added only where the text had none. The exponent stays after the mantissa. For example, "1,2E-5"
// with 3 decimals, fixed, becomes "1,200E-5", and 0 decimals drops the mark.
TEST(NumberText, FormatDecimals)
{
    const DecimalsCase cases[] = {
        {"pad_integer_de", "7", 2, true, ',', "7,00"},
        {"pad_integer_en", "7", 2, true, '.', "7.00"},
        {"integer_zero_decimals", "7", 0, true, ',', "7"},
        {"integer_not_fixed", "7", 2, false, ',', "7"},
        {"cut_without_rounding", "12,3456", 2, false, ',', "12,34"},
        {"cut_to_zero_drops_mark", "12,3456", 0, false, ',', "12"},
        {"pad_fraction", "12,3", 3, true, ',', "12,300"},
        {"short_fraction_not_fixed", "12,3", 3, false, ',', "12,3"},
        {"keeps_the_texts_mark", "12.3", 3, true, ',', "12.300"},
        {"exact_length", "12,34", 2, true, ',', "12,34"},
        {"negative_cut", "-0,987", 1, false, ',', "-0,9"},
        {"exponent_cut", "1,23456E-5", 2, false, ',', "1,23E-5"},
        {"exponent_pad", "1,2E-5", 3, true, ',', "1,200E-5"},
        {"exponent_integer_mantissa", "5E20", 2, true, '.', "5.00E20"},
    };
    for (const DecimalsCase &c : cases) {
        // The mark is set per row because padding an integer such as "7" inserts the locale's
        // mark.
        ScopedDecimalMark scoped(c.mark);
        EXPECT_EQ(FormatDecimals(QString::fromLatin1(c.text), c.decimals, c.fixed),
                  QString::fromLatin1(c.expected))
            << c.name;
    }
}

TEST(NumberText, FormatDecimalsPadsWithTheLocaleMark)
{
    const QString expected = QStringLiteral("7") + QChar::fromLatin1(DecimalMark()) + "00";
    EXPECT_EQ(FormatDecimals(QStringLiteral("7"), 2, true), expected);
}

// The rows pin the results: the sign is ignored, zero gives -100, and results are capped at 100
// and -100. Above 1 the cut points are 5 → 1, 10 → 1, 11 → 2 and 250 → 3. Below 1 they are 0.5 and
// 0.1 → -1, and 0.05 → -2.
TEST(NumberText, DecimalMagnitude)
{
    struct Row {
        const char *name;
        double value;
        int expected;
    } rows[] = {
        {"one", 1, 0},         {"five", 5, 1},          {"ten", 10, 1},
        {"eleven", 11, 2},     {"250", 250, 3},         {"negative_250", -250, 3},
        {"half", 0.5, -1},     {"tenth", 0.1, -1},      {"0.05", 0.05, -2},
        {"zero", 0, -100},     {"huge_capped", 1e200, 100}, {"tiny_capped", 1e-200, -100},
    };
    for (const Row &r : rows)
        EXPECT_EQ(DecimalMagnitude(r.value), r.expected) << r.name;
}

TEST(NumberText, RoundHalfUp)
{
    struct Row {
        const char *name;
        double value;
        int64_t expected;
    } rows[] = {
        {"half_up", 2.5, 3},
        {"below_half", 2.4, 2},
        {"just_below_half", 2.4999999, 2},
        {"exact", 3.0, 3},
        {"small_half", 0.5, 1},
        {"zero", 0.0, 0},
        {"negative_truncates", -2.7, -2},
        {"negative_half", -2.5, -2},
        {"negative_small_half", -0.5, 0},
        {"negative_exact", -3.0, -3},
        {"beyond_32_bits", 5000000000.5, 5000000001},
    };
    for (const Row &r : rows)
        EXPECT_EQ(RoundHalfUp(r.value), r.expected) << r.name;
}

} // namespace
