#pragma once
// Value buffers: the hand-over from producer threads (port readers, sampling timers) to the main
// thread, which may draw. Every buffer is a double buffer with a lock. Producers put into the write
// half under the lock; the consumer swaps the halves, so producers go on in the other half at once,
// and then reads the half it took without the lock. Any number of producers, exactly one consumer.
//
//     if (buffer.Swap())
//         while (buffer.Get(item))
//             use(item);
//
// Items come out in the order they were put. Fixed buffers lose items when a half fills up (the
// half keeps its first Capacity - 1 items and the newest one); growing buffers grow instead.

#include <QString>
#include <cstdint>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

class TBufferBase {
public:
    explicit TBufferBase(int32_t capacity); // both halves empty, producers write into A
    virtual ~TBufferBase() = default;
    TBufferBase(const TBufferBase &) = delete;
    TBufferBase &operator=(const TBufferBase &) = delete;

    // Empties both halves, the taken one included. Producers may put meanwhile; the consumer must
    // not be reading, so call it from the consumer's thread.
    virtual void Clear();
    // Consumer: takes the write half for reading and hands producers the other one. Returns
    // HasData: false, and nothing changes, when nothing was put since the last swap.
    virtual bool Swap();
    // Consumer: steps to the next item of the taken half; false at its end.
    bool Next();

    const int32_t Capacity; // items per half as created (at least 1)

protected:
    // Under Lock, after a put stored its item at WriteIndex(): counts the item. A full fixed half
    // keeps its count, so that the next put overwrites its last item.
    virtual void AdvanceWrite();
    // Under Lock: the position in the write half where the next put stores its item.
    virtual int32_t WriteIndex();

    int32_t &WriteCount() { return WriteToA ? CountA : CountB; } // under Lock
    bool SwapLocked();
    void ResetCounts(); // under Lock; also ends the consumer's reading

    mutable std::mutex Lock; // guards CountA, CountB, WriteToA and the storage of the halves
    int32_t CountA = 0;      // items written into half A
    int32_t CountB = 0;      // items written into half B
    bool WriteToA = true;    // producers write into half A, else into B

    // The consumer's own position, used by Swap, Next and the gets only.
    bool ReadFromA = false; // the taken half is A
    int32_t ReadCount = 0;  // items in the taken half
    int32_t ReadIndex = -1; // position in the taken half, -1 before its first item
};

// Base of the growing buffers: a half that fills up grows by Capacity items, so nothing is lost.
class TExtendBufferBase : public TBufferBase {
public:
    explicit TExtendBufferBase(int32_t capacity);

    void Clear() override; // also shrinks both halves back to Capacity
    bool Swap() override;  // also shrinks the new write half back to Capacity if it grew

    std::pair<int32_t, int32_t> HalfSizes() const; // current CapA and CapB

protected:
    void AdvanceWrite() override;
    int32_t WriteIndex() override;
    // Under Lock: half A (B) holds size items from now on. Overrides resize their storage.
    virtual void GrowA(int32_t size);
    virtual void GrowB(int32_t size);

    int32_t CapA; // current size of half A, in items
    int32_t CapB; // current size of half B, in items
};

// Fixed buffer of single items.
template <typename T> class TFixedItemBuffer : public TBufferBase {
public:
    explicit TFixedItemBuffer(int32_t capacity);
    void Put(const T &item);
    bool Get(T &item); // Next, and when valid the item

private:
    std::vector<T> A, B; // the halves, Capacity items each
};

// Growing buffer of single items.
template <typename T> class TExtendItemBuffer : public TExtendBufferBase {
public:
    explicit TExtendItemBuffer(int32_t capacity);
    void Put(const T &item);
    bool Get(T &item); // Next, and when valid the item

protected:
    void GrowA(int32_t size) override;
    void GrowB(int32_t size) override;

private:
    std::vector<T> A, B; // the halves, CapA and CapB items
};

struct TStringBoolItem {
    QString Text;
    bool Flag = false;
};

extern template class TFixedItemBuffer<char>;
extern template class TFixedItemBuffer<QString>;
extern template class TFixedItemBuffer<TStringBoolItem>;
extern template class TExtendItemBuffer<QString>;

// Raw characters of a port for the terminal view.
class TCharBuffer : public TFixedItemBuffer<char> {
public:
    using TFixedItemBuffer::TFixedItemBuffer;
};

// Texts, for example the request queue of a URL port.
class TStringBuffer : public TFixedItemBuffer<QString> {
public:
    using TFixedItemBuffer::TFixedItemBuffer;
};

// Texts with a flag, for example frames with their delivery mark.
class TStringBoolBuffer : public TFixedItemBuffer<TStringBoolItem> {
public:
    using TFixedItemBuffer::TFixedItemBuffer;
    using TFixedItemBuffer::Get;
    using TFixedItemBuffer::Put;
    void Put(const QString &text, bool flag) { Put(TStringBoolItem{text, flag}); }
    bool Get(QString &text, bool &flag);
};

// Growing buffer of texts, for example console lines.
class TStringExtendBuffer : public TExtendItemBuffer<QString> {
public:
    using TExtendItemBuffer::TExtendItemBuffer;
};

// Fixed buffer of rows of Width doubles (chart samples).
class TRealArrayBuffer : public TBufferBase {
public:
    explicit TRealArrayBuffer(int32_t capacity); // Width 2

    int32_t Width() const;
    // A new width empties the buffer and resizes both halves; the same width changes nothing.
    // Call it from the consumer's thread.
    void SetWidth(int32_t width);

    // Stores the first Width values of row; missing values are 0.
    void Put(std::span<const double> row);
    // Next, and when valid the row (Width values).
    bool Get(std::vector<double> &row);

private:
    int32_t RowWidth = 2;  // values per row; changed under Lock on the consumer's thread
    std::vector<double> A; // half A, Capacity rows
    std::vector<double> B; // half B, Capacity rows
};

class TDoubleArrayBuffer : public TRealArrayBuffer {
public:
    using TRealArrayBuffer::TRealArrayBuffer;
};

// One cell of a combined row: a text or a number, whichever was put last.
struct TKombiCell {
    QString Text;
    double Number = 0;
    bool IsNumber = false;
};

// Growing buffer of rows of Width cells (file recorder rows). A producer writes one row at a time:
//
//     auto row = buffer.BeginRow();
//     row.PutNumber(0, time);
//     row.PutText(1, text);
//     row.EndRow(); // or let row go out of scope
//
// The consumer reads with Next and the cell accessors, which refer to the row Next stepped to.
class TKombiArrayExtendBuffer : public TExtendBufferBase {
public:
    // A row being written. It holds the buffer's lock until EndRow, so a row goes in whole even
    // with several producers; keep it short and do not put into the same buffer meanwhile.
    class TRow {
    public:
        ~TRow() { EndRow(); }
        TRow(const TRow &) = delete;
        TRow &operator=(const TRow &) = delete;

        // Columns at or beyond Width are ignored.
        void PutText(int32_t column, const QString &text);
        void PutNumber(int32_t column, double value);
        // Stores the row; cells not put are empty texts. Later puts are ignored.
        void EndRow();

    private:
        friend class TKombiArrayExtendBuffer;
        explicit TRow(TKombiArrayExtendBuffer &buffer);
        TKombiCell *Cell(int32_t column);

        TKombiArrayExtendBuffer &Buffer;
        std::unique_lock<std::mutex> Guard;
        TKombiCell *Cells; // the write slot, Width cells
    };

    explicit TKombiArrayExtendBuffer(int32_t capacity); // Width 2

    int32_t Width() const;
    // A new width empties the buffer and resizes both halves; the same width changes nothing.
    // Call it from the consumer's thread.
    void SetWidth(int32_t width);

    [[nodiscard]] TRow BeginRow();

    // The current row's cells; outside the row (or before Next) a non-number empty text.
    bool IsNumber(int32_t column) const;
    double Number(int32_t column) const;
    QString Text(int32_t column) const;

protected:
    void GrowA(int32_t size) override;
    void GrowB(int32_t size) override;

private:
    const TKombiCell *ReadCell(int32_t column) const;

    int32_t RowWidth = 2;      // cells per row; changed under Lock on the consumer's thread
    std::vector<TKombiCell> A; // half A, CapA rows
    std::vector<TKombiCell> B; // half B, CapB rows
};
