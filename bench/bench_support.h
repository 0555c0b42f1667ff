#pragma once
// Shared pieces of the benchmarks: a sheet host over a plain list of instruments, and the
// comparison table printed after the run (every figure is a ratio against a reference measured in
// the same run, never an absolute time).

#include "uNKElementData.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class BenchHost : public TSheetHost {
public:
    void ForEachInstrument(const std::function<void(TNKElementData *)> &fn) override
    {
        for (auto &e : Elements)
            fn(e.get());
    }
    int SheetCount() const override { return 1; }
    int ShownSheet() const override { return 1; }
    void ShowSheet(int) override {}

    TNKElementData *Add(int mode, const QString &source)
    {
        Elements.push_back(std::make_unique<TNKElementData>());
        TNKElementData *e = Elements.back().get();
        e->Mode = mode;
        e->Source = source;
        e->InDisplayList = true;
        return e;
    }

    std::vector<std::unique_ptr<TNKElementData>> Elements;
};

// A comparison row: "subject" against "reference"; the target is met when
// subject_time <= reference_time * maxRatio (CPU times per item). MaxRatio 0: shown for scale.
struct Comparison {
    std::string Subject;
    std::string Reference;
    double MaxRatio;
    std::string Note;
};
void AddComparison(const Comparison &c);
