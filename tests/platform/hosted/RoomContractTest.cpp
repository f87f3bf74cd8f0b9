// One room contract, two services: the in-process hub and the room server of
// zunquenzo-server on a loopback port, each with bare clients in this process.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Log.h"
#include "platform/hosted/LocalRoomService.h"
#include "platform/hosted/RoomProtocol.h"
#include "platform/hosted/RoomServiceSetup.h"
#include "tests/platform/hosted/RoomTestSupport.h"
#ifdef ZQ_HAVE_SERVER
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "platform/hosted/NetRoomService.h"
#include "server/RoomServer.h"
#endif

namespace {

using namespace platform;
using roomtest::PumpFor;
using roomtest::PumpUntil;
using roomtest::Recorder;

// The parameter each contract test runs under. Loopback exists as a value in either build, but the
// suite is instantiated with it only when ZQ_HAVE_SERVER is defined, so MakeWorld can ignore the
// parameter in the other build.
enum class Kind { InProcess, Loopback };

// Applied to whichever service is under test. The half-second time-out keeps the silence test down
// to a few seconds; a test that needs another value changes limits_ and builds a new world before
// it makes clients.
struct Limits {
    int maxClients = 50;
    double timeoutSeconds = 0.5;
};

// A client that can also put raw payloads on its connection, as a modified
// game could.
template <class Base>
class RawClient : public Base {
public:
    using Base::Base;
    // TransportSend belongs to a base that depends on the template parameter, so it has to be
    // reached through this->; as a plain name it would not be looked up there. The payload goes
    // out as given, without the checks that Call makes first.
    void SendRaw(std::string payload) { this->TransportSend(std::move(payload)); }
};

// The seam that lets one test body drive both services. SendRaw, Silence and Kill get a plain
// IRoomService and cast it down unchecked, so the client passed in must come from NewClient of the
// same world.
class World {
public:
    virtual ~World() = default;
    virtual std::unique_ptr<IRoomService> NewClient() = 0;
    virtual void SendRaw(IRoomService& client, std::string payload) = 0;
    virtual void Silence(IRoomService& client) = 0;
    virtual void Kill(IRoomService& client) = 0;
};

class InProcessWorld : public World {
public:
    // The one hub is handed to each client this world makes, and that shared hub is how those
    // clients find each other's rooms.
    explicit InProcessWorld(Limits limits) {
        RoomHub::Options o;
        o.maxClients = limits.maxClients;
        o.timeoutSeconds = limits.timeoutSeconds;
        hub_ = std::make_shared<LocalRoomHub>(o);
    }
    std::unique_ptr<IRoomService> NewClient() override {
        return std::make_unique<RawClient<LocalRoomService>>(hub_);
    }
    void SendRaw(IRoomService& c, std::string payload) override {
        // Valid only because NewClient builds exactly this RawClient type; static_cast does not
        // verify it, and a client from a LoopbackWorld here would be undefined behaviour.
        static_cast<RawClient<LocalRoomService>&>(c).SendRaw(std::move(payload));
    }
    void Silence(IRoomService& c) override { static_cast<LocalRoomService&>(c).SetSilent(true); }
    void Kill(IRoomService& c) override { static_cast<LocalRoomService&>(c).Vanish(); }

private:
    std::shared_ptr<LocalRoomHub> hub_;
};

#ifdef ZQ_HAVE_SERVER
class LoopbackWorld : public World {
public:
    // The same time-out goes to the server and, through timeout_, to the clients made later, so
    // both ends of a connection judge silence by the same limit.
    explicit LoopbackWorld(Limits limits) : timeout_(limits.timeoutSeconds) {
        server::RoomServer::Options o;
        o.maxClients = limits.maxClients;
        o.timeoutSeconds = limits.timeoutSeconds;
        // The server's lines stay off the developer log, whose captures are
        // the test thread's; the sender's copy of each refusal is checked.
        o.log = [](int, const std::string&) {};
        server_ = std::make_unique<server::RoomServer>(o);
        // Start comes before any NewClient call, since the clients copy port_ into their options
        // and until this line it is -1.
        port_ = server_->Start();
    }
    int port() const { return port_; }
    std::unique_ptr<IRoomService> NewClient() override {
        NetRoomService::Options o;
        o.host = "127.0.0.1";
        o.port = port_;
        o.timeoutSeconds = timeout_;
        return std::make_unique<RawClient<NetRoomService>>(o);
    }
    void SendRaw(IRoomService& c, std::string payload) override {
        static_cast<RawClient<NetRoomService>&>(c).SendRaw(std::move(payload));
    }
    void Silence(IRoomService& c) override { static_cast<NetRoomService&>(c).SetSilent(true); }
    void Kill(IRoomService& c) override { static_cast<NetRoomService&>(c).Vanish(); }

private:
    std::unique_ptr<server::RoomServer> server_;
    int port_ = -1;
    double timeout_;
};
#endif

// Without the server the kind is not consulted; the cast to void only keeps the compiler from
// warning about an unused parameter.
std::unique_ptr<World> MakeWorld(Kind kind, Limits limits = {}) {
#ifdef ZQ_HAVE_SERVER
    if (kind == Kind::Loopback) return std::make_unique<LoopbackWorld>(limits);
#endif
    (void)kind;
    return std::make_unique<InProcessWorld>(limits);
}

// The two sets differ only in Difficulty, so a search that finds a room with one and fails with
// the other can only have been decided by that value. The explicit std::int32_t fixes which type
// the property carries.
const RoomProperties kEasy{{"RandomRoom", true}, {"Difficulty", std::int32_t{0}}};
const RoomProperties kHard{{"RandomRoom", true}, {"Difficulty", std::int32_t{2}}};

RoomOptions RandomRoomOptions(const RoomProperties& props, int seats = 2) {
    RoomOptions o;
    o.maxPlayers = seats;
    o.properties = props;
    o.lobbyKeys = {"RandomRoom", "Difficulty"};
    return o;
}

// Leaves the properties empty, which is what keeps such a room out of the random searches.
RoomOptions Seats(int n) {
    RoomOptions o;
    o.maxPlayers = n;
    return o;
}

// Owns the world, while the test bodies own the clients as locals. The locals are destroyed when
// the body returns, before world_ goes. clients_ holds bare pointers to the services being pumped;
// a client that should fall out of the pumping is taken off with Forget but stays alive in its
// test.
class RoomContract : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override { world_ = MakeWorld(GetParam(), limits_); }

    // The arrow reaches the service and .rec the recorder. Members are destroyed in reverse order,
    // so the recorder goes before the service it was built on; keep the two declarations in this
    // order. Moving a Client leaves both heap objects where they are, so pointers in clients_ stay
    // valid.
    struct Client {
        std::unique_ptr<IRoomService> service;
        std::unique_ptr<Recorder> rec;
        IRoomService* operator->() const { return service.get(); }
    };

    // A connected client with its recorder.
    Client Connected(const std::string& nickname) {
        Client c{world_->NewClient(), nullptr};
        // The recorder is attached before Connect so that the "connected" line waited for below
        // cannot be missed.
        c.rec = std::make_unique<Recorder>(*c.service);
        c->SetNickname(nickname);
        EXPECT_TRUE(c->Connect());
        // The newcomer is not in clients_ yet, so it is pumped here together with the earlier
        // clients, and is registered only after the wait.
        EXPECT_TRUE(PumpUntil(all_ = Pumped(c), [&] { return c.rec->Has("connected"); }));
        clients_.push_back(c.service.get());
        return c;
    }
    std::vector<IRoomService*> Pumped(const Client& extra) {
        auto v = clients_;
        v.push_back(extra.service.get());
        return v;
    }
    // Pumps the registered clients until the condition holds, or gives up after the given seconds.
    // A client taken off with Forget gets nothing delivered here, so a condition on its recorder
    // would not come true.
    bool Until(const std::function<bool()>& done, double seconds = 5.0) {
        return PumpUntil(clients_, done, seconds);
    }
    void Forget(IRoomService* s) { std::erase(clients_, s); }

    // `c` in the named room (creates it when `create`).
    void Enter(Client& c, const std::string& name, bool create, int seats = 2) {
        if (create)
            c->CreateRoom(name, Seats(seats));
        else
            c->JoinRoom(name);
        // A failed ASSERT returns from this helper only; the calling test carries on and its own
        // checks then fail as well. The recorder's lines are printed to show which answer came
        // instead. The seats argument matters only when creating.
        ASSERT_TRUE(Until([&] { return c->InRoom(); })) << testing::PrintToString(c.rec->lines);
    }

    Limits limits_;
    std::unique_ptr<World> world_;
    std::vector<IRoomService*> clients_;
    std::vector<IRoomService*> all_;
};

// Walks one searcher through each reason a random join can miss: no room at all, a room with
// another difficulty, a room without properties and, at the end, a matching room that is full.
TEST_P(RoomContract, RandomJoinMeetsOnlyEqualProperties) {
    auto a = Connected("Ana");
    auto b = Connected("Bea");
    auto c = Connected("Cid");
    auto d = Connected("Dan");
    // Nothing open yet: the random join fails and the searcher makes its own room.
    a->JoinRandomRoom(kEasy, 2);
    ASSERT_TRUE(Until([&] { return a.rec->Has("random failed " + std::to_string(RoomCode::NoMatchFound)); }));
    // An empty name asks the service to choose one, unlike JoinRoom, where an empty name is
    // refused as InvalidName.
    a->CreateRoom("", RandomRoomOptions(kEasy));
    ASSERT_TRUE(Until([&] { return a->InRoom(); }));
    EXPECT_EQ(a.rec->lines.back(), "joined");
    EXPECT_TRUE(a.rec->Has("created"));
    EXPECT_FALSE(a->Room().name.empty());  // named by the service
    // A named room without properties is never found at random.
    d->CreateRoom("lobby7", Seats(2));
    ASSERT_TRUE(Until([&] { return d->InRoom(); }));

    b->JoinRandomRoom(kHard, 2);  // another difficulty
    ASSERT_TRUE(Until([&] { return b.rec->Has("random failed " + std::to_string(RoomCode::NoMatchFound)); }));
    c->JoinRandomRoom(kEasy, 2);
    // Both sides are awaited because each learns of the join through its own pump; with only C's
    // state checked, Ana's recorder and player list might still be behind when they are read
    // below.
    ASSERT_TRUE(Until([&] { return c->InRoom() && a.rec->Has("entered 2"); }));
    EXPECT_EQ(c->Room().name, a->Room().name);
    EXPECT_EQ(c->LocalActor(), 2);
    EXPECT_EQ(c->MasterActor(), 1);
    ASSERT_EQ(c->Players().size(), 2u);
    EXPECT_EQ(c->NicknameOf(1), "Ana");
    EXPECT_EQ(a->NicknameOf(2), "Cid");
    EXPECT_TRUE(a->IsMasterClient());
    EXPECT_FALSE(c->IsMasterClient());
    // Full: closed to everyone from now on.
    ASSERT_TRUE(Until([&] { return a.rec->Has("closed"); }));
    EXPECT_FALSE(a->Room().isOpen);
    EXPECT_FALSE(c->Room().isOpen);
    b->JoinRandomRoom(kEasy, 2);
    // One such failure is already recorded from the search with kHard, so Has would be true at
    // once. The count has to reach 2 to prove that this second search, whose properties do match
    // Ana's room, was refused too.
    ASSERT_TRUE(Until([&] { return b.rec->Count("random failed " + std::to_string(RoomCode::NoMatchFound)) == 2; }));
}

TEST_P(RoomContract, NamedRoomsIgnoreCaseAndRefuseBadNames) {
    auto a = Connected("Ana");
    auto b = Connected("Bea");
    auto c = Connected("Cid");
    Enter(a, " abc ", true);
    // Surrounding blanks are dropped and letters raised, so " abc ", "ABC" and "Abc" all mean the
    // one room ABC in the joins and creates that follow.
    EXPECT_EQ(a->Room().name, "ABC");
    Enter(b, "ABC", false);
    EXPECT_EQ(b->NicknameOf(1), "Ana");

    auto failed = [&](Recorder& r, const char* what, short code) {
        return r.Has(std::string(what) + " failed " + std::to_string(code));
    };
    c->JoinRoom("abc");  // two seats, both taken
    ASSERT_TRUE(Until([&] { return failed(*c.rec, "join", RoomCode::RoomFull); }));
    c->CreateRoom("Abc", Seats(2));
    ASSERT_TRUE(Until([&] { return failed(*c.rec, "create", RoomCode::RoomExists); }));
    c->JoinRoom("nosuchroom");
    ASSERT_TRUE(Until([&] { return failed(*c.rec, "join", RoomCode::RoomNotFound); }));
    // In turn: a blank inside, markup, one character beyond the limit and a letter outside ASCII.
    for (const std::string& bad : std::vector<std::string>{"two words", "<b>x</b>", std::string(kMaxRoomNameChars + 1, 'A'), "ñu"}) {
        // Cleared on each pass because the failure lines look the same for each bad name; a line
        // left from "two words" would satisfy the wait for the next one.
        c.rec->lines.clear();
        c->CreateRoom(bad, Seats(2));
        ASSERT_TRUE(Until([&] { return failed(*c.rec, "create", RoomCode::InvalidName); })) << bad;
        c->JoinRoom(bad);
        ASSERT_TRUE(Until([&] { return failed(*c.rec, "join", RoomCode::InvalidName); })) << bad;
    }
    c.rec->lines.clear();
    c->JoinRoom("");
    ASSERT_TRUE(Until([&] { return failed(*c.rec, "join", RoomCode::InvalidName); }));
    // A refused create or join costs the client nothing but the attempt: it is still connected and
    // may try again.
    EXPECT_EQ(c->State(), RoomClientState::Connected);
}

TEST_P(RoomContract, LateJoinerGetsBufferedObjectsAndCallsInOrder) {
    auto a = Connected("Ana");
    auto b = Connected("Bea");
    Enter(a, "late", true, 3);
    a.rec->ListenTo(5);
    int view = a->Instantiate("PlayerNet", {RoomValue{std::int32_t{7}}});
    // View ids are dealt in blocks by actor: actor 1's first object is 1001 and actor 2's is 2001,
    // as the recorder lines show. Small numbers such as 5 are scene views, which belong to the
    // master.
    EXPECT_EQ(view, 1 * kViewIdsPerActor + 1);
    // Nothing arrives inside the call: only in a later pump.
    EXPECT_TRUE(a->Objects().empty());
    EXPECT_TRUE(a->Call(view, "SubmitSkin",
                        {std::vector<std::string>{"top", "bot", "feet", "face", "hair"}, std::int32_t{3}, false}));
    // Sent to All, this call reaches those present but is not kept. The calls before and after it
    // use the default target, which is buffered for late joiners; that is why Bea later gets
    // SubmitSkin and SubmitVote but no SubmitScore.
    EXPECT_TRUE(a->Call(view, "SubmitScore", {1234.5f}, RoomCallTarget::All));
    EXPECT_TRUE(a->Call(5, "SubmitVote", {std::int32_t{2}}));
    EXPECT_FALSE(a.rec->Has("create 1001"));
    ASSERT_TRUE(Until([&] { return a.rec->Has("call SubmitVote from 1 on 5"); }));
    // Comparing the whole list checks the order and the absence of extra lines in one go. The wait
    // above is for the last call sent, so the earlier ones must have arrived by now.
    EXPECT_EQ(a.rec->lines, (std::vector<std::string>{"connected", "created", "joined", "create 1001",
                                                      "call SubmitSkin from 1 on 1001",
                                                      "call SubmitScore from 1 on 1001",
                                                      "call SubmitVote from 1 on 5"}));

    // The late joiner has no handler for scene view 5 yet: its call is held.
    Enter(b, "LATE", false);
    ASSERT_TRUE(Until([&] { return b.rec->Has("call SubmitSkin from 1 on 1001"); }));
    // The checks for missing calls below mean something only if a stray call has had time to
    // arrive, so pumping goes on a little longer.
    PumpFor(clients_, 0.05);
    ASSERT_EQ(b.rec->objects.size(), 1u);
    EXPECT_EQ(b.rec->objects[0].ownerActor, 1);
    EXPECT_FALSE(b.rec->objects[0].isMine);
    EXPECT_EQ(b.rec->objects[0].data, (RoomArgs{std::int32_t{7}}));
    EXPECT_FALSE(b.rec->Has("call SubmitScore from 1 on 1001"));  // not buffered
    EXPECT_FALSE(b.rec->Has("call SubmitVote from 1 on 5"));
    b.rec->ListenTo(5);
    EXPECT_FALSE(b.rec->Has("call SubmitVote from 1 on 5"));  // not inside the registration
    ASSERT_TRUE(Until([&] { return b.rec->Has("call SubmitVote from 1 on 5"); }));
    std::vector<std::string> skin;
    // The skin call comes first in the list because the vote was held back until ListenTo,
    // although both were buffered before Bea joined.
    ASSERT_TRUE(RoomArg(b.rec->calls[0].args, 0, skin));
    EXPECT_EQ(skin.size(), 5u);
    EXPECT_EQ(b->ViewOwner(view), 1);
    EXPECT_EQ(b->ViewOwner(5), 1);
    EXPECT_TRUE(a->IsMine(view));
    EXPECT_FALSE(b->IsMine(view));
}

// Mastership passes from actor 1 to actor 2, not 3, and the scene views move with it: view 2 is
// owned by 1 before and by 2 after, though no object was made for it.
TEST_P(RoomContract, MasterHandsOverWhenItLeaves) {
    auto a = Connected("Ana");
    auto b = Connected("Bea");
    auto c = Connected("Cid");
    Enter(a, "hand", true, 3);
    Enter(b, "hand", false);
    Enter(c, "hand", false);
    ASSERT_TRUE(Until([&] { return a.rec->Has("entered 3") && b.rec->Has("entered 3"); }));
    EXPECT_EQ(b->ViewOwner(2), 1);
    a->Disconnect();
    Forget(a.service.get());
    ASSERT_TRUE(Until([&] { return b.rec->Has("master 2") && c.rec->Has("master 2"); }));
    EXPECT_TRUE(b->IsMasterClient());
    EXPECT_EQ(c->MasterActor(), 2);
    EXPECT_EQ(c->ViewOwner(2), 2);  // scene views follow the master
    EXPECT_TRUE(b.rec->Has("gone 1"));
    // Ana was taken off the pumped list right after Disconnect, so her own "disconnected" line is
    // still waiting and needs this pump to be delivered.
    a->Pump();
    EXPECT_EQ(a.rec->Count("disconnected ClientRequest"), 1);
    EXPECT_EQ(a->State(), RoomClientState::Disconnected);
}

TEST_P(RoomContract, LeaversObjectsAndBufferedCallsGoWithThem) {
    auto a = Connected("Ana");
    auto b = Connected("Bea");
    Enter(a, "leave", true, 3);
    Enter(b, "leave", false);
    int mine = a->Instantiate("PlayerNet");
    int theirs = b->Instantiate("PlayerNet");
    ASSERT_TRUE(Until([&] { return a.rec->objects.size() == 2 && b.rec->objects.size() == 2; }));
    a->Call(mine, "SubmitSkin", {std::vector<std::string>{"a"}});
    b->Call(theirs, "SubmitSkin", {std::vector<std::string>{"b"}});
    // View 9 is a scene view owned by the master, yet the buffered call belongs to its sender:
    // when Bea leaves, the vote must go with her, as the newcomer checks below.
    b->Call(9, "SubmitVote", {std::int32_t{1}});
    ASSERT_TRUE(Until([&] { return a.rec->Count("call SubmitSkin from 2 on 2001") == 1; }));
    b->LeaveRoom();
    ASSERT_TRUE(Until([&] { return a.rec->Has("gone 2") && b.rec->Has("left room"); }));
    EXPECT_TRUE(a.rec->Has("destroy 2001"));
    EXPECT_TRUE(b.rec->Has("destroy 2001") && b.rec->Has("destroy 1001"));  // its copies too
    ASSERT_EQ(a->Objects().size(), 1u);
    // A view that no longer exists has owner 0; it does not pass to the master the way scene views
    // do.
    EXPECT_EQ(a->ViewOwner(theirs), 0);

    // A newcomer sees only what the one who stayed left behind.
    auto c = Connected("Cid");
    // Listening from the start matters: without a handler a leftover vote would be held unseen,
    // and the check that none arrived would pass for the wrong reason.
    c.rec->ListenTo(9);
    Enter(c, "leave", false);
    ASSERT_TRUE(Until([&] { return c.rec->Has("call SubmitSkin from 1 on 1001"); }));
    PumpFor(clients_, 0.05);
    EXPECT_EQ(c.rec->objects.size(), 1u);
    EXPECT_FALSE(c.rec->Has("create 2001"));
    EXPECT_FALSE(c.rec->Has("call SubmitVote from 2 on 9"));
    EXPECT_EQ(c->LocalActor(), 3);  // actor numbers are not reused
}

TEST_P(RoomContract, RoomStaysClosedOnceFullOrClosedByItsMaster) {
    auto a = Connected("Ana");
    auto b = Connected("Bea");
    auto c = Connected("Cid");
    Enter(a, "duel", true);
    Enter(b, "duel", false);
    ASSERT_TRUE(Until([&] { return a.rec->Has("closed"); }));
    b->LeaveRoom();
    ASSERT_TRUE(Until([&] { return a.rec->Has("gone 2"); }));
    c->JoinRoom("duel");
    // One of the two seats is free again, yet the answer is RoomClosed. RoomFull is what the
    // named-room test gets while both seats are still taken, so that reason is reported ahead of
    // the closed state.
    ASSERT_TRUE(Until([&] { return c.rec->Has("join failed " + std::to_string(RoomCode::RoomClosed)); }));
    a->SetRoomOpen(true);  // refused: it has been full
    // The refusal is not awaited through any recorder line, so the test gives it a fixed time in
    // which the room could wrongly have opened.
    PumpFor(clients_, 0.05);
    EXPECT_FALSE(a->Room().isOpen);

    // Three seats with one taken: the room has not been full, so only the master's own SetRoomOpen
    // can have closed it.
    Enter(c, "trio", true, 3);
    b->SetRoomOpen(false);  // not in that room: nothing happens
    c->SetRoomOpen(false);
    ASSERT_TRUE(Until([&] { return c.rec->Has("closed"); }));
    b->JoinRoom("trio");
    ASSERT_TRUE(Until([&] { return b.rec->Has("join failed " + std::to_string(RoomCode::RoomClosed)); }));
}

TEST_P(RoomContract, KilledClientIsGoneAtOnce) {
    auto a = Connected("Ana");
    auto b = Connected("Bea");
    Enter(a, "kill", true);
    Enter(b, "kill", false);
    b->Instantiate("PlayerNet");
    ASSERT_TRUE(Until([&] { return a.rec->Has("create 2001"); }));
    world_->Kill(*b.service);
    Forget(b.service.get());
    // The wait is cut from the default 5 s to the time-out itself, 0.5 s, so that a departure
    // noticed through silence would come too late to pass; the service must react to the lost
    // connection.
    ASSERT_TRUE(Until([&] { return a.rec->Has("gone 2"); }, limits_.timeoutSeconds));
    EXPECT_TRUE(a.rec->Has("destroy 2001"));
    EXPECT_TRUE(a->IsMasterClient());
}

TEST_P(RoomContract, SilentClientIsDeclaredGoneWithinTheTimeOut) {
    auto a = Connected("Ana");
    auto b = Connected("Bea");
    Enter(a, "hush", true);
    Enter(b, "hush", false);
    world_->Silence(*b.service);
    Forget(b.service.get());
    auto start = std::chrono::steady_clock::now();
    // Allows 0.5 * 4 + 1 = 3 s. The lower bound below is half the time-out, 0.25 s, because Bea's
    // last sign of life may lie before the clock started.
    ASSERT_TRUE(Until([&] { return a.rec->Has("gone 2"); }, limits_.timeoutSeconds * 4 + 1));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, limits_.timeoutSeconds * 0.5);
    // The silent one hears about it once it listens again.
    ASSERT_TRUE(PumpUntil({b.service.get()}, [&] { return b.rec->Has("disconnected Timeout"); }));
    EXPECT_EQ(b->State(), RoomClientState::Disconnected);
    EXPECT_TRUE(b->Players().empty());
}

TEST_P(RoomContract, ClientLimitAnswersMaxConcurrentUsers) {
    limits_.maxClients = 2;
    // SetUp has already built a world for 50 clients; it is replaced here, before any client
    // exists that could refer to it.
    world_ = MakeWorld(GetParam(), limits_);
    auto a = Connected("Ana");
    auto b = Connected("Bea");
    // Made by hand because Connected expects the connection to succeed, and this one must be
    // turned away.
    auto c = world_->NewClient();
    Recorder rc(*c);
    c->Connect();
    ASSERT_TRUE(PumpUntil({c.get()}, [&] { return rc.Has("disconnected MaxConcurrentUsers"); }));
    EXPECT_FALSE(rc.Has("connected"));
    // A seat frees (once the service has heard the goodbye): a later try gets in.
    a->Disconnect();
    // The goodbye and the next attempt may reach the service in either order, so further refusals
    // are tolerated; the loop ends once a try gets in, or after 49 passes.
    for (int tries = 1; !rc.Has("connected") && tries < 50; ++tries) {
        c->Connect();
        PumpUntil({c.get()}, [&] {
            return rc.Has("connected") || rc.Count("disconnected MaxConcurrentUsers") == tries;
        });
    }
    EXPECT_TRUE(rc.Has("connected"));
}

TEST_P(RoomContract, EveryDisconnectIsAnsweredOnceInALaterPump) {
    auto c = world_->NewClient();
    Recorder r(*c);
    c->Disconnect();  // never connected
    EXPECT_TRUE(r.lines.empty());
    c->Pump();
    EXPECT_EQ(r.lines, std::vector<std::string>{"disconnected ClientRequest"});
    ASSERT_TRUE(c->Connect());
    EXPECT_FALSE(c->Connect());  // already connecting
    c->Disconnect();
    ASSERT_TRUE(c->Connect());  // again at once
    ASSERT_TRUE(PumpUntil({c.get()}, [&] { return r.Has("connected"); }));
    // Two answers for two Disconnect calls: the one before any connection and the one made while
    // connecting. With "connected" as the last line, the answer to the abandoned attempt cannot
    // have arrived after the new connection was up.
    EXPECT_EQ(r.Count("disconnected ClientRequest"), 2);
    EXPECT_EQ(r.lines.back(), "connected");
    // Room operations out of place fail through their callbacks.
    c->JoinRoom("X");
    c->JoinRoom("Y");  // while the first is on its way
    // This code belongs to the second join. No room X exists here, so the first join's own answer
    // would be RoomNotFound and cannot be mistaken for it.
    ASSERT_TRUE(PumpUntil({c.get()}, [&] { return r.Has("join failed " + std::to_string(RoomCode::NotConnected)); }));
}

TEST_P(RoomContract, NicknamesAreCleanedForEveryone) {
    auto a = Connected("  <color=red>Ana</color>\x07 the Great Destroyer of Worlds  ");
    // Tags and the control character go, then the outer blanks, leaving "Ana the Great Destroyer
    // of Worlds", which is cut after 25 characters. The owner sees the cleaned form at once,
    // before the service has been asked.
    EXPECT_EQ(a->Nickname(), "Ana the Great Destroyer o");
    auto b = Connected("Bea");
    Enter(a, "nick", true);
    Enter(b, "nick", false);
    EXPECT_EQ(b->NicknameOf(1), "Ana the Great Destroyer o");
    b->SetNickname("<b>Bea\n2</b>");
    // A change of name inside a room reaches the others too. The line break is removed rather than
    // turned into a blank, so "Bea" and "2" run together.
    ASSERT_TRUE(Until([&] { return a->NicknameOf(2) == "Bea2"; }));
}

TEST_P(RoomContract, ForgedCallsAreRefusedAndTheRoomGoesOn) {
    auto a = Connected("Ana");
    auto b = Connected("Bea");
    Enter(a, "forge", true);
    Enter(b, "forge", false);
    a.rec->ListenTo(4);
    int aView = a->Instantiate("PlayerNet");
    ASSERT_TRUE(Until([&] { return b.rec->Has("create 1001"); }));
    // Must be in place before the first forged message, since the refusals are checked as log
    // lines.
    LogCapture log;
    // Through the client: refused before it leaves.
    EXPECT_FALSE(b->Call(aView, "SubmitScore", {1e9f}));
    // Past the client, on the wire: a call on the rival's view...
    RoomMessage call;
    call.type = RoomMsg::Call;
    call.a = aView;
    call.text = "SubmitScore";
    call.args = {1e9f};
    world_->SendRaw(*b.service, EncodeRoomMessage(call));
    // ...and a delivery that claims to come from the master.
    RoomMessage forged;
    forged.type = RoomMsg::CallDelivered;
    forged.a = 4;
    // The field b of a delivery names the sender, here actor 1, the master. Only the service may
    // send this type, so it is refused for its type whatever it claims.
    forged.b = 1;
    forged.text = "SubmitLevelToLoad";
    forged.args = {std::int32_t{3}};
    world_->SendRaw(*b.service, EncodeRoomMessage(forged));
    // A scene-view call is stamped with its real sender.
    b->Call(4, "SubmitVote", {std::int32_t{1}});
    // This honest call follows the two forged ones on the same connection. Once it has arrived,
    // the service has dealt with both, so the checks that Ana heard neither are not just early.
    ASSERT_TRUE(Until([&] { return a.rec->Has("call SubmitVote from 2 on 4"); }));
    // The refusal travels back to the sender and is logged there, possibly in a later pump than
    // Ana's call, hence a wait of its own.
    EXPECT_TRUE(Until([&] { return log.Contains("the room service refused: a message meant for clients"); }));
    EXPECT_FALSE(a.rec->Has("call SubmitScore from 2 on 1001"));
    EXPECT_FALSE(a.rec->Has("call SubmitLevelToLoad from 1 on 4"));
    EXPECT_TRUE(log.Contains("the room service refused: call SubmitScore on view 1001 of actor 1"));
    EXPECT_TRUE(b->InRoom());
}

TEST_P(RoomContract, OverLongMessagesStringsAndArraysAreRefused) {
    auto a = Connected("Ana");
    auto b = Connected("Bea");
    Enter(a, "long", true);
    Enter(b, "long", false);
    a.rec->ListenTo(3);
    LogCapture log;
    std::string longString(kMaxStringBytes + 1, 'x');
    std::vector<std::string> manyStrings(kMaxArrayItems + 1, "id");
    std::vector<std::int32_t> manyInts(kMaxArrayItems + 1, 1);
    // The client refuses each before sending...
    EXPECT_FALSE(b->Call(3, "SubmitSkin", {longString}));
    EXPECT_FALSE(b->Call(3, "SubmitSkin", {manyStrings}));
    EXPECT_FALSE(b->Call(3, "SubmitSkin", {manyInts}));
    // Exactly 256 bytes passes, and this is the single SubmitSkin that the count further down
    // expects to reach Ana.
    EXPECT_TRUE(b->Call(3, "SubmitSkin", {std::string(kMaxStringBytes, 'x')}));  // at the limit
    // ...and the service refuses them from a client that does not.
    for (RoomArgs args : {RoomArgs{longString}, RoomArgs{manyStrings}, RoomArgs{manyInts},
                          RoomArgs(kMaxArrayItems + 1, std::int32_t{1})}) {
        // Encoding applies no limits of its own, so each oversized argument list really reaches
        // the service. The last case holds 17 small numbers: there the number of arguments is too
        // high, not any one of them.
        RoomMessage m;
        m.type = RoomMsg::Call;
        m.a = 3;
        m.text = "SubmitSkin";
        m.args = args;
        world_->SendRaw(*b.service, EncodeRoomMessage(m));
    }
    RoomMessage big;
    big.type = RoomMsg::Call;
    big.a = 3;
    big.text = "SubmitSkin";
    // Each string and the argument count are at their limits, not over them: 16 * 256 = 4096 bytes
    // of text. Whatever the encoding adds for type and lengths pushes the whole past the 4096
    // allowed for a message.
    for (int i = 0; i < 16; ++i) big.args.push_back(std::string(kMaxStringBytes, 'y'));
    std::string payload = EncodeRoomMessage(big);
    ASSERT_GT(payload.size(), static_cast<size_t>(kMaxMessageBytes));
    EXPECT_FALSE(b->Call(3, "SubmitSkin", big.args));
    world_->SendRaw(*b.service, payload);
    world_->SendRaw(*b.service, "\x0a garbage");
    b->Call(3, "SubmitVote", {std::int32_t{0}});
    ASSERT_TRUE(Until([&] { return a.rec->Has("call SubmitVote from 2 on 3"); }));
    EXPECT_EQ(a.rec->Count("call SubmitSkin from 2 on 3"), 1);  // only the one at the limit
    // The garbage was the last bad payload sent, so once its refusal is logged the earlier ones
    // are there as well and can be checked without waiting.
    EXPECT_TRUE(Until([&] { return log.Contains("refused: a malformed message"); }));
    EXPECT_TRUE(log.Contains("refused: a message of " + std::to_string(payload.size()) + " bytes (at most 4096)"));
    EXPECT_TRUE(log.Contains("refused: call SubmitSkin with a string of 257 bytes (at most 256)"));
    EXPECT_TRUE(log.Contains("refused: call SubmitSkin with an array of 17 items (at most 16)"));
    EXPECT_TRUE(log.Contains("refused: call SubmitSkin with 17 arguments (at most 16)"));
    EXPECT_TRUE(b->InRoom());
    EXPECT_TRUE(a->InRoom());
}

// Becomes the last part of the test name, as in
// Rooms/RoomContract.ForgedCallsAreRefusedAndTheRoomGoesOn/Loopback. The framework accepts only
// letters, digits and underscores here.
std::string KindName(const testing::TestParamInfo<Kind>& info) {
    return info.param == Kind::InProcess ? "InProcess" : "Loopback";
}

#ifdef ZQ_HAVE_SERVER
INSTANTIATE_TEST_SUITE_P(Rooms, RoomContract, testing::Values(Kind::InProcess, Kind::Loopback), KindName);
#else
INSTANTIATE_TEST_SUITE_P(Rooms, RoomContract, testing::Values(Kind::InProcess), KindName);
#endif

// An empty result stands for both an empty name and a name that is not allowed, such as "a-b"; a
// caller that must tell them apart has to look at the input.
TEST(RoomNames, CanonicalFormsAndNicknames) {
    EXPECT_EQ(CanonicalRoomName("  abc9 "), "ABC9");
    EXPECT_EQ(CanonicalRoomName(""), "");
    EXPECT_EQ(CanonicalRoomName("a-b"), "");
    EXPECT_EQ(CanonicalRoomName(std::string(kMaxRoomNameChars, 'z')), std::string(kMaxRoomNameChars, 'Z'));
    // Some literals below are split in two because a \x escape swallows all hex digits after it:
    // "\x1b" "a" is two characters, while joined up the a would be read as part of the escape.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Ana", "Ana"},
        {"  Ana  ", "Ana"},
        {"<b>Ana</b>", "Ana"},
        {"A<na", "Ana"},  // a '<' that never closes goes alone
        {"Ana>", "Ana"},
        {"A\tn\x1b" "a\x7f", "Ana"},
        {"Jos\xc3\xa9", "Jos\xc3\xa9"},
        {"bad\xff\xfe utf", "bad utf"},
        {"\xe2\x80\xae" "evil", "evil"},  // a bidi override
        {std::string(40, 'x'), std::string(kMaxNicknameChars, 'x')},
        {std::string(30, 'x') + "\xc3\xa9", std::string(kMaxNicknameChars, 'x')},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9",
         [] {
             std::string s;
             // Each of these letters takes two bytes in UTF-8. The expected result is thus twice
             // kMaxNicknameChars bytes long, which shows that the limit counts characters and that
             // none is cut in half.
             for (int i = 0; i < kMaxNicknameChars; ++i) s += "\xc3\xa9";
             return s;
         }()},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanNickname(c.in), c.out) << c.in;
}

TEST(RoomProtocol, RoundTripsAndRejectsDamage) {
    RoomMessage m;
    m.type = RoomMsg::Joined;
    m.a = -5;
    m.b = 2;
    m.c = 1;
    m.d = 1;
    m.flag = true;
    m.text = "ROOM";
    // One argument of each kind, with an empty value, a negative number and an empty string inside
    // an array, so that zero lengths and sign bits make the trip too.
    m.args = {std::monostate{}, true, std::int32_t{-7}, 1.5f, std::string("s"),
              std::vector<std::string>{"a", ""}, std::vector<std::int32_t>{1, 2},
              std::vector<float>{0.25f}};
    m.props = {{"Difficulty", std::int32_t{2}}, {"RandomRoom", true}};
    m.keys = {"RandomRoom"};
    m.players = {{1, "Ana"}, {2, "Bea"}};
    std::string bytes = EncodeRoomMessage(m);
    auto back = DecodeRoomMessage(bytes);
    ASSERT_TRUE(back);
    // Equal bytes show that decoding kept everything the encoder wrote, without comparing field by
    // field. The two checks after it look at actual values.
    EXPECT_EQ(EncodeRoomMessage(*back), bytes);
    EXPECT_EQ(back->args, m.args);
    EXPECT_EQ(back->players[1].nickname, "Bea");
    // Every cut, a trailing byte and an unknown type are refused.
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(DecodeRoomMessage(bytes.substr(0, n))) << n;
    EXPECT_FALSE(DecodeRoomMessage(bytes + "x"));
    std::string unknown = bytes;
    // The first byte carries the message type, and 99 is not one of them; the rest of the message
    // is left intact so that nothing else can be the reason for refusal.
    unknown[0] = 99;
    EXPECT_FALSE(DecodeRoomMessage(unknown));
    // Every single-byte change decodes or is refused, never more.
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string d = bytes;
        // The mask flips four bits, so the byte really changes. The result is ignored because
        // either outcome is right: a changed letter in a nickname may still decode, while a
        // changed length may not. The loop only has to finish.
        d[i] = static_cast<char>(d[i] ^ 0x5a);
        (void)DecodeRoomMessage(d);
    }
}

}  // namespace

namespace {

// An explicit rooms setting wins over the back-end address, and with neither given the in-process
// service is used. The dynamic casts reveal which kind was made.
TEST(RoomServiceSetup, FollowsTheRoomsSettingThenTheBackEnd) {
    using platform::MakeRoomService;
    std::string error;
    auto local = MakeRoomService("", "", error);
    ASSERT_TRUE(local);
    EXPECT_TRUE(dynamic_cast<platform::LocalRoomService*>(local.get()));
    EXPECT_TRUE(dynamic_cast<platform::LocalRoomService*>(MakeRoomService("local", "http://h:1", error).get()));
#ifdef ZQ_HAVE_SERVER
    // With no rooms setting the room port is the back end's plus one, 8427 giving 8428 and 443
    // giving 444, and https turns TLS on. Brackets around an IPv6 address are stripped from the
    // host.
    struct Case {
        std::string rooms, backend, host;
        int port;
        bool tls;
    } cases[] = {
        {"127.0.0.1:9000", "", "127.0.0.1", 9000, false},
        {"[::1]:9000", "http://x:1", "::1", 9000, false},
        {"tls://games.example:9000", "", "games.example", 9000, true},
        {"", "http://127.0.0.1:8427", "127.0.0.1", 8428, false},
        {"", "https://games.example:443/", "games.example", 444, true},
    };
    for (const auto& c : cases) {
        auto s = MakeRoomService(c.rooms, c.backend, error);
        auto* net = dynamic_cast<platform::NetRoomService*>(s.get());
        ASSERT_TRUE(net) << c.rooms << c.backend;
        EXPECT_EQ(net->options().host, c.host);
        EXPECT_EQ(net->options().port, c.port);
        EXPECT_EQ(net->options().tls, c.tls) << c.rooms << c.backend;
    }
    for (std::string bad : {"nohost", ":80", "h:0", "h:65536", "h:8x", "a b:1", "tls://", "ssl://h:1"}) {
        // Emptied first, so that the text found below must come from this address and not from the
        // one before.
        error.clear();
        EXPECT_FALSE(MakeRoomService(bad, "", error)) << bad;
        EXPECT_NE(error.find("HOST:PORT"), std::string::npos);
    }
    // The derived port would be 65536, one beyond the highest valid port, so no service is made.
    EXPECT_FALSE(MakeRoomService("", "http://h:65535", error));
#endif
}

#ifdef ZQ_HAVE_SERVER
// At the real time-out: a hung client is gone within 10 s.
TEST(RoomServer, SilentPeerGoneWithinTenSeconds) {
    server::RoomServer::Options o;
    o.log = [](int, const std::string&) {};
    server::RoomServer server(o);
    int port = server.Start();
    ASSERT_GT(port, 0);
    NetRoomService::Options c;
    c.port = port;
    NetRoomService a(c), b(c);
    Recorder ra(a), rb(b);
    a.Connect();
    b.Connect();
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return ra.Has("connected") && rb.Has("connected"); }));
    a.CreateRoom("real", Seats(2));
    ASSERT_TRUE(PumpUntil({&a}, [&] { return a.InRoom(); }));
    b.JoinRoom("real");
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return ra.Has("entered 2"); }));
    b.SetSilent(true);
    auto start = std::chrono::steady_clock::now();
    // B is left out of the pumping as well as silenced. The limit of 12 s replaces the default 5
    // s, which would give up before a ten-second time-out could run out.
    ASSERT_TRUE(PumpUntil({&a}, [&] { return ra.Has("gone 2"); }, 12));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Its last heartbeat went out up to a second before it fell silent.
    EXPECT_GT(took, 8.0);
    EXPECT_LT(took, 10.3);
    // Being gone from the room is not enough: the server must also have let go of B's connection,
    // leaving only A's.
    EXPECT_TRUE(PumpUntil({&a}, [&] { return server.Connections() == 1; }));
}

// A peer that stops reading is dropped once a megabyte waits for it, and
// the room goes on without it.
TEST(RoomServer, PeerThatDoesNotReadIsDropped) {
    // The log callback may run on the server's own thread, hence the lock. Both objects are
    // declared before the server and so outlive it; the callback holds references to them.
    std::mutex mutex;
    std::vector<std::string> lines;
    server::RoomServer::Options o;
    // The bare socket sends no heartbeats, so a short time-out would drop it for silence. At 60 s,
    // a departure within the 20 s waited below must come from the unread data.
    o.timeoutSeconds = 60;
    o.log = [&](int, const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    };
    server::RoomServer server(o);
    int port = server.Start();
    ASSERT_GT(port, 0);
    // The stalled peer: a bare socket that says hello, makes a room and then never reads.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    auto send = [&](RoomMessage m) {
        std::string p = EncodeRoomMessage(m);
        // On a stream socket the receiver needs the length to find where a message ends, so a
        // header made from the payload size goes in front.
        std::string frame = RoomFrameHeader(static_cast<std::uint32_t>(p.size())) + p;
        ASSERT_EQ(::send(fd, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
    };
    RoomMessage hello;
    hello.type = RoomMsg::Hello;
    hello.a = kRoomProtocolVersion;
    send(hello);
    RoomMessage create;
    create.type = RoomMsg::CreateRoom;
    create.text = "flood";
    create.a = 2;
    create.flag = true;
    send(create);

    NetRoomService::Options c;
    c.port = port;
    NetRoomService b(c);
    Recorder rb(b);
    b.Connect();
    ASSERT_TRUE(PumpUntil({&b}, [&] { return rb.Has("connected"); }));
    b.JoinRoom("flood");
    ASSERT_TRUE(PumpUntil({&b}, [&] { return b.InRoom(); }));
    RoomArgs big;
    // 15 * 256 = 3840 bytes of text stays under the 4096 a message may have; a sixteenth string
    // would make the client refuse the call.
    for (int i = 0; i < 15; ++i) big.push_back(std::string(kMaxStringBytes, 'z'));
    // At roughly 3.8 KB a call, a megabyte takes about 270 calls or 135 turns, and more in
    // practice because the socket buffers fill first. That is why the limit is raised to 20 s.
    ASSERT_TRUE(PumpUntil({&b}, [&] {
        // Two a turn: what the server reads of B must outrun what B sends.
        for (int i = 0; i < 2; ++i) b.Call(3, "Flood", big, RoomCallTarget::Others);
        return rb.Has("gone 1");
    }, 20));
    ASSERT_TRUE(PumpUntil({&b}, [&] { return rb.Has("master 2"); }));
    EXPECT_TRUE(b.IsMasterClient());
    ::close(fd);
    // Taken last, so it is released before the server is destroyed; a line logged during shutdown
    // can then still get the lock.
    std::lock_guard<std::mutex> lock(mutex);
    bool said = false;
    for (const auto& l : lines) said |= l.find("does not read what it is sent") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(RoomServer, NoServerAtTheAddressIsAConnectFailure) {
    server::RoomServer probe(server::RoomServer::Options{});
    int port = probe.Start();  // a port that was free a moment ago
    // With the probe stopped nothing listens on that port any more, which gives the client an
    // address that turns it away.
    probe.Stop();
    NetRoomService::Options c;
    c.port = port;
    NetRoomService s(c);
    Recorder r(s);
    s.Connect();
    // The failure is reported through a pump as a disconnection with its own reason, like the
    // other ends of a connection, and not through what Connect returns.
    ASSERT_TRUE(PumpUntil({&s}, [&] { return r.Has("disconnected ConnectFailed"); }));
    EXPECT_EQ(s.State(), RoomClientState::Disconnected);
}
#endif

}  // namespace
