/*
 * Turns a formula's token list into postfix code by recursive descent, sharing Position as the
 * cursor over Tokens. Parse resets the state and calls Expression, which takes an optional leading
 * minus or an operand, then a chain of infix operators. Operator parses its right operand and any
 * tighter-binding operators after it before appending itself. Operand covers constants, channels,
 * function calls and bracketed expressions. After the first Error every routine returns early, and
 * LeadingMinus inserts into Tokens while parsing.
 */
#include "UParser.h"

#include "UFunctions.h"
#include "uTerminal.h"
#include "uTrace.h"

// Decodes a token once: integer and real constants both become a double PushConst, a channel gets
// the address of its value, an operator its table index, a function its definition, routine and
// ArgCount. ArgCount is copied here, so a function token must get its count before it is appended.
TCodeItem MakeCodeItem(TToken *token)
{
    TCodeItem item;
    item.Token = token;
    switch (token->Kind) {
    case tkInteger:
        item.Op = TCodeItem::PushConst;
        item.Const = static_cast<TIntToken *>(token)->Value;
        break;
    case tkReal:
        item.Op = TCodeItem::PushConst;
        item.Const = static_cast<TRealToken *>(token)->Value;
        break;
    case tkChannel:
        item.Op = TCodeItem::PushChannel;
        item.Channel = static_cast<TChannelToken *>(token)->Channel;
        item.ChannelValue = ChannelValueAddress(item.Channel);
        break;
    case tkOperator:
        item.Op = TCodeItem::CallOperator;
        item.OperIndex = static_cast<TOperatorToken *>(token)->Index;
        break;
    case tkFunction: {
        auto *f = static_cast<TFunctionToken *>(token);
        item.Op = TCodeItem::CallFunction;
        item.Function = f->Definition;
        item.Routine = f->Routine;
        item.ArgCount = f->ArgCount;
        break;
    }
    default:
        break;
    }
    return item;
}

void TParser::Error(const QString &message)
{
    // Keeps only the first error; later callers see ParseOk false and return.
    if (!ParseOk)
        return;
    ParseOk = false;
    Message = message;
    qCDebug(lcParser).noquote() << message;
}

void TParser::Append(TToken *token)
{
    Code->push_back(MakeCodeItem(token));
    if (lcParser().isDebugEnabled()) {
        switch (token->Kind) {
        case tkInteger: qCDebug(lcParser) << static_cast<TIntToken *>(token)->Value; break;
        case tkReal: qCDebug(lcParser) << static_cast<TRealToken *>(token)->Value; break;
        case tkChannel: qCDebug(lcParser) << "#" << static_cast<TChannelToken *>(token)->Channel; break;
        case tkOperator:
            qCDebug(lcParser) << OperatorTable[static_cast<TOperatorToken *>(token)->Index].Name;
            break;
        case tkFunction:
            qCDebug(lcParser) << static_cast<TFunctionToken *>(token)->Definition->Name;
            break;
        default: break;
        }
    }
}

// Read does not advance Position. At the end of the tokens it records "Statement incomplete" and
// yields null.
bool TParser::Read(TToken *&token)
{
    if (Position >= Tokens->size()) {
        Error(QStringLiteral("Parser: Statement incomplete"));
        token = nullptr;
        return false;
    }
    token = (*Tokens)[Position].get();
    if (token->Kind == tkOperator)
        CurrentOperator = static_cast<TOperatorToken *>(token);
    return true;
}

static bool IsOperator(const TToken *t, int index)
{
    return t && t->Kind == tkOperator && static_cast<const TOperatorToken *>(t)->Index == index;
}

void TParser::Parse()
{
    ParseOk = true;
    Message.clear();
    Position = 0;
    CurrentOperator = nullptr;
    qCDebug(lcParser) << "## Parsing";
    Expression();
    qCDebug(lcParser) << "## End Parsing";
}

void TParser::Expression()
{
    if (!ParseOk)
        return;
    qCDebug(lcParser) << "Expression ";
    TToken *t = nullptr;
    if (!Read(t))
        return;
    if (IsOperator(t, opMinus))
        LeadingMinus();
    else
        Operand();
    // Each following token must be an operator. ")" and ";" end the expression without being
    // consumed, so the bracket or function caller checks them.
    while (ParseOk && Position < Tokens->size()) {
        Read(t);
        if (t->Kind != tkOperator) {
            Error(QStringLiteral("Unclassifiable statement, expected operator"));
            return;
        }
        if (IsOperator(t, opBracketR) || IsOperator(t, opSemicolon))
            return;
        Operator();
    }
}

void TParser::Operator()
{
    if (!ParseOk)
        return;
    qCDebug(lcParser) << "Operator ";
    auto *op = static_cast<TOperatorToken *>((*Tokens)[Position].get());
    const TOperatorRec &rec = OperatorTable[op->Index];
    // Non-infix entries ("=", "(", "," and the like) cannot join two operands, so "1,2" fails
    // here.
    if (!rec.Infix) {
        Error(QStringLiteral("Unclassifiable statement, missing or wrong operator"));
        return;
    }
    const int priority = rec.Priority;
    ++Position;
    Operand();
    while (ParseOk && Position < Tokens->size()) {
        TToken *t = nullptr;
        Read(t);
        if (t->Kind != tkOperator) {
            Error(QStringLiteral("Unclassifiable statement, expected operator"));
            return;
        }
        // Only an operator of strictly higher priority joins this right operand. So "a+b*c" gives
        // a b c * +, and equal priorities group to the left: "a-b-c" gives a b - c -, and "2^3^2"
        // evaluates as (2^3)^2.
        if (OperatorTable[static_cast<TOperatorToken *>(t)->Index].Priority <= priority)
            break;
        Operator();
    }
    // The operator is appended after both operands, which makes the code postfix.
    if (ParseOk)
        Append(op);
}

void TParser::Operand()
{
    if (!ParseOk)
        return;
    qCDebug(lcParser) << "Operand ";
    TToken *t = nullptr;
    if (!Read(t))
        return;
    switch (t->Kind) {
    case tkInteger:
    case tkReal:
    case tkChannel:
        Append(t);
        ++Position;
        return;
    case tkFunction:
        Function();
        return;
    default:
        break;
    }
    // A bracket starts a full inner expression, which may begin with its own minus. Any other
    // operator here ends in the error below, so "2*-3" must be written "2*(-3)".
    if (IsOperator(t, opBracketL)) {
        qCDebug(lcParser) << "BracketL ";
        ++Position;
        Expression();
        if (!ParseOk)
            return;
        // The closing bracket must be the token the inner expression stopped at.
        if (Position < Tokens->size() && IsOperator((*Tokens)[Position].get(), opBracketR)) {
            qCDebug(lcParser) << "BraR ";
            ++Position;
        } else {
            Error(QStringLiteral("Closing bracket expected"));
        }
        return;
    }
    // String tokens also end here; no string can be an operand.
    Error(QStringLiteral("Unclassifiable statement, expected operand"));
}

void TParser::LeadingMinus()
{
    // "-x" becomes "-1 * x" with x a single operand.
    auto *minus = static_cast<TOperatorToken *>((*Tokens)[Position].get());
    // The minus token is rewritten in place into "*", and a -1 integer token is inserted before
    // it. Tokens are heap objects held by unique_ptr, so the raw pointers minus and m1, and those
    // in earlier code items, stay valid when the vector grows.
    minus->Index = opMultiply;
    minus->Routine = OperatorTable[opMultiply].Routine;
    CurrentOperator = minus;
    auto minusOne = std::make_unique<TIntToken>(-1);
    TToken *m1 = minusOne.get();
    Tokens->insert(Tokens->begin() + std::ptrdiff_t(Position), std::move(minusOne));
    Append(m1);
    // Skips the inserted -1 and the rewritten operator. Only one operand is multiplied: "-2^2"
    // yields -1 2 * 2 ^, which is 4, and "-a+b" means (-1*a)+b.
    Position += 2;
    Operand();
    if (ParseOk)
        Append(minus);
}

void TParser::Function()
{
    qCDebug(lcParser) << "Function ";
    auto *fn = static_cast<TFunctionToken *>((*Tokens)[Position].get());
    const TFunctionDefins *def = fn->Definition;
    ++Position;
    // A function name must be followed by "(", even when it takes no arguments.
    if (Position >= Tokens->size() || !IsOperator((*Tokens)[Position].get(), opBracketL)) {
        Error(QStringLiteral("Parser: Expected '(' "));
        return;
    }
    CurrentOperator = static_cast<TOperatorToken *>((*Tokens)[Position].get());
    ++Position;
    TToken *t = nullptr;
    if (!Read(t))
        return;
    int count = 0;
    // "f()" has zero arguments. Otherwise arguments are separated by ';', and each is a full
    // expression that stops at ';' or ')'.
    if (!IsOperator(t, opBracketR)) {
        count = 1;
        for (;;) {
            Expression();
            if (!ParseOk || !Read(t))
                return;
            if (IsOperator(t, opSemicolon)) {
                ++Position;
                ++count;
                continue;
            }
            if (IsOperator(t, opBracketR))
                break;
            if (t->Kind == tkOperator)
                Error(QStringLiteral("Parser: expected ')' or ';' found ") +
                      OperatorTable[static_cast<TOperatorToken *>(t)->Index].Name);
            else
                Error(QStringLiteral("Parser: Expected ')' or ';' found "));
            return;
        }
    }
    ++Position;   // past ")"
    // VarArgs functions accept MinArgs or more, with MaxArgs 0 meaning no upper limit; others need
    // exactly MinArgs. With MinArgs 1 and MaxArgs 0, "f(1;2;3)" passes with a count of 3.
    const bool countOk = def->VarArgs
                             ? (count >= def->MinArgs && (def->MaxArgs == 0 || count <= def->MaxArgs))
                             : count == def->MinArgs;
    if (!countOk) {
        Error(QStringLiteral("Parser: Wrong number of arguments!"));
        return;
    }
    fn->ArgCount = count;
    // The function is appended after its arguments' code, with its count already set.
    Append(fn);
}
