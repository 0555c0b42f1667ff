#include "UInterpreter.h"

#include "UFunctions.h"
#include "uTrace.h"

TUPNStack &UPNStack()
{
    static TUPNStack stack;
    return stack;
}

TInterpreter &Interpreter()
{
    static TInterpreter interpreter;
    return interpreter;
}

void TUPNStack::Push(double value)
{
    if (Count >= Capacity) {
        qCDebug(lcInterpreter) << "Overflow of UPNStack, max 1000 Items";
        return;
    }
    Items[Count++] = value;
}

double TUPNStack::Pop()
{
    if (Count <= 0) {
        qCDebug(lcInterpreter) << "Cant perform pop operation from empty UPNstack!";
        return 0;
    }
    return Items[--Count];
}

void TInterpreter::Interpret()
{
    if (Q_UNLIKELY(lcInterpreter().isDebugEnabled())) {
        InterpretTraced();
        return;
    }
    // The hot path keeps the stack count in a local; function routines work on the stack object,
    // so the count is written back around their calls.
    TUPNStack &st = UPNStack();
    double *items = st.Items;
    int n = 0;
    for (const TCodeItem &item : *Code) {
        switch (item.Op) {
        case TCodeItem::PushConst:
            if (Q_LIKELY(n < TUPNStack::Capacity))
                items[n++] = item.Const;
            else
                st.Push(0);     // full: dropped, traced
            break;
        case TCodeItem::PushChannel:
            if (Q_LIKELY(n < TUPNStack::Capacity))
                items[n++] = *item.ChannelValue;
            else
                st.Push(0);
            break;
        case TCodeItem::CallOperator:
            if (Q_LIKELY(n >= 2)) {
                items[n - 2] = ApplyOperator(item.OperIndex, items[n - 2], items[n - 1]);
                --n;
            } else {
                st.Count = n;
                const double b = st.Pop();
                const double a = st.Pop();
                st.Push(ApplyOperator(item.OperIndex, a, b));
                n = st.Count;
            }
            break;
        case TCodeItem::CallFunction:
            st.Count = n;
            item.Routine(*item.Function, item.ArgCount);
            n = st.Count;
            break;
        }
    }
    st.Count = n;
    Result = st.Pop();
}

void TInterpreter::InterpretTraced()
{
    TUPNStack &st = UPNStack();
    st.Clear();
    qCDebug(lcInterpreter) << "## Interpreting";
    for (const TCodeItem &item : *Code) {
        switch (item.Op) {
        case TCodeItem::PushConst:
            if (item.Token && item.Token->Kind == tkInteger)
                qCDebug(lcInterpreter).nospace() << "PUSH_Int(" << item.Const << ")";
            else
                qCDebug(lcInterpreter).nospace() << "PUSH_Real(" << item.Const << ")";
            st.Push(item.Const);
            break;
        case TCodeItem::PushChannel:
            qCDebug(lcInterpreter).nospace()
                << "Channel(CH" << item.Channel << ":" << *item.ChannelValue << ")";
            st.Push(*item.ChannelValue);
            break;
        case TCodeItem::CallOperator: {
            qCDebug(lcInterpreter).nospace() << "Oprt(" << OperatorTable[item.OperIndex].Name << ")";
            const double b = st.Pop();
            const double a = st.Pop();
            st.Push(ApplyOperator(item.OperIndex, a, b));
            break;
        }
        case TCodeItem::CallFunction:
            qCDebug(lcInterpreter).nospace() << "Fct(" << item.Function->Name << ")";
            item.Routine(*item.Function, item.ArgCount);
            break;
        }
    }
    Result = st.Pop();
    qCDebug(lcInterpreter) << "Result = " << Result;
    qCDebug(lcInterpreter) << "End Interpreting";
}
