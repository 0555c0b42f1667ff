#pragma once
// The parser turns the token list of one formula into postfix code: operands before the operator
// or function that consumes them.

#include "ULexer.h"

#include <vector>

// One element of postfix code: a reference to its token plus what the interpreter needs of it,
// decoded once at compile time so that evaluation allocates nothing and follows no indirection.
struct TCodeItem {
    enum TOp : uint8_t { PushConst, PushChannel, CallOperator, CallFunction };
    TOp Op = PushConst;
    int OperIndex = 0;                  // Operator: index in the operator table
    int ArgCount = 0;                   // Function: number of arguments
    double Const = 0;                   // PushConst
    const double *ChannelValue = nullptr;   // PushChannel: the channel's number in the router
    TFunctionDefins *Function = nullptr;    // Function: definition (or memory-function instance)
    TFunctionRoutine Routine = nullptr;     // Function: its routine
    TToken *Token = nullptr;
    int Channel = 0;                    // PushChannel, for the trace
};

using TCodeList = std::vector<TCodeItem>;

// Builds the code item for a token (channel addresses are taken from the current router).
TCodeItem MakeCodeItem(TToken *token);

class TParser {
public:
    void Parse();

    TTokenList *Tokens = nullptr;   // input; the leading-minus rewrite inserts tokens
    TCodeList *Code = nullptr;      // output, emptied by the caller
    bool ParseOk = false;
    QString Message;                // the error, empty on success

private:
    bool Read(TToken *&token);      // token at Position, or "Statement incomplete"
    void Expression();
    void Operator();
    void Operand();
    void Function();
    void LeadingMinus();
    void Error(const QString &message);
    void Append(TToken *token);

    size_t Position = 0;
    TOperatorToken *CurrentOperator = nullptr;
};
