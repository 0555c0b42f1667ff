// The port base and the class-wide port list, exercised with ports that record their calls.

#include "router_fixture.h"
#include "uPorts.h"
#include "uTerminal.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The port list is class-wide; every test starts and ends with it empty.
class PortListTest : public ::testing::Test {
protected:
    // The port list is shared by the whole class, so a port left over from an earlier test would
    // appear in every list comparison here; ASSERT stops the test before it compares against a
    // polluted list.
    void SetUp() override { ASSERT_TRUE(TNKPort::Ports().empty()); }
    void TearDown() override
    {
        // Clearing the owning vector destroys every port, and a destroyed port drops out of the
        // class-wide list, so the check below proves that no port stayed registered after the
        // test.
        Ports.clear();
        EXPECT_TRUE(TNKPort::Ports().empty());
    }
    // The fixture keeps ownership and hands back a raw pointer; moving the unique_ptr does not
    // move the port, so the pointer stays valid until its entry is erased or cleared.
    TTestPort *Add(std::unique_ptr<TTestPort> p)
    {
        Ports.push_back(std::move(p));
        return Ports.back().get();
    }
    TTestPort *Add() { return Add(std::make_unique<TTestPort>()); }

    std::vector<std::unique_ptr<TTestPort>> Ports;
};

TEST_F(PortListTest, NewPortDefaultsAndListOrder)
{
    // Constructing a port is enough to put it on the class-wide list, appended at the end, so
    // creation order is list order.
    TTestPort *a = Add();
    TTestPort *b = Add();
    TTestPort *c = Add();
    EXPECT_EQ(TNKPort::Ports(), (std::vector<TNKPort *>{a, b, c}));
    EXPECT_FALSE(a->IsConnected);
    EXPECT_FALSE(a->ShowInTerminal);
    EXPECT_FALSE(a->FilterActive);
    // A new port carries the range 50 to 999, but it filters nothing until FilterActive is set.
    EXPECT_EQ(a->FilterMin, 50);
    EXPECT_EQ(a->FilterMax, 999);
    EXPECT_TRUE(a->Description().isEmpty());
    // Destroying a port in the middle keeps the order of the others.
    Ports.erase(Ports.begin() + 1);
    EXPECT_EQ(TNKPort::Ports(), (std::vector<TNKPort *>{a, c}));
}

TEST_F(PortListTest, ConnectAllWithoutPortsIsAllConnected)
{
    // With no ports, ConnectAll has nothing that can fail and reports success, while SendAll
    // reports false because no port wrote the frame.
    EXPECT_TRUE(TNKPort::ConnectAll());
    EXPECT_FALSE(TNKPort::SendAll(10, "#10F1;"));
    EXPECT_FALSE(TNKPort::AnyConnectionLost());
}

TEST_F(PortListTest, ConnectAllShowsEachPortsLight)
{
    TTestPort *a = Add();
    TTestPort *b = Add();
    // Each port that opens gets exactly one light call, visible in the colour used for an opened
    // port, and is not closed again.
    EXPECT_TRUE(TNKPort::ConnectAll());
    for (TTestPort *p : {a, b}) {
        EXPECT_TRUE(p->IsConnected);
        EXPECT_EQ(p->DisconnectCalls, 0);
        ASSERT_EQ(p->Lights.size(), 1u);
        EXPECT_TRUE(p->Lights[0].Visible);
        EXPECT_EQ(p->Lights[0].Color, 0x008000);
    }
    // HideAllStates adds a second, invisible light call to each port rather than replacing the
    // first, which is why the check expects two entries.
    TNKPort::HideAllStates();
    for (TTestPort *p : {a, b}) {
        ASSERT_EQ(p->Lights.size(), 2u);
        EXPECT_FALSE(p->Lights[1].Visible);
    }
    // StartAll is a separate step from ConnectAll and calls Start once on each port.
    TNKPort::StartAll();
    EXPECT_EQ(a->StartCalls, 1);
    EXPECT_EQ(b->StartCalls, 1);
    TNKPort::DisconnectAll();
    EXPECT_FALSE(a->IsConnected);
    EXPECT_FALSE(b->IsConnected);
}

TEST_F(PortListTest, OneFailingPortClosesAll)
{
    // Each row lists, port by port, whether that port opens; all_fail uses two ports to show the
    // rule holds with no port opening.
    struct Row {
        const char *name;
        std::vector<bool> opens;
    } rows[] = {
        {"first_fails", {false, true, true}},
        {"middle_fails", {true, false, true}},
        {"last_fails", {true, true, false}},
        {"all_fail", {false, false}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Ports are rebuilt for every row so that call counters and light logs start from zero.
        Ports.clear();
        for (bool opens : r.opens)
            Add(std::make_unique<TTestPort>(opens));
        EXPECT_FALSE(TNKPort::ConnectAll());
        for (size_t i = 0; i < Ports.size(); ++i) {
            TTestPort *p = Ports[i].get();
            EXPECT_EQ(p->ConnectCalls, 1) << i;   // later ports still try
            EXPECT_FALSE(p->IsConnected) << i;
            // One failure closes every port once, including the ports that opened.
            EXPECT_EQ(p->DisconnectCalls, 1) << i;
            ASSERT_EQ(p->Lights.size(), 1u) << i;
            // The light still reports each port's own outcome after everything is closed; for
            // middle_fails, ports 1 and 3 show 0x008000 and port 2 shows 0x0000FF.
            EXPECT_EQ(p->Lights[0].Color, r.opens[i] ? 0x008000 : 0x0000FF) << i;
        }
    }
}

TEST_F(PortListTest, AnyConnectionLostStopsAtTheFirstLostPort)
{
    TTestPort *a = Add();
    TTestPort *b = Add();
    TTestPort *c = Add();
    // With no port lost, every port is asked once, so c reaches 1 query.
    EXPECT_FALSE(TNKPort::AnyConnectionLost());
    EXPECT_EQ(c->LostQueries, 1);
    b->Lost = true;
    // Ports are asked in list order and the search stops at the first lost port: a and b are asked
    // a second time (count 2), while c is skipped and keeps 1.
    EXPECT_TRUE(TNKPort::AnyConnectionLost());
    EXPECT_EQ(a->LostQueries, 2);
    EXPECT_EQ(b->LostQueries, 2);
    EXPECT_EQ(c->LostQueries, 1);
}

struct SendCase {
    const char *name;
    // A {0, 0} entry builds a port with the unfiltered constructor; any other pair activates the
    // filter with those inclusive bounds.
    std::vector<std::pair<int, int>> filters;   // per port; {0, 0} is a port without filter
    int channel;
    // written holds, per port, whether that port received the frame; sent is SendAll's result,
    // which is true when at least one port wrote.
    std::vector<bool> written;
    bool sent;
};

TEST_F(PortListTest, SendAllFollowsEachPortsFilter)
{
    // Channels below 50 reach every port whatever its filter; from 50 up, a filtered port takes
    // only channels inside its inclusive range, and an unfiltered port takes everything.
    const std::vector<SendCase> cases = {
        {"broadcast_to_all_filtered", {{60, 70}, {60, 70}}, 10, {true, true}, true},
        {"in_range", {{0, 0}, {60, 70}, {80, 90}}, 65, {true, true, false}, true},
        {"outside_every_filter", {{60, 70}, {60, 70}}, 80, {false, false}, false},
        {"outside_but_unfiltered_port", {{0, 0}, {60, 70}}, 80, {true, false}, true},
        {"bounds_inclusive", {{60, 70}, {71, 80}}, 70, {true, false}, true},
        {"last_broadcast_channel", {{60, 70}}, 49, {true}, true},
        {"first_filterable_channel", {{60, 70}}, 50, {false}, false},
        {"no_ports", {}, 10, {}, false},
    };
    for (const SendCase &c : cases) {
        SCOPED_TRACE(c.name);
        Ports.clear();
        for (auto [lo, hi] : c.filters)
            Add(lo == 0 ? std::make_unique<TTestPort>() : std::make_unique<TTestPort>(lo, hi));
        // For channel 65 this builds "#65F1;"; the frame is passed on unchanged.
        const QByteArray frame = "#" + QByteArray::number(c.channel) + "F1;";
        EXPECT_EQ(TNKPort::SendAll(c.channel, frame), c.sent);
        for (size_t i = 0; i < Ports.size(); ++i) {
            const auto &w = Ports[i]->Written;
            // Each admitted port receives the frame exactly once and holds it unaltered.
            EXPECT_EQ(w.size(), c.written[i] ? 1u : 0u) << i;
            if (!w.empty())
                EXPECT_EQ(w[0], frame) << i;
        }
    }
}

// Ports are numbered from 1; 0, negative numbers and numbers beyond the list mark no port.
TEST_F(PortListTest, SelectTerminalPort)
{
    struct Row {
        const char *name;
        int number;
        std::vector<bool> marked;
    } rows[] = {
        {"second", 2, {false, true, false}},
        {"first", 1, {true, false, false}},
        {"none", 0, {false, false, false}},
        {"beyond_the_list", 4, {false, false, false}},
        {"negative", -1, {false, false, false}},
    };
    Add();
    Add();
    Add();
    for (const Row &r : rows) {
        // Setting every flag first means that a false flag afterwards can only come from
        // SelectTerminalPort clearing it.
        for (auto &p : Ports)
            p->ShowInTerminal = true;   // every call decides for every port
        TNKPort::SelectTerminalPort(r.number);
        for (size_t i = 0; i < Ports.size(); ++i)
            EXPECT_EQ(Ports[i]->ShowInTerminal, r.marked[i]) << r.name << " port " << i + 1;
    }
}

TEST_F(PortListTest, FreeAllDestroysFromLastToFirst)
{
    std::vector<TTestPort *> destroyed;
    std::vector<TTestPort *> created;
    for (int i = 0; i < 3; ++i) {
        // These ports are not held by the fixture's vector, so TearDown will not delete them a
        // second time; FreeAll is their only owner.
        auto *p = new TTestPort();   // owned by the list until FreeAll
        // The callback runs inside the destructor during FreeAll, while destroyed is still in
        // scope.
        p->OnDestroy = [&destroyed](TTestPort *self) { destroyed.push_back(self); };
        created.push_back(p);
    }
    TNKPort::FreeAll();
    EXPECT_TRUE(TNKPort::Ports().empty());
    // The ports are destroyed in reverse order of creation: the last port created goes first.
    EXPECT_EQ(destroyed, (std::vector<TTestPort *>{created[2], created[1], created[0]}));
}

// Admits is the same rule that SendAll and the input filter use.
TEST_F(PortListTest, AdmitsIsOneRangeForBothDirections)
{
    TTestPort p(60, 70);
    struct Row {
        int channel;
        bool admitted;
    } rows[] = {{0, true}, {30, true}, {49, true}, {50, false}, {59, false}, {60, true},
                {65, true}, {70, true}, {71, false}, {999, false}};
    for (const Row &r : rows)
        EXPECT_EQ(p.Admits(r.channel), r.admitted) << r.channel;
    p.FilterActive = false;
    // Once the filter is switched off, even the top channel 999 is admitted.
    EXPECT_TRUE(p.Admits(999));
}

// The connection test opens and closes every port once and leaves the lights showing the outcome;
// it never runs while the router is connected.
TEST_F(PortListTest, ConnectionTestLeavesLightsAndClosesEverything)
{
    // The router starts disconnected, so the first connection test is allowed to run.
    TTerminal router;
    TTestPort *good = Add();
    TTestPort *bad = Add(std::make_unique<TTestPort>(false));
    // TestConnections runs to completion before it returns, as TestRunning is already false
    // afterwards.
    TNKPort::TestConnections();
    EXPECT_FALSE(TNKPort::TestRunning());
    for (TTestPort *p : {good, bad}) {
        EXPECT_EQ(p->ConnectCalls, 1);
        EXPECT_FALSE(p->IsConnected);
        // Each port gets at least two light calls: one to hide the light before the attempt and
        // one to show the outcome.
        ASSERT_GE(p->Lights.size(), 2u);
        EXPECT_FALSE(p->Lights.front().Visible);    // hidden first
    }
    EXPECT_TRUE(good->Lights.back().Visible);
    EXPECT_EQ(good->Lights.back().Color, 0x008000);
    EXPECT_EQ(bad->Lights.back().Color, 0x0000FF);

    // The failing port now opens, so that the router's own Connect succeeds and stays connected.
    bad->Opens = true;
    router.Connect();
    ASSERT_TRUE(router.IsConnected());
    TNKPort::TestConnections();
    EXPECT_EQ(good->ConnectCalls, 2);   // only the router's connect, no test
    // good stays open, which shows that the refused test did not close the router's ports.
    EXPECT_TRUE(good->IsConnected);
    // The router is disconnected before the fixture destroys the ports it is using.
    router.Disconnect();
}

} // namespace
