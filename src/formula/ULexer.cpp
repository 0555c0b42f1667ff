/*
 * Fills the operator table and registers the function tables once, then cuts a formula's text into
 * tokens from left to right. Tokenise trims the text, then at each position tries, in this order,
 * a number, a "#n" channel, a quoted string, an operator, a built-in function, a memory function
 * and a lookup function, and takes the first that matches. Every channel read is also recorded in
 * Channels. On an error Message is set, LexOk stays false and the tokens already pushed stay in
 * Tokens.
 */
#include "ULexer.h"

#include "UFunctions.h"
#include "uMemFunctions.h"
#include "uNumberText.h"
#include "udynamicfunctions.h"
#include "uTrace.h"

TOperatorRec OperatorTable[OperatorTableSize + 1];

void InitOperatorTable()
{
    struct Row {
        const char *name;
        int priority;
        bool infix;
    };
    // The row order fixes each operator's Id and must follow TOperatorIndex (opEqual = 1 up to
    // opBitXor = 23). It also decides lexing, since the first exact match wins: "==" precedes "=",
    // "/=" precedes "/", and "<=" and ">=" precede "<" and ">". Rows with infix false are the
    // brackets, the separators and "=", which the parser rejects as binary operators.
    static const Row rows[] = {
        {"==", 6, true},  {"=", 4, false},  {"(", 3, false},  {")", 3, false},
        {",", 3, false},  {";", 3, false},  {"/=", 6, true},  {"<=", 6, true},
        {"<", 6, true},   {">=", 6, true},  {">", 6, true},   {"+", 8, true},
        {"-", 8, true},   {"*", 9, true},   {"/", 9, true},   {"^", 10, true},
        {"mod", 9, true}, {"and", 5, true}, {"or", 5, true},  {"xor", 5, true},
        {"bitand", 7, true}, {"bitor", 7, true}, {"bitxor", 7, true},
    };
    // Clears every entry, so the first Id of 0, right after the last row, ends the lexer's scan,
    // also on a repeated call.
    for (auto &rec : OperatorTable)
        rec = TOperatorRec{};
    // Slot 0 stays empty because the table is 1-based.
    int id = 1;
    for (const Row &r : rows) {
        TOperatorRec &rec = OperatorTable[id];
        rec.Id = id;
        rec.Name = QString::fromLatin1(r.name);
        rec.Priority = r.priority;
        rec.Infix = r.infix;
        // The routine is chosen by the same id, so it stays in step with the row.
        rec.Routine = OperatorRoutine(id);
        ++id;
    }
}

void InitFormulaEngine()
{
    // A function-local static is initialised once, so each Tokenise can call this cheaply and
    // registration runs only the first time.
    static const bool done = [] {
        InitOperatorTable();
        RegisterBuiltinFunctions();
        RegisterMemoryFunctions();
        return true;
    }();
    (void)done;
}

namespace {

constexpr int ChannelLimit = 1000;   // channels 0 .. 999

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Only ASCII A..Z are lowered, by adding 32: 'S' (83) becomes 's' (115). Every other character,
// including non-ASCII letters, is left unchanged.
QChar LowerAscii(QChar c) { return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c; }

// Exact comparison of name with the text at p.
bool MatchesExact(const QString &text, qsizetype p, const QString &name)
{
    // An empty name never matches, and neither does a name that would run past the end of the
    // text.
    if (name.isEmpty() || p + name.size() > text.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (text[p + i] != name[i])
            return false;
    return true;
}

// Comparison with the source's letters A..Z lowered (names are stored lower case).
bool MatchesLowered(const QString &text, qsizetype p, const QString &name)
{
    if (name.isEmpty() || p + name.size() > text.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (LowerAscii(text[p + i]) != name[i])
            return false;
    return true;
}

// Used only for the word-boundary test of lookup functions.
bool IsWordChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || IsDigit(c) || c == u'_';
}

} // namespace

void TLexer::Tokenise()
{
    // The tables must be filled before the operator and function scans below.
    InitFormulaEngine();
    LexOk = false;
    SourceEmpty = false;
    Message.clear();
    const bool trace = lcLexer().isDebugEnabled();

    QString text = Source;
    qsizetype end = text.size();
    // Strips trailing characters below code 33 (space, tab, line breaks, other controls). Text
    // made only of such characters counts as empty, leaving LexOk false and SourceEmpty true.
    while (end > 0 && text[end - 1].unicode() < 33)
        --end;
    text.truncate(end);
    if (text.isEmpty()) {
        SourceEmpty = true;
        return;
    }
    if (trace)
        qCDebug(lcLexer) << "## Tokenise " << text;

    auto fail = [&](const QString &message) {
        Message = message;
        qCDebug(lcLexer).noquote() << message << text;
        qCDebug(lcLexer) << "Fehler";
    };

    qsizetype p = 0;
    const qsizetype n = text.size();
    for (;;) {
        // Only spaces and tabs separate tokens; any other control character inside the text ends
        // in the unclassifiable-statement error.
        while (p < n && (text[p] == u' ' || text[p] == u'\t'))
            ++p;
        if (p >= n)
            break;
        const QChar c = text[p];

        // A number starts with a digit and runs over digits, '.' and ','. Any separator makes it a
        // real: "42" becomes an integer token, while "12,5" or "3.0" go to the float check. A
        // value that begins with '.' is not read as a number.
        if (IsDigit(c)) {
            qsizetype q = p;
            bool mark = false;
            while (q < n && (IsDigit(text[q]) || text[q] == u'.' || text[q] == u',')) {
                mark = mark || !IsDigit(text[q]);
                ++q;
            }
            const QStringView run = QStringView(text).mid(p, q - p);
            if (!mark) {
                int32_t v = 0;
                if (!StrToIntCheck(run, v)) {
                    fail(QStringLiteral("Lexer: Unclassifiable statement, "));
                    return;
                }
                Tokens->push_back(std::make_unique<TIntToken>(v));
                if (trace)
                    qCDebug(lcLexer) << "Integer " << v;
            } else {
                double v = 0;
                if (!StrToFloatCheck(run, v)) {
                    fail(QStringLiteral("Lexer: Unclassifiable statement, "));
                    return;
                }
                Tokens->push_back(std::make_unique<TRealToken>(v));
                if (trace)
                    qCDebug(lcLexer) << "Float " << v;
            }
            p = q;
            continue;
        }

        if (c == u'#') {
            if (p + 1 >= n || !IsDigit(text[p + 1])) {
                fail(QStringLiteral("Lexer: Unclassifiable statement, Incomplete Source identifier, "));
                return;
            }
            qsizetype q = p + 1;
            int channel = 0;
            while (q < n && IsDigit(text[q])) {
                // Digits are still consumed once the value reaches 1000 but are no longer added,
                // so the int cannot overflow: "#12345" accumulates 1, 12, 123, 1234, stops there
                // and fails the limit check.
                if (channel < ChannelLimit)
                    channel = channel * 10 + (text[q].unicode() - '0');
                ++q;
            }
            if (channel >= ChannelLimit) {
                fail(QStringLiteral("Lexer: Highest allowed Channel number #999"));
                return;
            }
            Tokens->push_back(std::make_unique<TChannelToken>(channel));
            // Each channel reference is also added to Channels, the list of channels the formula
            // reads.
            Channels->Add(channel);
            if (trace)
                qCDebug(lcLexer) << "Channel " << channel;
            p = q;
            continue;
        }

        // A string opens with a single quote and ends at the next single or double quote that is
        // not preceded by '/'. The quotes are not part of the value.
        if (c == u'\'') {
            QString value;
            qsizetype q = p + 1;
            bool closed = false;
            for (; q < n; ++q) {
                const QChar d = text[q];
                if (d == u'\'' || d == u'"') {
                    // The slash was already appended, so it is overwritten by the quote: 'a/'b'
                    // yields a'b.
                    if (!value.isEmpty() && text[q - 1] == u'/' && q - 1 > p) {
                        value[value.size() - 1] = d;    // an escaped quote replaces its slash
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += d;
            }
            if (!closed) {
                fail(QStringLiteral("Lexer: Character string started but not ended, "));
                return;
            }
            if (trace)
                qCDebug(lcLexer) << "String " << value;
            Tokens->push_back(std::make_unique<TStringToken>(std::move(value)));
            // Skips the closing quote.
            p = q + 1;
            continue;
        }

        bool matched = false;
        // Operator names are compared case-sensitively and without a word-boundary test. The scan
        // stops at the Id-0 sentinel.
        for (int i = 1; i <= OperatorTableSize && OperatorTable[i].Id != 0; ++i) {
            const TOperatorRec &op = OperatorTable[i];
            if (MatchesExact(text, p, op.Name)) {
                Tokens->push_back(std::make_unique<TOperatorToken>(op.Id, op.Routine));
                if (trace)
                    qCDebug(lcLexer) << "Operator " << op.Name;
                p += op.Name.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;

        // Built-in functions come next. Source letters A..Z are lowered before comparing, so
        // upper-case spellings match. The scan stops at the first null entry, and the first
        // matching name wins.
        for (int i = 1; i <= FunctionTableSize && FunctionTable[i]; ++i) {
            TFunctionDefins *def = FunctionTable[i];
            if (MatchesLowered(text, p, def->Name)) {
                Tokens->push_back(std::make_unique<TFunctionToken>(def, def->Routine));
                if (trace)
                    qCDebug(lcLexer) << "Function:" << def->Name;
                p += def->Name.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;

        // Memory functions are matched the same way, but each occurrence calls CreateInstance. The
        // token refers to that instance rather than to the definition.
        for (const auto &def : MemoryFunctionDefinitions()) {
            if (MatchesLowered(text, p, def->Name)) {
                TMemFunction *inst = def->CreateInstance();
                Tokens->push_back(std::make_unique<TFunctionToken>(inst, inst->Routine));
                if (trace)
                    qCDebug(lcLexer) << "Function:" << def->Name;
                p += def->Name.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;

        // Lookup functions are tried last and also need the end of the text or a non-word
        // character after the name, so a name "ab" would not match inside "abc".
        for (TDynaFunctionDefins *def : LookupFunctions()) {
            if (MatchesLowered(text, p, def->Name) &&
                (p + def->Name.size() >= n || !IsWordChar(text[p + def->Name.size()]))) {
                Tokens->push_back(std::make_unique<TFunctionToken>(def, def->Routine));
                if (trace)
                    qCDebug(lcLexer) << "Function:" << def->Name;
                p += def->Name.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;

        // Nothing above matched: the tokens pushed so far stay in Tokens and LexOk stays false.
        fail(QStringLiteral("Lexer: Unclassifiable statement, "));
        return;
    }
    // Reached only when the whole text was consumed.
    LexOk = true;
    if (trace)
        qCDebug(lcLexer) << "## End Tokenise";
}
