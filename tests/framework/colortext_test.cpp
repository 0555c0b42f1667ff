/*
 * Tests the two colour text helpers. ColorToText writes a 32-bit colour as $ followed by eight
 * upper-case hex digits. TextToColor accepts a signed decimal or $ followed by hex digits, and
 * writes the colour only when the whole text is valid.
 */
#include "uColorText.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorText, WritesDollarAndEightUpperCaseDigits)
{
    EXPECT_EQ(ColorToText(0xE9DCD1), "$00E9DCD1");
    EXPECT_EQ(ColorToText(0), "$00000000");
    EXPECT_EQ(ColorToText(clDefault), "$20000000");
    // -1 has all 32 bits set, so it is written as $FFFFFFFF, and reading that text back gives -1
    // again.
    EXPECT_EQ(ColorToText(-1), "$FFFFFFFF");
}

TEST(ColorText, ReadsDecimalAndDollarHexOnly)
{
    struct Row {
        const char *text;
        bool valid;
        int32_t color;
    };
    const Row rows[] = {
        {"$00E9DCD1", true, 0xE9DCD1},
        {"$e9dcd1", true, 0xE9DCD1},
        {"$0000000000FF", true, 0xFF}, // leading zeros do not count against 32 bits
        {"$FFFFFFFF", true, -1},
        {"15326417", true, 0xE9DCD1},
        {"-1", true, -1},
        {"$1FFFFFFFF", false, 0},
        {"4294967295", false, 0},
        {"0xFF", false, 0},
        {"$", false, 0},
        {"$G0", false, 0},
        {"-$10", false, 0},
        {" 12", false, 0},
        {"12 ", false, 0},
        {"", false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        // Marker value that every invalid row must leave unchanged, which shows the output is
        // untouched on failure.
        int32_t color = 0x123456;
        EXPECT_EQ(TextToColor(QString::fromLatin1(row.text), color), row.valid);
        EXPECT_EQ(color, row.valid ? row.color : 0x123456);
    }
}

TEST(ColorText, EveryWrittenColourReadsBack)
{
    for (const int32_t color : {0, 0xFF, 0xE9DCD1, 0xFFFFFF, clDefault, INT32_MIN, -1}) {
        int32_t back = 0;
        EXPECT_TRUE(TextToColor(ColorToText(color), back));
        EXPECT_EQ(back, color);
    }
}

} // namespace
