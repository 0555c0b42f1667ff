#pragma once
// Number text rules shared by the whole application: frames, displays, the project file and the
// formula lexer all turn numbers into text and back through these helpers. None of them throws;
// each reports validity through its result.

#include <QString>
#include <cstdint>
#include <string_view>


// The locale's decimal mark, read once at start-up by InitNumberFormat (',' under de_DE, '.' under
// en_US). Thousands separators are never written.
char DecimalMark();
void InitNumberFormat();           // reads the system locale (LANG / LC_NUMERIC / LC_ALL)
void SetDecimalMarkForTesting(char mark);

// Optional '-', then at least one digit, nothing else; must fit in a signed 32-bit integer.
bool StrToIntCheck(QStringView text, int32_t &value);
bool StrToIntCheck(std::string_view text, int32_t &value);

// Optional sign, digits with at most one decimal mark (',' or '.', whatever the locale), optional
// exponent. Anything else (blanks, thousands separators, letters, empty text) is invalid: value 0.
bool StrToFloatCheck(QStringView text, double &value);
bool StrToFloatCheck(std::string_view text, double &value);

// True for a text beginning with "true", false for one beginning with "false" (any case).
bool StrToBoolCheck(QStringView text, bool &value);
QString BoolToText(bool value);

// Copy of text with its first ',' or '.' replaced by mark.
QString ReplaceDecimalMark(const QString &text, QChar mark);

// General float text, at most 15 significant digits, with the given decimal mark.
// Integral values carry no mark ("5"), small and large magnitudes use an exponent ("1,5E-7").
QString FloatToStrSep(double value, char mark);
// Same with the locale mark; appends to a byte buffer (used for outgoing frames).
void AppendFloat(std::string &out, double value, char mark);
// FloatToStrSep with the locale's mark.
inline QString FloatToStr(double value) { return FloatToStrSep(value, DecimalMark()); }

// Cut or pad a general float text to a number of decimals, without rounding.
QString FormatDecimals(const QString &text, int decimals, bool fixed);

// Signed number of decimal orders of magnitude (1 -> 0, 5 -> 1, 250 -> 3, 0.05 -> -2, 0 -> -100).
int DecimalMagnitude(double value);

// Truncate toward zero, then add 1 when the fractional part is at least 0.5 (so -2.7 gives -2).
int64_t RoundHalfUp(double value);

