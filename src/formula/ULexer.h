#pragma once
// Tokens, the operator table and the lexer that cuts a formula or output channel text into tokens
// and lists the channels it reads.

#include "uLists.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TFunctionDefins;
class TUPNStack;

enum TTokenKind : int {
    tkInteger = 1,
    tkReal = 2,
    tkString = 3,
    tkOperator = 4,
    tkFunction = 5,
    tkChannel = 7,
};

class TToken {
public:
    explicit TToken(int kind) : Kind(kind) {}
    virtual ~TToken() = default;
    int Kind;
};

class TIntToken : public TToken {
public:
    explicit TIntToken(int32_t v) : TToken(tkInteger), Value(v) {}
    int32_t Value;
};

class TRealToken : public TToken {
public:
    explicit TRealToken(double v) : TToken(tkReal), Value(v) {}
    double Value;
};

class TStringToken : public TToken {
public:
    explicit TStringToken(QString v) : TToken(tkString), Value(std::move(v)) {}
    QString Value;
};

using TOperatorRoutine = void (*)(TUPNStack &stack);

class TOperatorToken : public TToken {
public:
    TOperatorToken(int index, TOperatorRoutine routine)
        : TToken(tkOperator), Index(index), Routine(routine) {}
    int Index;                  // 1-based position in the operator table
    TOperatorRoutine Routine;   // null for "(", ")", ",", ";", "="
};

using TFunctionRoutine = void (*)(TFunctionDefins &self, int argCount);

class TFunctionToken : public TToken {
public:
    TFunctionToken(TFunctionDefins *definition, TFunctionRoutine routine)
        : TToken(tkFunction), Definition(definition), Routine(routine) {}
    TFunctionDefins *Definition;
    TFunctionRoutine Routine;
    int ArgCount = 0;           // set by the parser
};

class TChannelToken : public TToken {
public:
    explicit TChannelToken(int channel) : TToken(tkChannel), Channel(channel) {}
    int Channel;
};

using TTokenList = std::vector<std::unique_ptr<TToken>>;

// Operator indices the parser relies on.
enum TOperatorIndex : int {
    opEqual = 1, opAssign = 2, opBracketL = 3, opBracketR = 4, opComma = 5, opSemicolon = 6,
    opNotEqual = 7, opLessEqual = 8, opLess = 9, opGreaterEqual = 10, opGreater = 11,
    opPlus = 12, opMinus = 13, opMultiply = 14, opDivide = 15, opPower = 16, opMod = 17,
    opAnd = 18, opOr = 19, opXor = 20, opBitAnd = 21, opBitOr = 22, opBitXor = 23,
};

struct TOperatorRec {
    int Id = 0;                     // own position; 0 ends the table
    TOperatorRoutine Routine = nullptr;
    QString Name;
    int Priority = 0;               // higher binds tighter
    bool Infix = false;             // may stand between two operands
};

constexpr int OperatorTableSize = 100;
// 1-based: OperatorTable[1] is "==". Filled by InitOperatorTable.
extern TOperatorRec OperatorTable[OperatorTableSize + 1];
void InitOperatorTable();

// The shared working context of one lexer run: point Source, Tokens and Channels at an
// instrument, call Tokenise, read LexOk and SourceEmpty.
class TLexer {
public:
    void Tokenise();

    QString Source;
    TTokenList *Tokens = nullptr;   // emptied by the caller
    TIntList *Channels = nullptr;   // emptied by the caller
    bool LexOk = false;
    bool SourceEmpty = false;
    QString Message;                // the error of the last run, empty on success
};

// Makes sure the operator table and the function tables are filled (idempotent).
void InitFormulaEngine();
