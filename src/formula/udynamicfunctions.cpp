/*
 * Keeps the global list of lookup-table function definitions. Each definition's routine pops one
 * argument and pushes the owning table's result. Destroying a definition takes it off the list and
 * tells TDynaFunctionManager that compiled wiring is no longer valid.
 */
#include "udynamicfunctions.h"

#include "UCalculate.h"
#include "UInterpreter.h"

#include <algorithm>

namespace {
// Never destroyed: a lookup table that outlives main() may still take itself off the list.
std::vector<TDynaFunctionDefins *> &List()
{
    // Allocated once and never freed, so the list is still there for destructors that run late.
    static auto *list = new std::vector<TDynaFunctionDefins *>;
    return *list;
}

void LookUpRoutine(TFunctionDefins &self, int)
{
    auto &def = static_cast<TDynaFunctionDefins &>(self);
    const double x = UPNStack().Pop();
    // A definition with no LookUp set yields NaN, but the argument is still popped.
    UPNStack().Push(def.LookUp ? def.LookUp(x) : std::numeric_limits<double>::quiet_NaN());
}
} // namespace

TDynaFunctionDefins::TDynaFunctionDefins() : TFunctionDefins({}, &LookUpRoutine, false, 1, 1) {}

TDynaFunctionDefins::~TDynaFunctionDefins()
{
    RemoveLookupFunction(this);
    TDynaFunctionManager::InvalidateWiring();
}

void ClearLookupFunctions() { List().clear(); }

void AddLookupFunction(TDynaFunctionDefins *definition) { List().push_back(definition); }

void RemoveLookupFunction(TDynaFunctionDefins *definition)
{
    auto &l = List();
    // Removes every occurrence; a definition not on the list leaves it unchanged.
    l.erase(std::remove(l.begin(), l.end(), definition), l.end());
}

const std::vector<TDynaFunctionDefins *> &LookupFunctions() { return List(); }
