/*
 * Tests the two-half buffers from uBuffer.h. Producers Put into a write half. Swap hands that half
 * to the consumer and returns whether anything was put. Get or Next then reads the taken half in
 * order. Small Kind adapters turn an item number into an item of each buffer type and back. Typed
 * suites use them to run shared behaviour, loss in fixed buffers and growth in growing buffers,
 * followed by row-width checks and a threaded exchange.
 */
#include "uBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Each kind maps an item number to one of its items and back, so that one set of tests checks
// the whole family. Numbers stay below 256 where the item is a single character.
struct CharKind {
    using Buffer = TCharBuffer;
    static void Put(Buffer &b, int n) { b.Put(char(n)); }
    static std::optional<int> Get(Buffer &b)
    {
        char c;
        // The cast through uint8_t returns characters 128 to 255 as the same positive number; char
        // may be signed, and a plain widening would turn them negative.
        return b.Get(c) ? std::optional<int>(uint8_t(c)) : std::nullopt;
    }
};

struct StringKind {
    using Buffer = TStringBuffer;
    static void Put(Buffer &b, int n) { b.Put(QString::number(n)); }
    static std::optional<int> Get(Buffer &b)
    {
        QString s;
        return b.Get(s) ? std::optional<int>(s.toInt()) : std::nullopt;
    }
};

struct StringBoolKind {
    using Buffer = TStringBoolBuffer;
    // Odd numbers carry true, so Get can check that each flag still belongs to its own text.
    static void Put(Buffer &b, int n) { b.Put(QString::number(n), n % 2 == 1); }
    static std::optional<int> Get(Buffer &b)
    {
        QString s;
        bool flag = false;
        if (!b.Get(s, flag))
            return std::nullopt;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only compile in functions
        // returning void.
        EXPECT_EQ(flag, s.toInt() % 2 == 1) << "flag travels with its text";
        return s.toInt();
    }
};

template <typename B> struct RowKindOf {
    using Buffer = B;
    static void Put(Buffer &b, int n)
    {
        // The second value is the negated first, so a row mixed from two puts fails the check in
        // Get. Two values match the default width of 2 the row-width test expects.
        const std::array<double, 2> row{double(n), -double(n)};
        b.Put(row);
    }
    static std::optional<int> Get(Buffer &b)
    {
        std::vector<double> row;
        if (!b.Get(row))
            return std::nullopt;
        EXPECT_EQ(row.size(), 2u);
        EXPECT_EQ(row.at(1), -row.at(0)) << "row stays whole";
        return int(row.at(0));
    }
};
using RealRowKind = RowKindOf<TRealArrayBuffer>;
using DoubleRowKind = RowKindOf<TDoubleArrayBuffer>;

struct StringExtendKind {
    using Buffer = TStringExtendBuffer;
    static void Put(Buffer &b, int n) { b.Put(QString::number(n)); }
    static std::optional<int> Get(Buffer &b)
    {
        QString s;
        return b.Get(s) ? std::optional<int>(s.toInt()) : std::nullopt;
    }
};

struct KombiKind {
    using Buffer = TKombiArrayExtendBuffer;
    static void Put(Buffer &b, int n)
    {
        // The row needs no EndRow call: the Kombi test below shows a row left unended still
        // reaching the reader after Swap.
        auto row = b.BeginRow();
        row.PutNumber(0, n);
        row.PutText(1, QString::number(n));
    }
    static std::optional<int> Get(Buffer &b)
    {
        // Next moves to the following row of the taken half; IsNumber, Number and Text then read
        // cells of that row.
        if (!b.Next())
            return std::nullopt;
        EXPECT_TRUE(b.IsNumber(0));
        EXPECT_FALSE(b.IsNumber(1));
        EXPECT_EQ(b.Text(1), QString::number(int(b.Number(0)))) << "row stays whole";
        return int(b.Number(0));
    }
};

template <typename Kind> void PutRange(typename Kind::Buffer &b, int first, int last)
{
    for (int n = first; n <= last; ++n)
        Kind::Put(b, n);
}

// Reads at most limit items of the taken half.
template <typename Kind> std::vector<int> Read(typename Kind::Buffer &b, int limit = 1 << 30)
{
    std::vector<int> items;
    // The default limit of 1 << 30 acts as no limit; reading stops at the first failed Get.
    while (int(items.size()) < limit) {
        const auto item = Kind::Get(b);
        if (!item)
            break;
        items.push_back(*item);
    }
    return items;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> r;
    for (int n = first; n <= last; ++n)
        r.push_back(n);
    return r;
}

// ----------------------------------------------------------------------------------------------
// Behaviour shared by every buffer

template <typename Kind> class BufferAll : public testing::Test {};
using AllKinds = testing::Types<CharKind, StringKind, StringBoolKind, RealRowKind, DoubleRowKind,
                                StringExtendKind, KombiKind>;
// Each TYPED_TEST below runs once for every Kind in AllKinds.
TYPED_TEST_SUITE(BufferAll, AllKinds);

TYPED_TEST(BufferAll, HandsOverInOrderOnceAndOnlyAfterSwap)
{
    typename TypeParam::Buffer b(10);
    // Swap reports false while nothing has been put since the last swap, including on a new
    // buffer.
    EXPECT_FALSE(b.Swap()) << "fresh buffer";
    EXPECT_EQ(Read<TypeParam>(b), std::vector<int>{}) << "nothing taken yet";

    PutRange<TypeParam>(b, 1, 3);
    EXPECT_EQ(Read<TypeParam>(b), std::vector<int>{}) << "puts are invisible before a swap";
    ASSERT_TRUE(b.Swap());
    EXPECT_EQ(Read<TypeParam>(b), Range(1, 3));
    // A read-out half keeps answering empty instead of starting over.
    EXPECT_EQ(Read<TypeParam>(b), std::vector<int>{}) << "stays at the end";
    EXPECT_FALSE(b.Swap()) << "no puts since the last swap";
}

TYPED_TEST(BufferAll, PutsDuringReadingGoToTheOtherHalf)
{
    typename TypeParam::Buffer b(10);
    PutRange<TypeParam>(b, 1, 4);
    ASSERT_TRUE(b.Swap());
    std::vector<int> first = Read<TypeParam>(b, 2);
    // These puts go to the write half while 3 and 4 are still unread, and they must not join the
    // taken half.
    PutRange<TypeParam>(b, 5, 6);
    const std::vector<int> rest = Read<TypeParam>(b);
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_EQ(first, Range(1, 4));

    ASSERT_TRUE(b.Swap());
    EXPECT_EQ(Read<TypeParam>(b), Range(5, 6));
}

// Regression: a half the consumer stopped reading used to keep its count, so its old items came
// out again after it had been the write half once more.
TYPED_TEST(BufferAll, ItemsLeftUnreadNeverComeOutAgain)
{
    typename TypeParam::Buffer b(10);
    PutRange<TypeParam>(b, 1, 5);
    ASSERT_TRUE(b.Swap());
    // Half A holds 1 to 5 and only two are read.
    EXPECT_EQ(Read<TypeParam>(b, 2), Range(1, 2)); // 3 to 5 given up

    PutRange<TypeParam>(b, 6, 7);
    // This Swap makes A the write half again; it must start empty, so that after the next swap
    // only 8 comes out, not 3 to 5.
    ASSERT_TRUE(b.Swap());
    EXPECT_EQ(Read<TypeParam>(b, 1), Range(6, 6)); // 7 given up

    PutRange<TypeParam>(b, 8, 8);
    ASSERT_TRUE(b.Swap());
    EXPECT_EQ(Read<TypeParam>(b), Range(8, 8));
    PutRange<TypeParam>(b, 9, 9);
    ASSERT_TRUE(b.Swap());
    EXPECT_EQ(Read<TypeParam>(b), Range(9, 9));
}

TYPED_TEST(BufferAll, ClearDropsBothHalves)
{
    typename TypeParam::Buffer b(10);
    PutRange<TypeParam>(b, 1, 3);
    ASSERT_TRUE(b.Swap());
    PutRange<TypeParam>(b, 4, 5);
    b.Clear();
    EXPECT_EQ(Read<TypeParam>(b), std::vector<int>{}) << "taken half";
    // A false Swap shows that Clear emptied the write half as well as the taken one.
    EXPECT_FALSE(b.Swap()) << "write half";
    PutRange<TypeParam>(b, 6, 6);
    ASSERT_TRUE(b.Swap());
    EXPECT_EQ(Read<TypeParam>(b), Range(6, 6));
}

// ----------------------------------------------------------------------------------------------
// Fixed buffers lose items, growing buffers grow

template <typename Kind> class BufferFixed : public testing::Test {};
using FixedKinds = testing::Types<CharKind, StringKind, StringBoolKind, RealRowKind, DoubleRowKind>;
TYPED_TEST_SUITE(BufferFixed, FixedKinds);

// Once a half is full, each further Put overwrites its last slot. The first capacity-1 items
// survive, plus the newest.
TYPED_TEST(BufferFixed, FullHalfKeepsFirstItemsAndTheNewest)
{
    struct Case {
        int capacity, puts;
        std::vector<int> expected;
    };
    std::vector<int> first99 = Range(1, 99);
    // Capacity 100 with 150 puts: slots 1 to 99 keep 1 to 99, and slot 100 is overwritten by 100
    // through 150, ending at 150.
    first99.push_back(150);
    const Case cases[] = {
        {100, 150, first99},
        {100, 100, Range(1, 100)}, // exactly full: nothing lost
        {1, 3, {3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << ", puts " << c.puts);
        typename TypeParam::Buffer b(c.capacity);
        PutRange<TypeParam>(b, 1, c.puts);
        ASSERT_TRUE(b.Swap());
        EXPECT_EQ(Read<TypeParam>(b), c.expected);
        // The other half starts empty, not full.
        PutRange<TypeParam>(b, 1, 2);
        ASSERT_TRUE(b.Swap());
        // With capacity 1 the second put overwrites the first, so only 2 remains.
        EXPECT_EQ(Read<TypeParam>(b), c.capacity == 1 ? Range(2, 2) : Range(1, 2));
    }
}

template <typename Kind> class BufferGrowing : public testing::Test {};
using GrowingKinds = testing::Types<StringExtendKind, KombiKind>;
TYPED_TEST_SUITE(BufferGrowing, GrowingKinds);

TYPED_TEST(BufferGrowing, GrowsWithoutLossAndShrinksBack)
{
    typename TypeParam::Buffer b(32);
    PutRange<TypeParam>(b, 1, 100);
    // 100 puts into a half that starts at 32 must grow it; none are lost.
    EXPECT_GE(b.HalfSizes().first, 100);
    ASSERT_TRUE(b.Swap());
    PutRange<TypeParam>(b, 101, 140); // the other half grows too while A is read
    EXPECT_EQ(Read<TypeParam>(b), Range(1, 100));

    ASSERT_TRUE(b.Swap());
    // Once A is the write half again it shrinks back to the constructed size of 32.
    EXPECT_EQ(b.HalfSizes().first, 32) << "A became the write half again";
    EXPECT_GE(b.HalfSizes().second, 40) << "B is being read";
    EXPECT_EQ(Read<TypeParam>(b), Range(101, 140));

    PutRange<TypeParam>(b, 141, 200);
    b.Clear();
    // Clear returns both halves to the constructed size, even after growth.
    EXPECT_EQ(b.HalfSizes(), std::make_pair(32, 32));
    PutRange<TypeParam>(b, 201, 201);
    ASSERT_TRUE(b.Swap());
    EXPECT_EQ(Read<TypeParam>(b), Range(201, 201));
}

// ----------------------------------------------------------------------------------------------
// Width of the row buffers

template <typename B> class BufferRowWidth : public testing::Test {};
using RowBuffers = testing::Types<TRealArrayBuffer, TDoubleArrayBuffer>;
TYPED_TEST_SUITE(BufferRowWidth, RowBuffers);

TYPED_TEST(BufferRowWidth, NewWidthClearsSameWidthKeeps)
{
    TypeParam b(4);
    // A new row buffer has width 2.
    EXPECT_EQ(b.Width(), 2);
    const std::array<double, 2> pair{1, 2};
    b.Put(pair);
    b.SetWidth(2);
    ASSERT_TRUE(b.Swap()) << "same width keeps the data";
    std::vector<double> row;
    ASSERT_TRUE(b.Get(row));
    EXPECT_EQ(row, (std::vector<double>{1, 2}));

    b.Put(pair);
    // A different width empties both halves.
    b.SetWidth(3);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_FALSE(b.Get(row)) << "taken half emptied";
    EXPECT_FALSE(b.Swap()) << "write half emptied";

    const std::array<double, 4> longRow{1, 2, 3, 4}; // beyond Width: cut
    const std::array<double, 3> newest{7, 8, 9};
    b.Put(longRow);
    b.Put(pair); // short row: the rest is 0
    b.Put(longRow);
    b.Put(longRow);
    // Trace for four rows of width 3: {1,2,3,4} is cut to {1,2,3}, {1,2} is padded to {1,2,0}, two
    // more cut rows fill the half, and {7,8,9} overwrites the fourth.
    b.Put(newest); // overfills the half of 4 rows: replaces the last one
    ASSERT_TRUE(b.Swap());
    std::vector<std::vector<double>> rows;
    while (b.Get(row))
        rows.push_back(row);
    EXPECT_EQ(rows, (std::vector<std::vector<double>>{{1, 2, 3}, {1, 2, 0}, {1, 2, 3}, {7, 8, 9}}));
}

// Kombi cells hold a number or a text, and the later put wins. Columns outside 0 to Width-1 are
// ignored, and a cell never put reads as the empty text, not as a number.
TEST(BufferKombi, CellsKeepTheirKindAndIgnoreColumnsBeyondWidth)
{
    TKombiArrayExtendBuffer b(2);
    b.SetWidth(3);
    {
        auto row = b.BeginRow();
        row.PutText(0, "a");
        row.PutNumber(0, 1.5); // number last
        row.PutNumber(1, 2.5);
        row.PutText(1, "b"); // text last
        row.PutText(3, "beyond");
        row.PutNumber(-1, 9);
    }
    {
        auto row = b.BeginRow(); // column 2 left out in both rows
        row.PutText(0, "only");
        row.EndRow();
        // A put after EndRow is dropped; it does not start or change a row.
        row.PutText(1, "after the end");
    }
    ASSERT_TRUE(b.Swap());

    ASSERT_TRUE(b.Next());
    EXPECT_TRUE(b.IsNumber(0));
    EXPECT_EQ(b.Number(0), 1.5);
    EXPECT_FALSE(b.IsNumber(1));
    EXPECT_EQ(b.Text(1), "b");
    EXPECT_FALSE(b.IsNumber(2));
    EXPECT_EQ(b.Text(2), "");
    EXPECT_EQ(b.Text(3), "") << "beyond Width";

    ASSERT_TRUE(b.Next());
    EXPECT_FALSE(b.IsNumber(0));
    EXPECT_EQ(b.Text(0), "only");
    EXPECT_EQ(b.Text(1), "") << "put after EndRow";
    EXPECT_FALSE(b.IsNumber(1));
    EXPECT_FALSE(b.Next());

    // Same width keeps rows; a new one empties the buffer and re-sizes both halves.
    b.BeginRow().PutNumber(2, 7);
    // Setting the width it already has keeps the buffered row.
    b.SetWidth(3);
    ASSERT_TRUE(b.Swap());
    ASSERT_TRUE(b.Next());
    EXPECT_EQ(b.Number(2), 7);
    b.BeginRow().PutNumber(2, 7);
    // A new width empties both halves and resets them to the constructed size of 2.
    b.SetWidth(5);
    EXPECT_FALSE(b.Next());
    EXPECT_FALSE(b.Swap());
    EXPECT_EQ(b.HalfSizes(), std::make_pair(2, 2));
    // Five rows into halves of 2 must grow the write half without losing any row.
    for (int n = 0; n < 5; ++n)
        b.BeginRow().PutNumber(4, n);
    ASSERT_TRUE(b.Swap());
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(b.Next());
        EXPECT_EQ(b.Number(4), n);
    }
    EXPECT_FALSE(b.Next());
}

// ----------------------------------------------------------------------------------------------
// Several producers, one consumer

constexpr int kProducers = 4;
constexpr int kPerProducer = 20000;

// Runs the producers while the consumer swaps and reads; returns every item received, per
// producer, in arrival order. readLimit makes the consumer give up part of some batches.
template <typename PutFn, typename SwapFn, typename GetFn>
std::vector<std::vector<int>> Exchange(PutFn put, SwapFn swap, GetFn get, int readLimit)
{
    // Each producer decrements this when done; the consumer swaps and drains until it reaches 0.
    std::atomic<int> running{kProducers};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i)
                put(p, i);
            --running;
        });

    std::vector<std::vector<int>> received(kProducers);
    int round = 0;
    auto drain = [&] {
        // Only when readLimit is positive: every third drain stops after readLimit items and gives
        // up the rest, which exercises unread items under threads.
        const bool partial = readLimit > 0 && ++round % 3 == 0;
        int taken = 0;
        int p = 0, i = 0;
        while ((!partial || taken < readLimit) && get(p, i)) {
            received.at(size_t(p)).push_back(i);
            ++taken;
        }
    };
    while (running > 0)
        if (swap())
            drain();
        else
            std::this_thread::yield();
    for (auto &t : producers)
        t.join();
    // After the join, keep swapping until Swap reports nothing put; this collects the last puts
    // from the write half.
    while (swap())
        drain();
    return received;
}

QString Encode(int p, int i)
{
    // Packs producer and item number as "p:i"; Decode splits them again at the colon.
    return QString("%1:%2").arg(p).arg(i);
}

void Decode(const QString &s, int &p, int &i)
{
    p = s.section(':', 0, 0).toInt();
    i = s.section(':', 1, 1).toInt();
}

TEST(BufferThreads, GrowingBuffersDeliverEveryItemOnceInProducerOrder)
{
    {
        SCOPED_TRACE("text");
        TStringExtendBuffer b(32);
        const auto received = Exchange([&](int p, int i) { b.Put(Encode(p, i)); },
                                       [&] { return b.Swap(); },
                                       [&](int &p, int &i) {
                                           QString s;
                                           if (!b.Get(s))
                                               return false;
                                           Decode(s, p, i);
                                           return true;
                                       },
                                       0);
        for (int p = 0; p < kProducers; ++p)
            EXPECT_EQ(received[size_t(p)], Range(0, kPerProducer - 1)) << "producer " << p;
    }
    {
        SCOPED_TRACE("rows");
        TKombiArrayExtendBuffer b(10);
        const auto received = Exchange(
            [&](int p, int i) {
                auto row = b.BeginRow();
                row.PutNumber(0, p);
                row.PutText(1, QString::number(i));
            },
            [&] { return b.Swap(); },
            [&](int &p, int &i) {
                if (!b.Next())
                    return false;
                p = int(b.Number(0));
                i = b.Text(1).toInt();
                return true;
            },
            0);
        for (int p = 0; p < kProducers; ++p)
            EXPECT_EQ(received[size_t(p)], Range(0, kPerProducer - 1)) << "producer " << p;
    }
}

// A fixed buffer may lose items when a half fills, but what arrives must be in order and unique,
// also when the consumer gives up the rest of some batches.
TEST(BufferThreads, FixedBufferNeverRepeatsOrReorders)
{
    // 50 slots against four producers of 20000 items each make halves fill and drop items.
    TStringBuffer b(50);
    const auto received = Exchange([&](int p, int i) { b.Put(Encode(p, i)); },
                                   [&] { return b.Swap(); },
                                   [&](int &p, int &i) {
                                       QString s;
                                       if (!b.Get(s))
                                           return false;
                                       Decode(s, p, i);
                                       return true;
                                   },
                                   7);
    size_t total = 0;
    for (int p = 0; p < kProducers; ++p) {
        const auto &items = received[size_t(p)];
        total += items.size();
        // With greater_equal, adjacent_find stops at the first pair where an item is not larger
        // than the one before, that is, a repeat or a reordering.
        EXPECT_TRUE(std::adjacent_find(items.begin(), items.end(), std::greater_equal<int>()) ==
                    items.end())
            << "producer " << p << ": repeated or out of order";
    }
    // Guards against a pass with nothing received, which would satisfy the order check trivially.
    EXPECT_GT(total, 0u);
}

} // namespace
