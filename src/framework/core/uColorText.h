#pragma once
// Colour text as shown in property rows and stored in the project file. Colours are 24-bit values
// $BBGGRR (red in the low byte) held in a 32-bit integer; the high byte carries the toolkit's
// special values such as clDefault.

#include <QString>
#include <QStringView>

#include <cstdint>

// "Use the toolkit's own colour" (for a font: the palette's text colour).
constexpr int32_t clDefault = 0x20000000;

// "$" and 8 upper-case hexadecimal digits of the 32-bit value: 0xE9DCD1 gives "$00E9DCD1".
QString ColorToText(int32_t color);

// Decimal integer text (as StrToIntCheck) or "$" followed by hexadecimal digits of either case
// whose value fits in 32 bits ("$FFFFFFFF" is -1). Anything else is invalid and leaves color as
// it was.
bool TextToColor(QStringView text, int32_t &color);
