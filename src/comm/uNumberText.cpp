/*
 * Converts between numbers and text under one set of rules. Parsers accept ',' or '.' as the
 * decimal mark whatever the locale, and reject any stray character. Writers use a process-wide
 * mark held in an atomic, which InitNumberFormat sets from the system locale. Float parsing first
 * normalises the text into a local buffer with '.' as the mark, then hands it to std::from_chars,
 * so the C locale never affects the result. Float output comes from std::to_chars and is rewritten
 * into a compact upper-case exponent style. Failures are reported by a false result, with value
 * set to 0.
 */
#include "uNumberText.h"

#include <QLocale>

#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>


namespace {
// Holds '.' until InitNumberFormat runs; it is atomic so that any thread may read it while another
// sets it.
std::atomic<char> gDecimalMark{'.'};

// Checks the number grammar on ASCII bytes and copies it to buf with '.' as the decimal mark.
// Returns the length, or -1 when the text is not a number.
int NormaliseNumber(const char *s, size_t n, char *buf, size_t bufSize)
{
    // The output is never longer than the input: a '+' is dropped and every other kept character
    // maps one to one. So n < bufSize guarantees the copy fits.
    if (n == 0 || n >= bufSize)
        return -1;
    size_t i = 0, o = 0;
    if (s[i] == '+') {
        ++i;                       // from_chars takes no '+'
    } else if (s[i] == '-') {
        buf[o++] = '-';
        ++i;
    }
    // At least one mantissa digit is required, so "5." and ".5" pass but "." and "-" alone fail.
    size_t digits = 0;
    bool mark = false;
    for (; i < n; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            buf[o++] = c;
            ++digits;
        } else if ((c == ',' || c == '.') && !mark) {
            mark = true;
            buf[o++] = '.';
        } else {
            break;
        }
    }
    if (digits == 0)
        return -1;
    // An exponent needs at least one digit after its optional sign: "-1,5e+3" becomes "-1.5e+3",
    // while "2e" and "2e-" fail.
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        buf[o++] = 'e';
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            buf[o++] = s[i++];
        size_t expDigits = 0;
        for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i, ++expDigits)
            buf[o++] = s[i];
        if (expDigits == 0)
            return -1;
    }
    // Any character left over, such as a blank, a letter or a thousands separator, makes the whole
    // text invalid.
    if (i != n)
        return -1;
    return int(o);
}

bool ParseAsciiFloat(const char *s, size_t n, double &value)
{
    // Frame payloads fit the stack buffer; a longer text is still a number if the grammar holds.
    char small[128];
    std::string large;
    char *buf = small;
    size_t bufSize = sizeof small;
    // A longer text gets a heap buffer of n+1 bytes, so NormaliseNumber's n < bufSize check still
    // passes.
    if (n >= bufSize) {
        large.resize(n + 1);
        buf = large.data();
        bufSize = large.size();
    }
    const int len = NormaliseNumber(s, n, buf, bufSize);
    if (len > 0) {
        double v = 0;
        const auto r = std::from_chars(buf, buf + len, v);
        // from_chars must consume the whole normalised text. An out-of-range result such as
        // "1e999" reports an error and fails like bad grammar.
        if (r.ec == std::errc() && r.ptr == buf + len) {
            value = v;
            return true;
        }
    }
    value = 0;
    return false;
}

// ASCII copy of a QStringView; any non-ASCII character makes the text invalid anyway.
bool ToAscii(QStringView text, std::string &out)
{
    // Stops at the first character of 128 or above, leaving out partly filled; callers then
    // discard it.
    out.resize(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 128)
            return false;
        out[size_t(i)] = char(c);
    }
    return true;
}
} // namespace

// A relaxed load is enough: the mark is a single char, and no other data is published with it.
char DecimalMark() { return gDecimalMark.load(std::memory_order_relaxed); }

void SetDecimalMarkForTesting(char mark) { gDecimalMark.store(mark); }

void InitNumberFormat()
{
    // Only a single ASCII character is taken as the mark; a multi-character or non-ASCII decimal
    // point falls back to '.'.
    const QString dp = QLocale::system().decimalPoint();
    char mark = '.';
    if (dp.size() == 1 && dp[0].unicode() < 128)
        mark = char(dp[0].unicode());
    gDecimalMark.store(mark);
}

// Accumulates in 64 bits and stops once past 2147483648, so a long digit string cannot overflow.
// That bound lets "-2147483648" parse, and the final range check rejects the same digits without a
// sign.
bool StrToIntCheck(std::string_view text, int32_t &value)
{
    value = 0;
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        i = 1;
    // Rejects both an empty text and a lone "-"; a leading '+' is not accepted.
    if (i >= text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        return false;
    value = int32_t(v);
    return true;
}

bool StrToIntCheck(QStringView text, int32_t &value)
{
    std::string ascii;
    if (!ToAscii(text, ascii)) {
        value = 0;
        return false;
    }
    return StrToIntCheck(std::string_view(ascii), value);
}

bool StrToFloatCheck(std::string_view text, double &value)
{
    return ParseAsciiFloat(text.data(), text.size(), value);
}

bool StrToFloatCheck(QStringView text, double &value)
{
    std::string ascii;
    if (!ToAscii(text, ascii)) {
        value = 0;
        return false;
    }
    return ParseAsciiFloat(ascii.data(), ascii.size(), value);
}

bool StrToBoolCheck(QStringView text, bool &value)
{
    // Only the prefix is checked, so "TrueColor" gives true; any other text returns false with
    // value false.
    if (text.startsWith(u"true", Qt::CaseInsensitive)) {
        value = true;
        return true;
    }
    value = false;
    return text.startsWith(u"false", Qt::CaseInsensitive);
}

QString BoolToText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString ReplaceDecimalMark(const QString &text, QChar mark)
{
    QString r = text;
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (r[i] == u',' || r[i] == u'.') {
            r[i] = mark;
            break;
        }
    }
    return r;
}

void AppendFloat(std::string &out, double value, char mark)
{
    // Non-finite values get fixed words instead of digits, so the parsers in this file cannot read
    // them back.
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "Inf" : "-Inf";
        return;
    }
    // Negative zero compares equal to 0, so this assignment turns -0.0 into +0.0, and to_chars
    // then writes "0".
    if (value == 0)
        value = 0;                 // no "-0"
    char buf[64];
    // With mark ',', 1.5e-7 comes out of to_chars as "1.5e-07" and is rewritten below to "1,5E-7".
    // 1e20 comes out as "1e+20" and becomes "1E20".
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    // to_chars writes "1.5e-07"; the general format of this system writes "1.5E-7".
    for (char *p = buf; p < r.ptr; ++p) {
        if (*p == '.') {
            out += mark;
        } else if (*p == 'e') {
            out += 'E';
            ++p;
            if (*p == '-')
                out += '-';
            if (*p == '+' || *p == '-')
                ++p;
            // Leading exponent zeros are skipped, but the last digit is always kept.
            while (p < r.ptr - 1 && *p == '0')
                ++p;
            out.append(p, r.ptr);
            break;
        } else {
            out += *p;
        }
    }
}

QString FloatToStrSep(double value, char mark)
{
    std::string s;
    AppendFloat(s, value, mark);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Works on text only: it splits off any exponent, then cuts or pads the digits after the first ','
// or '.'. "3,14159" with 2 gives "3,14". "2,7" with 0 gives "2", dropping the mark. "5" fixed with
// 2 gives "5" plus the locale mark plus "00".
QString FormatDecimals(const QString &text, int decimals, bool fixed)
{
    if (decimals < 0)
        decimals = 0;
    QString mantissa = text;
    QString exponent;
    qsizetype e = text.indexOf(u'E', 0, Qt::CaseInsensitive);
    if (e >= 0) {
        mantissa = text.left(e);
        exponent = text.mid(e);
    }
    qsizetype p = -1;
    for (qsizetype i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] == u',' || mantissa[i] == u'.') {
            p = i;
            break;
        }
    }
    if (p < 0) {
        if (fixed && decimals > 0)
            mantissa += QChar::fromLatin1(DecimalMark()) + QString(decimals, u'0');
    } else {
        const qsizetype f = mantissa.size() - p - 1;
        // A shorter fraction is padded with zeros only when fixed, so "3,1" with 3 stays "3,1"
        // unless fixed.
        if (f <= decimals) {
            if (fixed)
                mantissa += QString(decimals - f, u'0');
        } else {
            mantissa.truncate(decimals == 0 ? p : p + 1 + decimals);
        }
    }
    return mantissa + exponent;
}

// Divides by 10 until the value is at most 1, or multiplies until it is at least 1, counting
// steps. For 250: 25, 2.5, 0.25 gives 3. Zero never reaches 1, so the 100-step cap yields -100,
// and NaN enters neither loop and gives 0.
int DecimalMagnitude(double value)
{
    double v = std::fabs(value);
    int n = 0;
    if (v > 1) {
        for (int step = 0; step < 100 && v > 1; ++step) {
            v /= 10;
            ++n;
        }
    } else {
        for (int step = 0; step < 100 && v < 1; ++step) {
            v *= 10;
            --n;
        }
    }
    return n;
}

int64_t RoundHalfUp(double value)
{
    if (std::isnan(value))
        return 0;
    // Outside the 64-bit range the value has no fractional part; saturate instead of overflowing.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    const double t = std::trunc(value);
    int64_t r = int64_t(t);
    // For negative values, value - t is never positive, so they are only truncated: -2.5 and -2.7
    // both give -2.
    if (value - t >= 0.5)
        ++r;
    return r;
}

