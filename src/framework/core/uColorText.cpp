/*
 * Converts colours to and from the text used in property rows and project files.
 */
#include "uColorText.h"

#include "uNumberText.h"

QString ColorToText(int32_t color)
{
    // The unsigned cast prints negative values as their 32-bit pattern: -1 gives "$FFFFFFFF".
    return QStringLiteral("$%1").arg(uint32_t(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool TextToColor(QStringView text, int32_t &color)
{
    if (!text.startsWith(u'$')) {
        int32_t value = 0;
        if (!StrToIntCheck(text, value))
            return false;
        color = value;
        return true;
    }
    // A lone "$" has no digits and is rejected.
    if (text.size() < 2)
        return false;
    uint64_t value = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + uint64_t(digit);
        // Checked after each digit, so leading zeros of any count pass but no value above 32 bits
        // can wrap.
        if (value > 0xFFFFFFFFu)
            return false;
    }
    // Values above 0x7FFFFFFF become negative, matching what ColorToText writes.
    color = int32_t(uint32_t(value));
    return true;
}
