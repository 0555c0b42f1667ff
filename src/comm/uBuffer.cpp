/*
 * Double-buffered queues that pass items from a producer to a consumer. Put writes into one half
 * under the lock while Get reads the other half without it. Swap, also under the lock, hands the
 * written half to the reader and starts the writer on the half just read. TBufferBase keeps the
 * counts and indexes; its fixed form stops counting at Capacity, while TExtendBufferBase grows the
 * write half by Capacity whenever it fills and shrinks it back after a swap. The typed buffers
 * supply the storage, and the array buffers keep RowWidth cells per slot. A consumer calls Swap,
 * then Get until it returns false, before swapping again.
 */
#include "uBuffer.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TBufferBase

TBufferBase::TBufferBase(int32_t capacity) : Capacity(std::max<int32_t>(1, capacity)) {}

void TBufferBase::Clear()
{
    std::lock_guard<std::mutex> guard(Lock);
    ResetCounts();
}

bool TBufferBase::Swap()
{
    std::lock_guard<std::mutex> guard(Lock);
    return SwapLocked();
}

bool TBufferBase::SwapLocked()
{
    // An empty write half is not handed over, so the reader keeps its current half and its
    // position in it.
    if (WriteCount() == 0)
        return false;
    ReadFromA = WriteToA;
    ReadCount = WriteCount();
    // Get advances before reading, so -1 makes the first Get return slot 0.
    ReadIndex = -1;
    WriteToA = !WriteToA;
    // Whatever the consumer left unread in the half it took last time, it has given up: counting
    // those items on would hand them out a second time after the next swap.
    WriteCount() = 0;
    return true;
}

void TBufferBase::ResetCounts()
{
    CountA = 0;
    CountB = 0;
    ReadCount = 0;
    ReadIndex = -1;
}

bool TBufferBase::Next()
{
    // Once the end is reached the index stays there. With ReadCount 2, Next yields 0 and 1, then
    // false on every later call.
    if (ReadIndex >= ReadCount)
        return false;
    ++ReadIndex;
    return ReadIndex < ReadCount;
}

void TBufferBase::AdvanceWrite()
{
    int32_t &count = WriteCount();
    // The count stops at Capacity and is never exceeded.
    if (count < Capacity)
        ++count;
}

int32_t TBufferBase::WriteIndex()
{
    // Once the half is full, each further Put lands in the last slot. With Capacity 3, Puts go to
    // slots 0, 1, 2, 2, 2 and the count stays 3. Capacity is at least 1, so the index is never
    // negative.
    return std::min(WriteCount(), Capacity - 1);
}

// ---------------------------------------------------------------------------------------------
// TExtendBufferBase

TExtendBufferBase::TExtendBufferBase(int32_t capacity)
    : TBufferBase(capacity), CapA(Capacity), CapB(Capacity)
{
}

void TExtendBufferBase::Clear()
{
    std::lock_guard<std::mutex> guard(Lock);
    ResetCounts();
    // Both halves return to their starting size, giving back any growth.
    GrowA(Capacity);
    GrowB(Capacity);
}

bool TExtendBufferBase::Swap()
{
    std::lock_guard<std::mutex> guard(Lock);
    if (!SwapLocked())
        return false;
    // WriteToA has already flipped, so this shrinks only the half that will be written next; its
    // old contents were given up in SwapLocked. The half just handed to the reader keeps its grown
    // size until it is written again.
    if (WriteToA && CapA > Capacity)
        GrowA(Capacity);
    else if (!WriteToA && CapB > Capacity)
        GrowB(Capacity);
    return true;
}

std::pair<int32_t, int32_t> TExtendBufferBase::HalfSizes() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return {CapA, CapB};
}

void TExtendBufferBase::AdvanceWrite()
{
    // The half grows as soon as the count reaches its size, so WriteIndex always points inside it
    // for the next Put. With Capacity 4, the fourth Put makes the count 4 and grows the half to 8.
    const int32_t count = ++WriteCount();
    if (WriteToA && count >= CapA)
        GrowA(CapA + Capacity);
    else if (!WriteToA && count >= CapB)
        GrowB(CapB + Capacity);
}

int32_t TExtendBufferBase::WriteIndex()
{
    return WriteCount();
}

void TExtendBufferBase::GrowA(int32_t size)
{
    CapA = size;
}

void TExtendBufferBase::GrowB(int32_t size)
{
    CapB = size;
}

// ---------------------------------------------------------------------------------------------
// Item buffers

namespace {
// Resizes one half; a half shrinking back also gives its memory back.
template <typename T> void ResizeHalf(std::vector<T> &half, size_t size)
{
    // Shrinking goes with shrink_to_fit so that a half that grew for a burst releases that memory.
    const bool shrink = size < half.size();
    half.resize(size);
    if (shrink)
        half.shrink_to_fit();
}
} // namespace

template <typename T>
TFixedItemBuffer<T>::TFixedItemBuffer(int32_t capacity)
    : TBufferBase(capacity), A(size_t(Capacity)), B(size_t(Capacity))
{
}

template <typename T> void TFixedItemBuffer<T>::Put(const T &item)
{
    std::lock_guard<std::mutex> guard(Lock);
    (WriteToA ? A : B)[size_t(WriteIndex())] = item;
    AdvanceWrite();
}

template <typename T> bool TFixedItemBuffer<T>::Get(T &item)
{
    if (!Next())
        return false;
    item = (ReadFromA ? A : B)[size_t(ReadIndex)];
    return true;
}

template <typename T>
TExtendItemBuffer<T>::TExtendItemBuffer(int32_t capacity)
    : TExtendBufferBase(capacity), A(size_t(Capacity)), B(size_t(Capacity))
{
}

template <typename T> void TExtendItemBuffer<T>::Put(const T &item)
{
    std::lock_guard<std::mutex> guard(Lock);
    (WriteToA ? A : B)[size_t(WriteIndex())] = item;
    AdvanceWrite();
}

template <typename T> bool TExtendItemBuffer<T>::Get(T &item)
{
    if (!Next())
        return false;
    item = (ReadFromA ? A : B)[size_t(ReadIndex)];
    return true;
}

template <typename T> void TExtendItemBuffer<T>::GrowA(int32_t size)
{
    TExtendBufferBase::GrowA(size);
    ResizeHalf(A, size_t(size));
}

template <typename T> void TExtendItemBuffer<T>::GrowB(int32_t size)
{
    TExtendBufferBase::GrowB(size);
    ResizeHalf(B, size_t(size));
}

// The member definitions live in this file, so these instantiations are the ones other files can
// link against.
template class TFixedItemBuffer<char>;
template class TFixedItemBuffer<QString>;
template class TFixedItemBuffer<TStringBoolItem>;
template class TExtendItemBuffer<QString>;

bool TStringBoolBuffer::Get(QString &text, bool &flag)
{
    TStringBoolItem item;
    if (!Get(item))
        return false;
    text = item.Text;
    flag = item.Flag;
    return true;
}

// ---------------------------------------------------------------------------------------------
// TRealArrayBuffer

TRealArrayBuffer::TRealArrayBuffer(int32_t capacity)
    : TBufferBase(capacity), A(size_t(Capacity) * size_t(RowWidth)),
      B(size_t(Capacity) * size_t(RowWidth))
{
}

int32_t TRealArrayBuffer::Width() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return RowWidth;
}

void TRealArrayBuffer::SetWidth(int32_t width)
{
    // A negative width is treated as 0.
    width = std::max<int32_t>(0, width);
    std::lock_guard<std::mutex> guard(Lock);
    if (width == RowWidth)
        return;
    // A new width changes the slot layout, so every buffered row in both halves is dropped.
    ResetCounts();
    RowWidth = width;
    const size_t size = size_t(Capacity) * size_t(RowWidth);
    ResizeHalf(A, size);
    ResizeHalf(B, size);
}

void TRealArrayBuffer::Put(std::span<const double> row)
{
    std::lock_guard<std::mutex> guard(Lock);
    const size_t width = size_t(RowWidth);
    const auto slot = (WriteToA ? A : B).begin() + ptrdiff_t(size_t(WriteIndex()) * width);
    // A shorter row is padded with zeros and a longer one is cut. With width 3, {1, 2} is stored
    // as {1, 2, 0}.
    const size_t given = std::min(width, row.size());
    std::copy_n(row.begin(), given, slot);
    std::fill(slot + ptrdiff_t(given), slot + ptrdiff_t(width), 0.0);
    // A row of width 0 still counts as an item.
    AdvanceWrite();
}

bool TRealArrayBuffer::Get(std::vector<double> &row)
{
    if (!Next())
        return false;
    // RowWidth changes only on the consumer's own thread, so it may be read here without the lock.
    const size_t width = size_t(RowWidth);
    const auto slot = (ReadFromA ? A : B).cbegin() + ptrdiff_t(size_t(ReadIndex) * width);
    row.assign(slot, slot + ptrdiff_t(width));
    return true;
}

// ---------------------------------------------------------------------------------------------
// TKombiArrayExtendBuffer

TKombiArrayExtendBuffer::TKombiArrayExtendBuffer(int32_t capacity)
    : TExtendBufferBase(capacity), A(size_t(Capacity) * size_t(RowWidth)),
      B(size_t(Capacity) * size_t(RowWidth))
{
}

int32_t TKombiArrayExtendBuffer::Width() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return RowWidth;
}

void TKombiArrayExtendBuffer::SetWidth(int32_t width)
{
    width = std::max<int32_t>(0, width);
    std::lock_guard<std::mutex> guard(Lock);
    if (width == RowWidth)
        return;
    ResetCounts();
    RowWidth = width;
    // Both halves go back to Capacity rows of the new width; the old cells mean nothing now.
    A = std::vector<TKombiCell>();
    B = std::vector<TKombiCell>();
    GrowA(Capacity);
    GrowB(Capacity);
}

void TKombiArrayExtendBuffer::GrowA(int32_t size)
{
    TExtendBufferBase::GrowA(size);
    ResizeHalf(A, size_t(size) * size_t(RowWidth));
}

void TKombiArrayExtendBuffer::GrowB(int32_t size)
{
    TExtendBufferBase::GrowB(size);
    ResizeHalf(B, size_t(size) * size_t(RowWidth));
}

TKombiArrayExtendBuffer::TRow TKombiArrayExtendBuffer::BeginRow()
{
    return TRow(*this);
}

TKombiArrayExtendBuffer::TRow::TRow(TKombiArrayExtendBuffer &buffer)
    : Buffer(buffer), Guard(buffer.Lock)
{
    const size_t width = size_t(Buffer.RowWidth);
    // The row holds the buffer's lock from here until EndRow, so the producer's other Puts and
    // Swap wait until it ends. Until EndRow the row is not counted and cannot be read.
    Cells = (Buffer.WriteToA ? Buffer.A : Buffer.B).data() + size_t(Buffer.WriteIndex()) * width;
    // The slot may hold a row of an earlier round.
    std::fill(Cells, Cells + width, TKombiCell{});
}

TKombiCell *TKombiArrayExtendBuffer::TRow::Cell(int32_t column)
{
    // After EndRow, or for a column outside the row, there is no cell, and PutText and PutNumber
    // do nothing.
    if (!Guard.owns_lock() || column < 0 || column >= Buffer.RowWidth)
        return nullptr;
    return Cells + column;
}

void TKombiArrayExtendBuffer::TRow::PutText(int32_t column, const QString &text)
{
    if (TKombiCell *cell = Cell(column)) {
        cell->Text = text;
        // Number stays at the value it was cleared to, 0.
        cell->IsNumber = false;
    }
}

void TKombiArrayExtendBuffer::TRow::PutNumber(int32_t column, double value)
{
    if (TKombiCell *cell = Cell(column)) {
        cell->Number = value;
        cell->IsNumber = true;
    }
}

void TKombiArrayExtendBuffer::TRow::EndRow()
{
    if (!Guard.owns_lock())
        return;
    Buffer.AdvanceWrite(); // may grow the half, which moves Cells
    // Cells could point into freed memory after growth, so it is cleared, and Cell refuses to hand
    // out cells once the lock is released.
    Cells = nullptr;
    Guard.unlock();
}

const TKombiCell *TKombiArrayExtendBuffer::ReadCell(int32_t column) const
{
    // RowWidth changes only on the consumer's own thread, so it may be read here without the lock.
    if (ReadIndex < 0 || ReadIndex >= ReadCount || column < 0 || column >= RowWidth)
        return nullptr;
    const size_t index = size_t(ReadIndex) * size_t(RowWidth) + size_t(column);
    return &(ReadFromA ? A : B)[index];
}

bool TKombiArrayExtendBuffer::IsNumber(int32_t column) const
{
    const TKombiCell *cell = ReadCell(column);
    return cell && cell->IsNumber;
}

double TKombiArrayExtendBuffer::Number(int32_t column) const
{
    const TKombiCell *cell = ReadCell(column);
    // A missing cell reads as 0, as an empty text and as not a number.
    return cell ? cell->Number : 0.0;
}

QString TKombiArrayExtendBuffer::Text(int32_t column) const
{
    const TKombiCell *cell = ReadCell(column);
    return cell ? cell->Text : QString();
}
