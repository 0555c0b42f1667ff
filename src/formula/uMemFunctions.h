#pragma once
// Memory functions: functions with state of their own per occurrence in a formula (running
// minimum, moving average, ...). The lexer creates one instance per occurrence; every compilation
// frees them all and creates new ones.

#include "UFunctions.h"

#include <memory>
#include <vector>

class TMemFunction;

class TMemFunctionDefins : public TFunctionDefins {
public:
    using TFactory = std::unique_ptr<TMemFunction> (*)();
    TMemFunctionDefins(QString name, int args, TFactory factory)
        : TFunctionDefins(std::move(name), nullptr, false, args, 0), InstanceClass(factory) {}
    // A new instance, kept in the instance list (which owns it).
    TMemFunction *CreateInstance() const;

    TFactory InstanceClass;
};

class TMemFunction : public TFunctionDefins {
public:
    TMemFunction();
    virtual void StoreVal(int argCount) = 0;
    virtual void Reset() = 0;

    static void ResetAll();         // every instance back to its initial state
    static void FreeAllInstances();
    static int InstanceCount();
};

// The six definitions in lexer order: last, z, seqmin, seqmax, count, floatavg.
void RegisterMemoryFunctions();
const std::vector<std::unique_ptr<TMemFunctionDefins>> &MemoryFunctionDefinitions();
