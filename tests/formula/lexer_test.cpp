/*
 * Tests TLexer, which turns formula source into tokens and records the channel numbers it
 * references. Table-driven cases run each source through Lex, which wires a lexer to its own token
 * and channel lists, and compare the flags, the rendered tokens, the channels and the message.
 * Further tests check that each memory-function occurrence gets its own instance, that
 * lookup-table functions registered with AddLookupFunction need a whole word and yield to
 * built-ins, and that a reused lexer resets LexOk, SourceEmpty and Message on every run.
 */
#include "formula_fixture.h"

#include "udynamicfunctions.h"

using namespace formulatest;

namespace {

// Messages are compared exactly, so the trailing comma and blank are part of the expected text.
const QString kIncomplete =
    QStringLiteral("Lexer: Unclassifiable statement, Incomplete Source identifier, ");
const QString kChannelRange = QStringLiteral("Lexer: Highest allowed Channel number #999");
const QString kOpenString = QStringLiteral("Lexer: Character string started but not ended, ");
const QString kUnclassifiable = QStringLiteral("Lexer: Unclassifiable statement, ");

struct LexResult {
    bool lexOk;
    bool sourceEmpty;
    QString tokens;
    QString channels;
    QString message;
};

// Passing keep lets the caller inspect the tokens afterwards; otherwise they live in a local list
// that is rendered and then discarded.
LexResult Lex(const QString &source, TTokenList *keep = nullptr)
{
    TTokenList tokens;
    TIntList channels;
    TLexer lexer;
    lexer.Source = source;
    lexer.Tokens = keep ? keep : &tokens;
    lexer.Channels = &channels;
    lexer.Tokenise();
    // The tokens are rendered to text here, before the local list goes out of scope.
    return {lexer.LexOk, lexer.SourceEmpty, TokenText(*lexer.Tokens), ChannelText(channels),
            lexer.Message};
}

struct LexCase {
    const char *name;
    QString source;
    bool lexOk;
    bool sourceEmpty;
    QString tokens; // as TokenText renders them; what was found before an error stays
    QString channels;
    QString message; // empty on success
};

TEST(Lexer, TokenisesFormulasAndListsTheirChannels)
{
    // In the rendering, reals carry an "r" prefix, functions an "fn:" prefix, and tokens are
    // joined by blanks; channels are comma-separated. Worked cases: "#0001000" reads as 1000,
    // which is above 999. 2147483648 is one past the largest int and is rejected. The long real 1
    // + 5e-141 rounds to 1 as a double, giving r1. For "order", the lexer matches "or" and then
    // fails on "der". For "sinh", it matches sin and then fails on "h". Tokens found before an
    // error remain in the list.
    const LexCase cases[] = {
        // Trimming: only the end is trimmed (codes below 33); leading blanks are skipped.
        {"empty", "", false, true, "", "", ""},
        {"only blanks and line ends", " \t \r\n", false, true, "", "", ""},
        {"blanks around", "  #5+1  \t", true, false, "#5 + 1", "5", ""},
        {"trailing line breaks trimmed", "#5\r\n\r\n", true, false, "#5", "5", ""},
        {"line break inside", "#5\n+1", false, false, "#5", "5", kUnclassifiable},
        {"leading line break", "\n#5", false, false, "", "", kUnclassifiable},

        // Channels: order of appearance, duplicates kept, leading zeros allowed, 0..999.
        {"same channel twice", "#5*#5", true, false, "#5 * #5", "5,5", ""},
        {"order of appearance", "#9+#3-#9", true, false, "#9 + #3 - #9", "9,3,9", ""},
        {"leading zeros", "#005", true, false, "#5", "5", ""},
        {"highest channel", "#999", true, false, "#999", "999", ""},
        {"channel zero", "#0", true, false, "#0", "0", ""},
        {"channel too high", "#1000", false, false, "", "", kChannelRange},
        {"channel too high with zeros", "#0001000", false, false, "", "", kChannelRange},
        {"channels before the error stay", "#5+#1000", false, false, "#5 +", "5", kChannelRange},
        {"lone hash", "#", false, false, "", "", kIncomplete},
        {"hash and letter", "#a", false, false, "", "", kIncomplete},
        {"hash and blank", "# 5", false, false, "", "", kIncomplete},

        // Numbers: ',' and '.' are both the decimal mark.
        {"integer", "12", true, false, "12", "", ""},
        {"comma real", "12,5", true, false, "r12.5", "", ""},
        {"point real", "12.5", true, false, "r12.5", "", ""},
        {"trailing mark", "5.", true, false, "r5", "", ""},
        {"largest integer", "2147483647", true, false, "2147483647", "", ""},
        {"integer too large", "2147483648", false, false, "", "", kUnclassifiable},
        {"two marks", "1.2.3", false, false, "", "", kUnclassifiable},
        {"mixed marks", "1,2.3", false, false, "", "", kUnclassifiable},
        {"mark cannot start a number", ".5", false, false, "", "", kUnclassifiable},
        {"comma before digits is an operator", ",5", true, false, ", 5", "", ""},
        // Long runs convert like short ones: the source may hold up to 255 characters.
        {"leading zeros in a long integer", QString(70, u'0') + u'7', true, false, "7", "", ""},
        {"long real", QStringLiteral("1.") + QString(140, u'0') + u'5', true, false, "r1", "", ""},

        // Strings: apostrophe opens, apostrophe or double quote closes, '/' escapes a quote.
        {"string", "'abc'", true, false, "'abc'", "", ""},
        {"escaped apostrophe", "'a/'b'", true, false, "'a'b'", "", ""},
        {"closed by double quote", "'ab\"", true, false, "'ab'", "", ""},
        {"escaped double quote", "'a/\"b'", true, false, "'a\"b'", "", ""},
        {"slash before other characters stays", "'a/b'", true, false, "'a/b'", "", ""},
        {"escaped quote right after opening", "'/''", true, false, "'''", "", ""},
        {"empty string", "''", true, false, "''", "", ""},
        {"unterminated", "'abc", false, false, "", "", kOpenString},
        {"unterminated by escape", "'abc/'", false, false, "", "", kOpenString},
        {"double quote does not open", "\"abc\"", false, false, "", "", kUnclassifiable},

        // Operators: longest forms come first in the table, exact case, no word boundary.
        {"equal wins over assign", "1==2", true, false, "1 == 2", "", ""},
        {"assign", "1=2", true, false, "1 = 2", "", ""},
        {"not equal wins over divide", "1/=2", true, false, "1 /= 2", "", ""},
        {"less equal", "1<=2", true, false, "1 <= 2", "", ""},
        {"greater equal", "1>=2", true, false, "1 >= 2", "", ""},
        {"word operators", "1 mod 2 and 3 or 4 xor 5", true, false, "1 mod 2 and 3 or 4 xor 5", "",
         ""},
        {"bit operators", "1 bitand 2 bitor 3 bitxor 4", true, false, "1 bitand 2 bitor 3 bitxor 4",
         "", ""},
        {"operators are lower case only", "#1 AND #2", false, false, "#1", "1", kUnclassifiable},
        {"no word boundary for operators", "order", false, false, "or", "", kUnclassifiable},

        // Functions: case-insensitive, table order, no word boundary.
        {"function lower", "sqrt(#1)", true, false, "fn:sqrt ( #1 )", "1", ""},
        {"function upper", "SQRT(#1)", true, false, "fn:sqrt ( #1 )", "1", ""},
        {"function mixed case", "Sin(1)", true, false, "fn:sin ( 1 )", "", ""},
        {"datetime before date", "datetime()", true, false, "fn:datetime ( )", "", ""},
        {"date", "date()", true, false, "fn:date ( )", "", ""},
        {"function name prefix", "sinh(1)", false, false, "fn:sin", "", kUnclassifiable},
        {"bitnot is a function", "bitnot(5;4)", true, false, "fn:bitnot ( 5 ; 4 )", "", ""},
        {"memory function", "Count()", true, false, "fn:count ( )", "", ""},
        {"separators", "max(1;2,5)", true, false, "fn:max ( 1 ; r2.5 )", "", ""},
        {"unknown word", "foo(1)", false, false, "", "", kUnclassifiable},
    };
    for (const LexCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs on a fresh lexer and fresh lists, so one case cannot affect another.
        const LexResult r = Lex(c.source);
        EXPECT_EQ(r.lexOk, c.lexOk);
        EXPECT_EQ(r.sourceEmpty, c.sourceEmpty);
        EXPECT_EQ(r.tokens, c.tokens);
        EXPECT_EQ(r.channels, c.channels);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(Lexer, EveryMemoryFunctionOccurrenceGetsItsOwnInstance)
{
    TTokenList tokens;
    // Counting instances before and after isolates the ones created by this Lex call, whatever
    // earlier tests left behind.
    const int before = TMemFunction::InstanceCount();
    ASSERT_TRUE(Lex("count()+count()+seqmax(1)", &tokens).lexOk);
    EXPECT_EQ(TMemFunction::InstanceCount() - before, 3);

    std::vector<TFunctionDefins *> defs;
    for (const auto &t : tokens)
        if (t->Kind == tkFunction)
            defs.push_back(static_cast<TFunctionToken *>(t.get())->Definition);
    ASSERT_EQ(defs.size(), 3u);
    // The two count() occurrences must not share a definition, since each keeps its own memory
    // state.
    EXPECT_NE(defs[0], defs[1]);
    for (TFunctionDefins *d : defs) {
        EXPECT_NE(dynamic_cast<TMemFunction *>(d), nullptr) << "an instance, not the definition";
        // Each instance's Routine must equal the first token's, so the count and seqmax instances
        // share one routine and differ only in their definition object.
        EXPECT_EQ(static_cast<TFunctionToken *>(tokens[0].get())->Routine, d->Routine);
    }
}

// A lookup table's function needs a whole word: "temp" is no prefix of "tempx".
TEST(Lexer, LookupFunctionNamesEndAtAWordBoundary)
{
    TDynaFunctionDefins temp;
    temp.Name = QStringLiteral("temp");
    // Registering the table makes "temp" a function name for every lexer until
    // RemoveLookupFunction runs.
    AddLookupFunction(&temp);

    const LexCase cases[] = {
        {"call", "temp(#3)", true, false, "fn:temp ( #3 )", "3", ""},
        {"upper case", "TEMP(#3)", true, false, "fn:temp ( #3 )", "3", ""},
        {"at the end", "1+temp", true, false, "1 + fn:temp", "", ""},
        {"followed by blank", "temp (1)", true, false, "fn:temp ( 1 )", "", ""},
        {"followed by operator", "temp+1", true, false, "fn:temp + 1", "", ""},
        {"letter follows", "tempx(#3)", false, false, "", "", kUnclassifiable},
        {"digit follows", "temp2(#3)", false, false, "", "", kUnclassifiable},
        {"underscore follows", "temp_(#3)", false, false, "", "", kUnclassifiable},
    };
    for (const LexCase &c : cases) {
        SCOPED_TRACE(c.name);
        const LexResult r = Lex(c.source);
        EXPECT_EQ(r.lexOk, c.lexOk);
        EXPECT_EQ(r.tokens, c.tokens);
        EXPECT_EQ(r.channels, c.channels);
        EXPECT_EQ(r.message, c.message);
    }
    RemoveLookupFunction(&temp);
    // Once unregistered, "temp" is no longer recognised, and the same source fails to lex.
    EXPECT_FALSE(Lex("temp(1)").lexOk) << "gone with its table";
}

// A lookup table named like a built-in function is shadowed: built-ins are tried first.
TEST(Lexer, BuiltinFunctionsComeBeforeLookupTables)
{
    TDynaFunctionDefins sine;
    sine.Name = QStringLiteral("sin");
    AddLookupFunction(&sine);
    TTokenList tokens;
    ASSERT_TRUE(Lex("sin(1)", &tokens).lexOk);
    // The token must not point at the registered table, which shows the built-in sin was found
    // first.
    EXPECT_NE(static_cast<TFunctionToken *>(tokens[0].get())->Definition, &sine);
    RemoveLookupFunction(&sine);
}

TEST(Lexer, ResultsOfOneRunDoNotLeakIntoTheNext)
{
    TLexer lexer;
    TTokenList tokens;
    TIntList channels;
    lexer.Tokens = &tokens;
    lexer.Channels = &channels;
    lexer.Source = QStringLiteral("#1000");
    lexer.Tokenise();
    ASSERT_FALSE(lexer.LexOk);
    ASSERT_FALSE(lexer.Message.isEmpty());

    // A source of blanks alone clears the previous error message, sets SourceEmpty, and still
    // reports LexOk as false.
    lexer.Source = QStringLiteral("   ");
    lexer.Tokenise();
    EXPECT_FALSE(lexer.LexOk);
    EXPECT_TRUE(lexer.SourceEmpty);
    EXPECT_TRUE(lexer.Message.isEmpty());

    // A valid source after an error and an empty source lexes cleanly, so no flag from the earlier
    // runs remains.
    lexer.Source = QStringLiteral("#7");
    lexer.Tokenise();
    EXPECT_TRUE(lexer.LexOk);
    EXPECT_FALSE(lexer.SourceEmpty);
    EXPECT_TRUE(lexer.Message.isEmpty());
}

} // namespace
