/*
 * Checks the formula lexer and parser on their own. Each case tokenises a source with TLexer,
 * parses the tokens with TParser into postfix code, and compares the rendered code, the rewritten
 * token list and the message with expected text. Parse shows the needed wiring: the lexer gets its
 * Tokens and Channels lists before Tokenise, and the parser reads that same token list and appends
 * to a code list. A successful parse must leave Message empty. A failed one must report one of the
 * fixed message texts and keep the code it appended before the error.
 */
#include "formula_fixture.h"

using namespace formulatest;

namespace {

// Exact texts of the parser messages. The failing cases compare Message with them character for
// character, so the wording and the trailing blank in the bracket message must match what the
// parser produces.
const QString kIncomplete = QStringLiteral("Parser: Statement incomplete");
const QString kExpectedOperator = QStringLiteral("Unclassifiable statement, expected operator");
const QString kWrongOperator =
    QStringLiteral("Unclassifiable statement, missing or wrong operator");
const QString kExpectedOperand = QStringLiteral("Unclassifiable statement, expected operand");
const QString kClosingBracket = QStringLiteral("Closing bracket expected");
const QString kExpectedBracket = QStringLiteral("Parser: Expected '(' ");
const QString kArgCount = QStringLiteral("Parser: Wrong number of arguments!");

// Holds what one lex-and-parse round yields. When lexing fails, parseOk, code, tokens and message
// keep their defaults.
struct Parsed {
    bool lexOk = false;
    bool parseOk = false;
    QString code;
    QString tokens; // the token list after parsing (the leading-minus rewrite changes it)
    QString message;
};

// Runs the lexer and then the parser on local lists. If lexing fails it returns at once with lexOk
// false, which is why every caller asserts lexOk before reading the other fields.
Parsed Parse(const QString &source)
{
    TTokenList tokens;
    TIntList channels;
    TLexer lexer;
    lexer.Source = source;
    // The lexer writes its tokens and its channel list through these pointers, so both lists must
    // outlive Tokenise.
    lexer.Tokens = &tokens;
    lexer.Channels = &channels;
    lexer.Tokenise();
    Parsed r;
    r.lexOk = lexer.LexOk;
    if (!r.lexOk)
        return r;
    TCodeList code;
    TParser parser;
    // The parser works on the same token list the lexer filled and may rewrite it. That is why the
    // tokens are rendered only after Parse.
    parser.Tokens = &tokens;
    parser.Code = &code;
    parser.Parse();
    r.parseOk = parser.ParseOk;
    // Code and tokens are rendered even when parsing failed, so the failing cases can check the
    // partial code.
    r.code = CodeText(code);
    r.tokens = TokenText(tokens);
    r.message = parser.Message;
    return r;
}

struct ParseCase {
    const char *name;
    QString source;
    QString code;         // postfix code as CodeText renders it
    QString message = {}; // empty: the parse succeeds
};

TEST(Parser, PutsOperandsBeforeTheirOperators)
{
    // The expected code shows operand order and precedence. In 1+2*3 the 2 3 * comes before +
    // because * binds tighter, and 2^3^2 gives 2 3 ^ 2 ^, so power is evaluated left to right. A
    // call ends in name[n], where n is its argument count, and a leading minus becomes a -1
    // operand and a multiply.
    const ParseCase cases[] = {
        {"sum", "#5+1", "#5 1 +"},
        {"product binds tighter", "1+2*3", "1 2 3 * +"},
        {"brackets", "(1+2)*3", "1 2 + 3 *"},
        {"power is left-associative", "2^3^2", "2 3 ^ 2 ^"},
        {"minus is left-associative", "8-2-1", "8 2 - 1 -"},
        {"mod with multiply, left to right", "7 mod 3*2", "7 3 mod 2 *"},
        {"tighter operator in the middle", "1-2*3+4", "1 2 3 * - 4 +"},
        {"three levels", "1+2*3^2-4", "1 2 3 2 ^ * + 4 -"},
        {"logic looser than comparison", "#1>3 and #2<5", "#1 3 > #2 5 < and"},
        {"and, or, xor share one level", "1 or 0 and 0", "1 0 or 0 and"},
        {"bit operators tighter than comparison", "1 bitor 2 == 3", "1 2 bitor 3 =="},
        {"comparison looser than bit operators", "1 == 2 bitand 3", "1 2 3 bitand =="},
        {"comparison looser than sum", "1+1 >= 2", "1 1 + 2 >="},
        {"nested brackets", "((1))", "1"},
        {"real", "2,5*#3", "2.5 #3 *"},

        {"leading minus", "-#5", "-1 #5 *"},
        {"leading minus takes one operand", "-#5+1", "-1 #5 * 1 +"},
        {"leading minus before power", "-2^2", "-1 2 * 2 ^"},
        {"leading minus before brackets", "-(#1+#2)", "-1 #1 #2 + *"},
        {"leading minus after bracket", "(-3)", "-1 3 *"},
        {"leading minus in arguments", "if(#1;-1;-2)", "#1 -1 1 * -1 2 * if[3]"},

        {"function arguments", "max(#1;#2;#3)", "#1 #2 #3 max[3]"},
        {"no arguments", "pi()", "pi[0]"},
        {"expression arguments", "sin(#1*2)+1", "#1 2 * sin[1] 1 +"},
        {"nested calls", "max(min(1;2);3)", "1 2 min[2] 3 max[2]"},
        {"two-argument if", "if(#1;2)", "#1 2 if[2]"},
        {"memory function", "count()+count()", "count[0] count[0] +"},

        // Parsing ends at a top-level ")" or ";": the rest is ignored.
        {"text after closing bracket", "#5)+1", "#5"},
        {"text after semicolon", "#5;#6", "#5"},
        {"garbage after closing bracket", "#5)'x' 1 2", "#5"},
    };
    // SCOPED_TRACE adds the case name to any failure, since all cases share one loop.
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed r = Parse(c.source);
        ASSERT_TRUE(r.lexOk);
        EXPECT_TRUE(r.parseOk) << r.message.toStdString();
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.message.isEmpty());
    }
}

TEST(Parser, RejectsMalformedFormulasWithAMessage)
{
    // The third column is the code already appended when the parser stopped. For 2*-3 only 2 is
    // emitted before the minus after an operator is rejected, and for --5 only the -1 from
    // rewriting the first minus.
    const ParseCase cases[] = {
        {"minus after operator", "2*-3", "2", kExpectedOperand},
        {"double minus", "--5", "-1", kExpectedOperand},
        {"missing operand at end", "#5+", "#5", kIncomplete},
        {"open bracket only", "(", "", kIncomplete},
        {"unclosed bracket", "(#5", "#5", kClosingBracket},
        {"empty brackets", "()", "", kExpectedOperand},
        {"closing bracket first", ")", "", kExpectedOperand},
        {"two operands", "#5 #6", "#5", kExpectedOperator},
        {"operand after bracket", "(1)2", "1", kExpectedOperator},
        {"string operand", "'abc'", "", kExpectedOperand},
        {"string after operator", "1+'a'", "1", kExpectedOperand},
        {"comma is no operator", "#1,5", "#1", kWrongOperator},
        {"assign is no infix operator", "1=2", "1", kWrongOperator},
        {"bracket after operand", "1(2)", "1", kWrongOperator},
        {"function without brackets", "pi", "", kExpectedBracket},
        {"function then operand", "sin 1", "", kExpectedBracket},
        {"open call", "sin(", "", kIncomplete},
        {"unfinished arguments", "max(1;2", "1 2", kIncomplete},
        {"empty argument", "sin(1;)", "1", kExpectedOperand},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed r = Parse(c.source);
        ASSERT_TRUE(r.lexOk);
        EXPECT_FALSE(r.parseOk);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.code, c.code) << "code appended before the error stays";
    }
}

TEST(Parser, ChecksArgumentCountsAgainstTheDefinitions)
{
    struct Case {
        const char *name;
        QString source;
        bool ok;
    };
    // Only the argument counts of the built-in definitions decide ok. max and null take one or
    // more, if takes two or three, round one or two, nroot and bitnot two, and pi, ans, count and
    // datetime none.
    const Case cases[] = {
        {"min needs one", "min()", false},
        {"min one", "min(1)", true},
        {"max many", "max(1;2;3;4;5;6)", true},
        {"max needs one", "max()", false},
        {"if two", "if(1;2)", true},
        {"if three", "if(1;2;3)", true},
        {"if one", "if(1)", false},
        {"if four", "if(#1;2;3;4)", false},
        {"sin one", "sin(1)", true},
        {"sin two", "sin(#1;2)", false},
        {"sin none", "sin()", false},
        {"pi none", "pi()", true},
        {"pi one", "pi(1)", false},
        {"nroot two", "nroot(2;4)", true},
        {"nroot one", "nroot(2)", false},
        {"null one", "null(1)", true},
        {"null many", "null(1;2;3)", true},
        {"null none", "null()", false},
        {"round one", "round(1)", true},
        {"round two", "round(1;2)", true},
        {"round three", "round(1;2;3)", false},
        {"bitnot two", "bitnot(1;2)", true},
        {"bitnot one", "bitnot(1)", false},
        {"ans none", "ans()", true},
        {"ans one", "ans(1)", false},
        {"count none", "count()", true},
        {"count one", "count(1)", false},
        {"floatavg two", "floatavg(#1;4)", true},
        {"floatavg one", "floatavg(#1)", false},
        {"last one", "last(#1)", true},
        {"z two", "z(1;2)", false},
        {"seqmin one", "seqmin(#1)", true},
        {"datetime none", "datetime()", true},
        {"sheet one", "sheet(2)", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed r = Parse(c.source);
        ASSERT_TRUE(r.lexOk);
        EXPECT_EQ(r.parseOk, c.ok);
        // A wrong argument count must report the argument-count message, not a general syntax
        // error.
        if (!c.ok)
            EXPECT_EQ(r.message, kArgCount);
    }
}

// "-x" becomes "-1 * x": the minus token turns into "*" and a -1 token is placed before it.
TEST(Parser, LeadingMinusRewritesTheTokenList)
{
    // The single minus token becomes the two tokens -1 and *, so -#5+1 renders as -1 * #5 + 1 and
    // the rest of the list is unchanged.
    const Parsed r = Parse("-#5+1");
    ASSERT_TRUE(r.parseOk);
    EXPECT_EQ(r.tokens, "-1 * #5 + 1");

    // The rewrite also happens right after an opening bracket and after a semicolon inside a call,
    // the places where an operand is expected first.
    const Parsed inner = Parse("max(-1;(-#2))");
    ASSERT_TRUE(inner.parseOk);
    EXPECT_EQ(inner.tokens, "fn:max ( -1 * 1 ; ( -1 * #2 ) )");
    EXPECT_EQ(inner.code, "-1 1 * -1 #2 * max[2]");
}

// The code of a rewritten minus must call multiply, not subtract: -1 #5 - would give -1 - #5.
TEST(Parser, RewrittenMinusCarriesTheMultiplyRoutine)
{
    TTokenList tokens;
    TIntList channels;
    TLexer lexer;
    lexer.Source = QStringLiteral("-#5");
    lexer.Tokens = &tokens;
    lexer.Channels = &channels;
    lexer.Tokenise();
    TCodeList code;
    TParser parser;
    parser.Tokens = &tokens;
    parser.Code = &code;
    parser.Parse();
    ASSERT_TRUE(parser.ParseOk);
    // Three items: the -1 constant, the #5 operand and the operator, which comes last because
    // postfix code puts operands first.
    ASSERT_EQ(code.size(), 3u);
    EXPECT_EQ(code[2].Op, TCodeItem::CallOperator);
    // Both the operator index and the routine stored on the token must be the multiply ones. The
    // token started as a minus, so a routine left over from it would subtract.
    EXPECT_EQ(code[2].OperIndex, int(opMultiply));
    auto *op = static_cast<TOperatorToken *>(code[2].Token);
    EXPECT_EQ(op->Routine, OperatorTable[opMultiply].Routine);
}

TEST(Parser, AFreshParseForgetsThePreviousError)
{
    // One parser object is reused for both sources, and the first source leaves an
    // incomplete-statement error behind.
    TParser parser;
    for (const char *source : {"#5+", "#5+1"}) {
        TTokenList tokens;
        TIntList channels;
        TLexer lexer;
        lexer.Source = QString::fromLatin1(source);
        lexer.Tokens = &tokens;
        lexer.Channels = &channels;
        lexer.Tokenise();
        TCodeList code;
        parser.Tokens = &tokens;
        parser.Code = &code;
        parser.Parse();
    }
    // ParseOk and Message after the second run must reflect that run only, so Parse has to reset
    // both when it starts.
    EXPECT_TRUE(parser.ParseOk);
    EXPECT_TRUE(parser.Message.isEmpty());
}

} // namespace
