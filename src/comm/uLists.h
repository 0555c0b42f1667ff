#pragma once
// Small growable lists used across the application. Users read Items and Count directly; only the
// first Count items are valid.

#include <cstddef>
#include <cstdint>
#include <vector>

class TNKElementData;

// Integers. Created with an initial count n (n items, all 0); Add grows the array to the count.
class TIntList {
public:
    explicit TIntList(int initialCount = 0) : Items(size_t(initialCount), 0), Count(initialCount) {}
    void Add(int32_t value)
    {
        if (size_t(Count) >= Items.size())
            Items.resize(size_t(Count) + 1);
        Items[size_t(Count++)] = value;
    }
    void Clear()
    {
        Items.clear();
        Count = 0;
    }

    std::vector<int32_t> Items;
    int Count = 0;
};

// Instrument references (channel readers and writers).
class TPtrList {
public:
    void Add(TNKElementData *item)
    {
        if (size_t(Count) >= Items.size())
            Items.resize(size_t(Count) + 1);
        Items[size_t(Count++)] = item;
    }
    void Clear()
    {
        Items.clear();
        Count = 0;
    }
    bool Contains(const TNKElementData *item) const
    {
        for (int i = 0; i < Count; ++i)
            if (Items[size_t(i)] == item)
                return true;
        return false;
    }
    // Removes every occurrence, keeping the order of the others.
    void Remove(const TNKElementData *item)
    {
        int o = 0;
        for (int i = 0; i < Count; ++i)
            if (Items[size_t(i)] != item)
                Items[size_t(o++)] = Items[size_t(i)];
        Count = o;
        Items.resize(size_t(Count));
    }

    std::vector<TNKElementData *> Items;
    int Count = 0;
};

// Doubles, grown in steps of Growth items when full.
class TRealList {
public:
    explicit TRealList(int growth = 16) : Growth(growth > 0 ? growth : 1) {}
    void Add(double value)
    {
        if (size_t(Count) >= Items.size())
            Items.resize(Items.size() + size_t(Growth));
        Items[size_t(Count++)] = value;
    }
    void Clear()
    {
        Items.clear();
        Count = 0;
    }

    std::vector<double> Items;
    int Count = 0;
    int Growth;
};
