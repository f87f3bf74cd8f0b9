// What the contract leaves to settings and bounds: the room buffer's cap,
// the bound on calls held for unregistered views, objects without a template
// and view ids outside their owner's range (in-process service: the same hub
// runs in the room server).
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/hosted/LocalRoomService.h"
#include "tests/platform/hosted/RoomTestSupport.h"

namespace {

using namespace platform;
using roomtest::PumpFor;
using roomtest::PumpUntil;
using roomtest::Recorder;

struct Two {
    std::shared_ptr<LocalRoomHub> hub;
    LocalRoomService a, b;
    Recorder ra, rb;
    explicit Two(RoomHub::Options o = {})
        : hub(std::make_shared<LocalRoomHub>(o)), a(hub), b(hub), ra(a), rb(b) {
        a.Connect();
        b.Connect();
        a.Pump();
        b.Pump();
        RoomOptions seats;
        seats.maxPlayers = 3;
        a.CreateRoom("hub", seats);
        a.Pump();
    }
    void JoinB() {
        b.JoinRoom("hub");
        EXPECT_TRUE(PumpUntil({&a, &b}, [&] { return b.InRoom(); }));
    }
};

TEST(RoomHub, BufferKeepsTheNewestCallsAndEveryObject) {
    RoomHub::Options o;
    o.maxBufferedCalls = 3;
    Two t(o);
    LogCapture log;
    int view = t.a.Instantiate("PlayerNet");
    for (int i = 0; i < 5; ++i) t.a.Call(view, "SubmitScore", {static_cast<float>(i)});
    PumpFor({&t.a}, 0.01);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "room HUB keeps only its latest buffered calls (at most 3 calls"));
    t.JoinB();
    PumpFor({&t.a, &t.b}, 0.01);
    ASSERT_EQ(t.rb.objects.size(), 1u);
    ASSERT_EQ(t.rb.calls.size(), 3u);
    float first = -1;
    ASSERT_TRUE(RoomArg(t.rb.calls[0].args, 0, first));
    EXPECT_EQ(first, 2.0f);
}

TEST(RoomHub, CallsHeldForAnUnregisteredViewAreBounded) {
    Two t;
    t.JoinB();
    LogCapture log;
    for (size_t i = 0; i < RoomClientBase::kMaxHeldPerView + 6; ++i)
        t.a.Call(7, "SubmitVote", {static_cast<std::int32_t>(i)});
    PumpFor({&t.a, &t.b}, 0.01);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "too many calls held for unregistered views"));
    t.rb.ListenTo(7);
    PumpFor({&t.b}, 0.01);
    ASSERT_EQ(t.rb.calls.size(), RoomClientBase::kMaxHeldPerView);
    std::int32_t v = -1;
    ASSERT_TRUE(RoomArg(t.rb.calls.back().args, 0, v));
    EXPECT_EQ(v, static_cast<std::int32_t>(RoomClientBase::kMaxHeldPerView - 1));  // the first ones, in order
    // Registered now: the next call goes straight to it.
    t.a.Call(7, "SubmitVote", {std::int32_t{99}});
    PumpFor({&t.a, &t.b}, 0.01);
    ASSERT_TRUE(RoomArg(t.rb.calls.back().args, 0, v));
    EXPECT_EQ(v, 99);
    // A call on an object view of its own range that it never made is refused.
    LogCapture refused;
    t.b.Call(2 * kViewIdsPerActor + 5, "SubmitScore", {1.0f});
    PumpFor({&t.a, &t.b}, 0.01);
    EXPECT_TRUE(refused.Contains("call SubmitScore on unknown view 2005"));
}

// A peer flooding calls no view of this client takes costs a bounded number
// of this client's log lines, however many it sends; the count is kept.
TEST(RoomHub, AFloodOfDroppedCallsCostsTheReceiverABoundedLog) {
    Two t;
    t.JoinB();
    LogCapture log;
    constexpr int kFlood = 5000;
    for (int i = 0; i < kFlood; ++i) {
        t.a.Call(7, "SubmitVote", {static_cast<std::int32_t>(i)});
        if (i % 100 == 0) PumpFor({&t.a, &t.b}, 0.001);
    }
    PumpFor({&t.a, &t.b}, 0.01);
    // Before, each of the 5,000 wrote its own line (20 whole lines are kept).
    EXPECT_LE(log.Entries().size(), static_cast<size_t>(60));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "further messages dropped on this connection are counted, not logged"));
}

TEST(RoomHub, ObjectWithoutATemplateAndViewsOutsideTheirRange) {
    Two t;
    t.JoinB();
    LogCapture log;
    int view = t.a.Instantiate("NoSuchTemplate");
    t.a.Call(view, "SubmitScore", {1.0f});
    PumpFor({&t.a, &t.b}, 0.01);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no template \"NoSuchTemplate\" for view 1001"));
    EXPECT_EQ(t.b.Objects().size(), 1u);  // known, so its calls wait for a handler
    t.rb.ListenTo(view);
    PumpFor({&t.b}, 0.01);
    EXPECT_TRUE(t.rb.Has("call SubmitScore from 1 on 1001"));
    // B may not make objects in A's range, nor destroy A's.
    EXPECT_FALSE(t.b.Call(view, "SubmitScore", {2.0f}));
    t.b.Destroy(view);
    PumpFor({&t.a, &t.b}, 0.01);
    EXPECT_EQ(t.a.Objects().size(), 1u);
    EXPECT_TRUE(log.Contains("Destroy of view 1001, which is not this client's"));
    // The owner may.
    t.a.Destroy(view);
    ASSERT_TRUE(PumpUntil({&t.a, &t.b}, [&] { return t.b.Objects().empty() && t.a.Objects().empty(); }));
}

}  // namespace
