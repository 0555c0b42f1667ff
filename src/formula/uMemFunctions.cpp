/*
 * Provides formula functions that keep their own state between evaluations and work on the
 * interpreter's UPN stack: each pops its arguments and pushes one result. RegisterMemoryFunctions
 * fills the definition list with one factory per name. CreateInstance uses a definition's factory
 * to build a fresh instance, copies the definition's name and argument limits into it, and stores
 * it in a static list that owns it, so ResetAll and FreeAllInstances reach every instance made
 * since the last free. The interpreter calls an instance through Routine, which the trampoline
 * forwards to the virtual StoreVal.
 */
#include "uMemFunctions.h"

#include "UInterpreter.h"

#include <limits>

namespace {

std::vector<std::unique_ptr<TMemFunction>> &Instances()
{
    // Owns every instance; the raw pointers handed out by CreateInstance stay valid until
    // FreeAllInstances clears this list.
    static std::vector<std::unique_ptr<TMemFunction>> list;
    return list;
}

std::vector<std::unique_ptr<TMemFunctionDefins>> &Definitions()
{
    static std::vector<std::unique_ptr<TMemFunctionDefins>> list;
    return list;
}

void StoreValTrampoline(TFunctionDefins &self, int argCount)
{
    // Routine is a plain function pointer taking the base class, so the virtual call needs this
    // cast; it holds because only TMemFunction installs this routine.
    static_cast<TMemFunction &>(self).StoreVal(argCount);
}

// "last" and "z": a one-step delay.
class TMemFctLast : public TMemFunction {
public:
    void StoreVal(int) override
    {
        // Pushes the previous input and keeps the current one: inputs 5 then 7 yield 0 then 5, and
        // the first evaluation after Reset yields 0 again.
        const double x = UPNStack().Pop();
        UPNStack().Push(Stored);
        Stored = x;
    }
    void Reset() override { Stored = 0; }
    double Stored = 0;
};

// Same one-step delay as "last", under a type of its own.
class TMemFctZ : public TMemFctLast {};

class TMemFctSeqMin : public TMemFunction {
public:
    void StoreVal(int) override
    {
        const double x = UPNStack().Pop();
        // Minimum starts at +infinity, so the first value becomes the minimum; a NaN input
        // compares false and never replaces it.
        if (x < Minimum)
            Minimum = x;
        UPNStack().Push(Minimum);
    }
    void Reset() override { Minimum = std::numeric_limits<double>::infinity(); }
    double Minimum = std::numeric_limits<double>::infinity();
};

class TMemFctSeqMax : public TMemFunction {
public:
    void StoreVal(int) override
    {
        const double x = UPNStack().Pop();
        if (x > Maximum)
            Maximum = x;
        UPNStack().Push(Maximum);
    }
    void Reset() override { Maximum = -std::numeric_limits<double>::infinity(); }
    double Maximum = -std::numeric_limits<double>::infinity();
};

class TMemFctCount : public TMemFunction {
public:
    // Takes no argument and pushes 1, 2, 3, ... counting evaluations since the last Reset.
    void StoreVal(int) override { UPNStack().Push(++Counter); }
    void Reset() override { Counter = 0; }
    double Counter = 0;
};

// Moving average over the last n evaluations; values not yet seen count as 0.
class TMemFctFloatAvg : public TMemFunction {
public:
    // A window beyond this would only eat memory: a device formula cannot mean more.
    static constexpr int64_t MaxWindow = 1000000;

    void StoreVal(int) override
    {
        TUPNStack &st = UPNStack();
        // The window is on top of the stack, so it is popped before the value; a formula passes
        // value first and window second.
        int64_t n = TruncInt64(st.Pop());
        const double x = st.Pop();
        // A zero or negative window yields 0 and leaves the ring and average untouched.
        if (n <= 0) {
            st.Push(0);
            return;
        }
        if (n > MaxWindow)
            n = MaxWindow;
        // A new window size restarts the ring: with n = 4 and x = 8 the average is 8 / 4 = 2 and
        // Position moves to slot 1.
        if (n != N) {
            N = n;
            Ring.assign(size_t(n), 0.0);
            Ring[0] = x;
            Average = x / double(n);
            Position = n == 1 ? 0 : 1;
        } else {
            // Position is the oldest slot, about to be overwritten; replacing its share keeps the
            // sum exact. Continuing the example, x = 4 gives 2 + (4 - 0) / 4 = 3.
            Average += (x - Ring[size_t(Position)]) / double(n);
            Ring[size_t(Position)] = x;
            if (++Position >= n)
                Position = 0;
        }
        st.Push(Average);
    }
    void Reset() override
    {
        // N and Position are kept, so the next call with the same window carries on in the zeroed
        // ring instead of restarting.
        std::fill(Ring.begin(), Ring.end(), 0.0);
        Average = 0;
    }
    std::vector<double> Ring;
    int64_t N = 0;
    int64_t Position = 0;
    double Average = 0;
};

template <class T> std::unique_ptr<TMemFunction> Make() { return std::make_unique<T>(); }

} // namespace

TMemFunction::TMemFunction() { Routine = &StoreValTrampoline; }

TMemFunction *TMemFunctionDefins::CreateInstance() const
{
    std::unique_ptr<TMemFunction> inst = InstanceClass();
    // The instance takes over the definition's name and argument limits so the parser and
    // interpreter can treat it like the definition.
    inst->Name = Name;
    inst->VarArgs = VarArgs;
    inst->MinArgs = MinArgs;
    inst->MaxArgs = MaxArgs;
    inst->Routine = &StoreValTrampoline;
    TMemFunction *raw = inst.get();
    Instances().push_back(std::move(inst));
    return raw;
}

void TMemFunction::ResetAll()
{
    for (auto &inst : Instances())
        inst->Reset();
}

void TMemFunction::FreeAllInstances() { Instances().clear(); }

int TMemFunction::InstanceCount() { return int(Instances().size()); }

void RegisterMemoryFunctions()
{
    auto &defs = Definitions();
    // Cleared first so a repeated registration does not list each name twice.
    defs.clear();
    defs.push_back(std::make_unique<TMemFunctionDefins>("last", 1, &Make<TMemFctLast>));
    defs.push_back(std::make_unique<TMemFunctionDefins>("z", 1, &Make<TMemFctZ>));
    defs.push_back(std::make_unique<TMemFunctionDefins>("seqmin", 1, &Make<TMemFctSeqMin>));
    defs.push_back(std::make_unique<TMemFunctionDefins>("seqmax", 1, &Make<TMemFctSeqMax>));
    defs.push_back(std::make_unique<TMemFunctionDefins>("count", 0, &Make<TMemFctCount>));
    defs.push_back(std::make_unique<TMemFunctionDefins>("floatavg", 2, &Make<TMemFctFloatAvg>));
}

const std::vector<std::unique_ptr<TMemFunctionDefins>> &MemoryFunctionDefinitions()
{
    return Definitions();
}
