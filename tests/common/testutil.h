#pragma once
// Helpers shared by the core tests.

#include "uNumberText.h"

#include <QString>

// Sets the decimal mark for one scope and restores the locale's mark afterwards.
class ScopedDecimalMark {
public:
    explicit ScopedDecimalMark(char mark) : Saved(DecimalMark()) { SetDecimalMarkForTesting(mark); }
    ~ScopedDecimalMark() { SetDecimalMarkForTesting(Saved); }

private:
    char Saved;
};
