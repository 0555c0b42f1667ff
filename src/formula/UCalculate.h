#pragma once
// Compiles every instrument's source, wires channels to their reading and writing instruments and
// evaluates a formula when a value arrives.

#include "UInterpreter.h"
#include "uNKElementData.h"

#include <QLoggingCategory>

class TDynaFunctionManager {
public:
    // Compile all instruments and rebuild the channel wiring; does nothing while connected.
    static void CompileAll();
    // Evaluate an instrument's formula and hand it the result (under the router lock). Inline:
    // it runs for every value that reaches a formula.
    static void Calculate(TNKElementData *instrument)
    {
        if (Q_UNLIKELY(CalculateTrace->isDebugEnabled() || TInterpreter::Traced() ||
                       !instrument->FormulaOk ||
                       (instrument->Mode != 1 && instrument->Mode != 4))) {
            CalculateSlow(instrument);
            return;
        }
        TInterpreter &in = Interpreter();
        in.PreviousValue = instrument->Value;
        instrument->ReceiveValue(in.Run(instrument->Program, instrument->Code));
    }
    // Hand an instrument the text of its channel (under the router lock).
    static void DeliverText(TNKElementData *instrument);
    // Lookup tables: rebuild the function list from the usable tables (part of CompileAll).
    static void RegisterLookupFunctions();
    // Drop all channel wiring until the next compilation (compiled code refers to something that
    // is going away, such as the function of a lookup table being deleted).
    static void InvalidateWiring();

private:
    static void CalculateSlow(TNKElementData *instrument);   // traced or not computable
    static const QLoggingCategory *const CalculateTrace;
};
