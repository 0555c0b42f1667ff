#pragma once
// The postfix interpreter and its engine-wide value stack. Evaluation allocates nothing: the stack
// is a fixed array and the code holds pre-decoded references. Used only under the router lock.

#include "UParser.h"

class TUPNStack {
public:
    static constexpr int Capacity = 1000;

    void Push(double value);        // dropped (with a trace line) when the stack is full
    double Pop();                   // 0 (with a trace line) when the stack is empty
    void Clear() { Count = 0; }

    double Items[Capacity] = {};
    int Count = 0;
};

class TInterpreter {
public:
    void Interpret();               // runs Code, writes Result

    const TCodeList *Code = nullptr;
    double PreviousValue = 0;       // what "ans()" yields
    double Result = 0;

private:
    void InterpretTraced();
};

// The one stack and the one evaluation context of the engine.
TUPNStack &UPNStack();
TInterpreter &Interpreter();
