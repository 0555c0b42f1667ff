#pragma once
// Lookup-table functions: every usable lookup-table instrument contributes one formula function
// named after the instrument.

#include "UFunctions.h"

#include <functional>
#include <vector>

class TDynaFunctionDefins : public TFunctionDefins {
public:
    TDynaFunctionDefins();
    ~TDynaFunctionDefins() override;    // compiled formulas may call it: their wiring is dropped

    std::function<double(double)> LookUp;   // the owning instrument's table
};

void ClearLookupFunctions();
void AddLookupFunction(TDynaFunctionDefins *definition);
void RemoveLookupFunction(TDynaFunctionDefins *definition);
const std::vector<TDynaFunctionDefins *> &LookupFunctions();
