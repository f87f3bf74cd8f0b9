// The room service: one match's messages through the loopback room server,
// the round trip of one remote call (client to server and back, median and
// 99th percentile), and the server's own cost per message (the room hub,
// without sockets) with 1 and with 100 rooms in play, which should stay about
// flat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/hosted/NetRoomService.h"
#include "platform/hosted/RoomHub.h"
#include "server/RoomServer.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// Two clients in one room of a loopback server, each with a participant.
struct Pair {
    server::RoomServer server{[] {
        server::RoomServer::Options o;
        o.log = [](int, const std::string&) {};
        return o;
    }()};
    std::unique_ptr<NetRoomService> a, b;
    int viewA = 0, viewB = 0;
    long heardA = 0, heardB = 0;

    Pair() {
        NetRoomService::Options o;
        o.port = server.Start();
        a = std::make_unique<NetRoomService>(o);
        b = std::make_unique<NetRoomService>(o);
        for (auto* s : {a.get(), b.get()})
            s->RegisterTemplate("NetworkingInstance/PlayerNet",
                                RoomTemplate{[this, s](const RoomObject& obj) {
                                                 long& heard = s == a.get() ? heardA : heardB;
                                                 s->RegisterView(obj.viewId, [&heard](const RoomCall&) { ++heard; });
                                             },
                                             {}});
        a->RegisterView(1, [this](const RoomCall&) { ++heardA; });
        b->RegisterView(1, [this](const RoomCall&) { ++heardB; });
        a->Connect();
        b->Connect();
        Until([&] { return a->IsConnected() && b->IsConnected(); });
        a->CreateRoom("BENCH", RoomOptions{});
        Until([&] { return a->InRoom(); });
        b->JoinRoom("BENCH");
        Until([&] { return b->InRoom() && a->Players().size() == 2; });
        viewA = a->Instantiate("NetworkingInstance/PlayerNet");
        viewB = b->Instantiate("NetworkingInstance/PlayerNet");
        Until([&] { return a->Objects().size() == 2 && b->Objects().size() == 2; });
    }
    template <class F>
    void Until(F done) {
        while (!done()) {
            a->Pump();
            b->Pump();
        }
    }
};

// A 2-minute song's messages, as both players send them: participants'
// outfits, the difficulty, two votes and the pick, ready, a score after every
// hit (300 notes each), level complete and the rematch.
void BM_RoomMatchThroughLoopback(benchmark::State& state) {
    Pair p;
    std::vector<std::string> skin{"top_01", "bot_02", "feet_03", "face_04", "hair_05"};
    long messages = 0;
    for (auto _ : state) {
        long wantA = p.heardA, wantB = p.heardB;
        auto both = [&](int view, const char* method, RoomArgs args, RoomCallTarget t = RoomCallTarget::AllBuffered) {
            NetRoomService* s = view == p.viewA ? p.a.get() : p.b.get();
            s->Call(view, method, args, t);
            ++wantA;
            ++wantB;
            ++messages;
        };
        both(p.viewA, "SubmitSkin", {skin, std::int32_t{2}, false});
        both(p.viewB, "SubmitSkin", {skin, std::int32_t{0}, true});
        both(p.viewA, "SubmitDifficulty", {std::int32_t{1}});
        both(1, "SubmitVote", {std::int32_t{3}});
        p.b->Call(1, "SubmitVote", {std::int32_t{5}});
        ++wantA, ++wantB, ++messages;
        both(1, "SubmitLevelToLoad", {std::int32_t{5}});
        both(p.viewA, "SetReady", {});
        both(p.viewB, "SetReady", {});
        for (int hit = 1; hit <= 300; ++hit) {
            both(p.viewA, "SubmitScore", {static_cast<float>(hit * 310)}, RoomCallTarget::All);
            both(p.viewB, "SubmitScore", {static_cast<float>(hit * 290)}, RoomCallTarget::All);
            if (hit % 10 == 0) p.Until([&] { return p.heardA >= wantA - 40 && p.heardB >= wantB - 40; });
        }
        both(p.viewA, "SetLevelComplete", {});
        both(p.viewB, "SetLevelComplete", {});
        p.Until([&] { return p.heardA >= wantA && p.heardB >= wantB; });
        state.PauseTiming();
        // A fresh room each time, so the buffer does not grow across matches.
        p.a->LeaveRoom();
        p.b->LeaveRoom();
        p.Until([&] { return !p.a->InRoom() && !p.b->InRoom(); });
        p.a->CreateRoom("BENCH", RoomOptions{});
        p.Until([&] { return p.a->InRoom(); });
        p.b->JoinRoom("BENCH");
        p.Until([&] { return p.b->InRoom() && p.a->Players().size() == 2; });
        p.viewA = p.a->Instantiate("NetworkingInstance/PlayerNet");
        p.viewB = p.b->Instantiate("NetworkingInstance/PlayerNet");
        p.Until([&] { return p.a->Objects().size() == 2 && p.b->Objects().size() == 2; });
        state.ResumeTiming();
    }
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
    state.counters["messages/match"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RoomMatchThroughLoopback)->Unit(benchmark::kMillisecond);

// One score call from A until A hears its own copy back.
void BM_RoomRoundTrip(benchmark::State& state) {
    Pair p;
    std::vector<double> samples;
    for (auto _ : state) {
        long want = p.heardA + 1;
        auto start = Clock::now();
        p.a->Call(p.viewA, "SubmitScore", {1000.0f}, RoomCallTarget::All);
        while (p.heardA < want) p.a->Pump();
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        p.b->Pump();
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[samples.size() * 99 / 100];
}
BENCHMARK(BM_RoomRoundTrip)->Unit(benchmark::kMicrosecond);

// The hub's work for one score call in a room of two, with `rooms` rooms in play.
void BM_RoomServerCostPerMessage(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    size_t bytesOut = 0;
    RoomHub::Options o;
    o.log = [](LogLevel, const std::string&) {};
    RoomHub hub(o, [&](int, std::string payload) { bytesOut += payload.size(); }, [](int) {});
    auto say = [&](int peer, RoomMessage m) { hub.Receive(peer, EncodeRoomMessage(m)); };
    std::vector<std::pair<int, std::string>> calls;  // a score call from each room's first player
    for (int r = 0; r < rooms; ++r) {
        int first = hub.AddPeer(), second = hub.AddPeer();
        RoomMessage hello;
        hello.type = RoomMsg::Hello;
        hello.a = kRoomProtocolVersion;
        say(first, hello);
        say(second, hello);
        RoomMessage create;
        create.type = RoomMsg::CreateRoom;
        create.text = "ROOM" + std::to_string(r);
        create.a = 2;
        create.flag = true;
        say(first, create);
        RoomMessage join;
        join.type = RoomMsg::JoinRoom;
        join.text = create.text;
        say(second, join);
        RoomMessage make;
        make.type = RoomMsg::Instantiate;
        make.a = 1001;
        make.text = "NetworkingInstance/PlayerNet";
        say(first, make);
        RoomMessage call;
        call.type = RoomMsg::Call;
        call.a = 1001;
        call.b = static_cast<int>(RoomCallTarget::All);
        call.text = "SubmitScore";
        call.args = {1234.0f};
        calls.emplace_back(first, EncodeRoomMessage(call));
    }
    size_t next = 0;
    for (auto _ : state) {
        const auto& [peer, payload] = calls[next];
        hub.Receive(peer, payload);
        next = next + 1 == calls.size() ? 0 : next + 1;
    }
    benchmark::DoNotOptimize(bytesOut);
    state.counters["rooms"] = rooms;
    if (hub.refusals() != 0) state.SkipWithError("the hub refused a benchmark message");
}
BENCHMARK(BM_RoomServerCostPerMessage)->Arg(1)->Arg(100);

}  // namespace
