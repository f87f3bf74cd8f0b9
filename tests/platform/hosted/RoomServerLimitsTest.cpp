// The room server against hostile peers, on a loopback port: what a dropped
// peer that never reads may keep, running out of descriptors, what one player
// may make the rooms hold, how many lines refusals write, and who may play.
#ifdef ZQ_HAVE_SERVER
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/hosted/BackendStore.h"
#include "platform/hosted/NetRoomService.h"
#include "platform/hosted/RoomProtocol.h"
#include "server/RoomAccounts.h"
#include "server/RoomServer.h"
#include "tests/platform/hosted/RoomTestSupport.h"

namespace {

using namespace platform;
using roomtest::PumpFor;
using roomtest::PumpUntil;
using roomtest::Recorder;
namespace fs = std::filesystem;

int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// A bare TCP peer that speaks frames by hand and reads only when told.
class RawPeer {
public:
    explicit RawPeer(int port, int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawPeer() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return connected_; }
    bool SendPayload(const std::string& payload) {
        std::string frame = RoomFrameHeader(static_cast<std::uint32_t>(payload.size())) + payload;
        return SendBytes(frame);
    }
    bool Send(const RoomMessage& m) { return SendPayload(EncodeRoomMessage(m)); }
    bool SendBytes(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    bool Hello(int version = kRoomProtocolVersion, const std::string& token = {}) {
        RoomMessage hello;
        hello.type = RoomMsg::Hello;
        hello.a = version;
        if (!token.empty()) hello.args.push_back(token);
        return Send(hello);
    }
    // The next message from the server, within `seconds`.
    std::optional<RoomMessage> Next(double seconds = 5.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (in_.size() >= 4) {
                std::uint32_t n = ReadRoomFrameHeader(reinterpret_cast<const unsigned char*>(in_.data()));
                if (in_.size() >= 4 + n) {
                    auto m = DecodeRoomMessage(std::string_view(in_).substr(4, n));
                    in_.erase(0, 4 + n);
                    return m;
                }
            }
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            char buf[4096];
            ssize_t got = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (got > 0)
                in_.append(buf, static_cast<size_t>(got));
            else if (got == 0)
                return std::nullopt;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Everything until the other side closes, within `seconds`.
    std::string ReadAll(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string all = std::move(in_);
        in_.clear();
        while (std::chrono::steady_clock::now() < end) {
            char buf[4096];
            ssize_t got = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (got == 0) break;
            if (got > 0)
                all.append(buf, static_cast<size_t>(got));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return all;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string in_;
};

struct Lines {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::function<void(int, const std::string&)> Sink() {
        return [this](int, const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line);
        };
    }
    std::vector<std::string> With(const std::string& part) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }
};

NetRoomService::Options At(int port, double timeout = kDefaultRoomTimeoutSeconds) {
    NetRoomService::Options o;
    o.port = port;
    o.timeoutSeconds = timeout;
    return o;
}

std::string Malformed() { return std::string(1, '\xee'); }

// Peers that are dropped (silent past the time-out) while the server still
// has much to send them, and that never read it, lose their sockets after
// the grace: the server's descriptors come back.
TEST(RoomServerLimits, DroppedPeersThatNeverReadAreClosedAfterAGrace) {
    server::RoomServer::Options o;
    o.maxClients = 3;
    o.timeoutSeconds = 0.5;
    o.closeGraceSeconds = 0.3;
    o.log = [](int, const std::string&) {};
    server::RoomServer server(o);
    int port = server.Start();
    ASSERT_GT(port, 0);
    const int before = OpenDescriptors();
    constexpr int kPeers = 4;
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(std::make_unique<RawPeer>(port, 4096));
        ASSERT_TRUE(peers.back()->connected());
        ASSERT_TRUE(peers.back()->Hello());
        // Every refusal sends a warning back: far more than a small receive
        // window takes, far less than the server's cap on a peer's queue.
        std::string flood;
        std::string one = RoomFrameHeader(1) + Malformed();
        for (int k = 0; k < 8000; ++k) flood += one;
        ASSERT_TRUE(peers.back()->SendBytes(flood));
    }
    ASSERT_TRUE(PumpUntil({}, [&] { return server.Connections() == kPeers; }));
    // Silent, then dropped; the grace runs out with their warnings unread.
    ASSERT_TRUE(PumpUntil({}, [&] { return server.Connections() == 0; }, 5));
    EXPECT_TRUE(PumpUntil({}, [&] { return OpenDescriptors() == before + kPeers; }, 2))
        << OpenDescriptors() << " open, " << before + kPeers << " expected";
    // And they no longer count: three players are welcome again.
    std::vector<std::unique_ptr<NetRoomService>> clients;
    std::vector<std::unique_ptr<Recorder>> recs;
    std::vector<IRoomService*> all;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<NetRoomService>(At(port, 0.5)));
        recs.push_back(std::make_unique<Recorder>(*clients.back()));
        clients.back()->Connect();
        all.push_back(clients.back().get());
    }
    EXPECT_TRUE(PumpUntil(all, [&] {
        for (auto& r : recs)
            if (!r->Has("connected")) return false;
        return true;
    }));
}

// Out of descriptors, a server that retried its accept at once would spin:
// run one with every descriptor taken in a child, knock on it, and measure
// the child's processor time.
TEST(RoomServerLimits, AcceptWithoutDescriptorsWaitsAndLogsOnce) {
    if (std::getenv("ZQ_ROOM_FD_CHILD")) GTEST_SKIP() << "the child's own run";
#if defined(__SANITIZE_ADDRESS__)
    // With every descriptor taken the sanitizers' own runtime cannot work (its
    // reports and their symbols need files), so the child measures nothing
    // here; the normal build runs this test.
    GTEST_SKIP() << "not under the sanitizers";
#endif
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    char self[4096];
    ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(len, 0);
    self[len] = 0;
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        setenv("ZQ_ROOM_FD_CHILD", "1", 1);
        execl(self, self, "--gtest_filter=RoomServerLimitsChild.ServesWithEveryDescriptorTaken", nullptr);
        _exit(127);
    }
    close(out[1]);
    FILE* from = fdopen(out[0], "r");
    setvbuf(from, nullptr, _IONBF, 0);  // what poll() says is there is all there is
    int port = 0;
    char line[1024];
    std::string said;
    while (port == 0 && fgets(line, sizeof line, from)) {
        said += line;
        std::sscanf(line, "port=%d", &port);
    }
    ASSERT_GT(port, 0) << said;
    std::vector<std::unique_ptr<RawPeer>> knocks;
    for (int i = 0; i < 3; ++i) knocks.push_back(std::make_unique<RawPeer>(port));
    auto cpu = [&] {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string all((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream rest(all.substr(all.rfind(')') + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    };
    // The first failed accept is logged once the knocks arrive (later under
    // the sanitizers); the processor time is measured after it.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         said.find("cannot accept connections") == std::string::npos && std::chrono::steady_clock::now() < until;) {
        pollfd p{fileno(from), POLLIN, 0};
        if (poll(&p, 1, 100) > 0 && fgets(line, sizeof line, from)) said += line;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    double start = cpu();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double used = cpu() - start;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (fgets(line, sizeof line, from)) said += line;
    fclose(from);
    EXPECT_LT(used, 0.2) << "processor seconds in 2 s";
    size_t lines = 0;
    for (size_t at = said.find("cannot accept connections"); at != std::string::npos;
         at = said.find("cannot accept connections", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << said;
}

// The child of the test above: a room server, then every descriptor taken.
TEST(RoomServerLimitsChild, ServesWithEveryDescriptorTaken) {
    if (!std::getenv("ZQ_ROOM_FD_CHILD")) GTEST_SKIP() << "run by AcceptWithoutDescriptorsWaitsAndLogsOnce";
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &r), 0);
    server::RoomServer::Options o;
    o.log = [](int, const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    server::RoomServer server(o);
    int port = server.Start();
    ASSERT_GT(port, 0);
    while (::open("/dev/null", O_RDONLY) >= 0) {
    }
    std::printf("port=%d\n", port);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(30));
}

// What the open-file limit leaves: with 1024 descriptors the rooms keep
// fewer, and the players they welcome fit in what they keep.
TEST(RoomServerLimits, CapsStayBelowTheOpenFileLimit) {
    for (int limit : {256, 1024, 4096, 1 << 20}) {
        int budget = server::RoomServer::ConnectionBudget(limit);
        EXPECT_LT(budget, limit - 64) << limit;
        EXPECT_GT(budget, limit / 2) << limit;
    }
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(1024, saved.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    server::RoomServer::Options o;
    o.maxClients = 1000;
    o.log = [](int, const std::string&) {};
    server::RoomServer server(o);
    ASSERT_GT(server.Start(), 0);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_LT(server.ConnectionCap(), 1024 - 64);
    EXPECT_LE(server.MaxUsers(), server.ConnectionCap());
}

// zunquenzo-server under a low open-file limit: its rooms stop taking
// connections while the back end still has descriptors to answer with.
TEST(RoomServerLimits, ServerUnderALowOpenFileLimitStillAnswersOverHttp) {
    fs::path dir = fs::temp_directory_path() / ("zq-room-fds-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    std::string binary = std::string(ZQ_BUILD_DIR) + "/zunquenzo-server", db = (dir / "backend.db").string();
    pid_t child = fork();
    if (child == 0) {
        rlimit r{256, 256};
        setrlimit(RLIMIT_NOFILE, &r);
        dup2(out[1], STDOUT_FILENO);
        execl(binary.c_str(), binary.c_str(), "--port", "0", "--room-port", "0", "--db", db.c_str(), "--quiet",
              nullptr);
        _exit(127);
    }
    close(out[1]);
    FILE* from = fdopen(out[0], "r");
    int http = 0, rooms = 0, cap = 0;
    std::string said;
    char line[512];
    while (cap == 0 && fgets(line, sizeof line, from)) {
        said += line;
        std::sscanf(line, "zunquenzo-server: listening on http://127.0.0.1:%d", &http);
        std::sscanf(line, "zunquenzo-server: room service on 127.0.0.1:%d", &rooms);
        std::sscanf(line, "zunquenzo-server: rooms keep at most %d connections", &cap);
    }
    ASSERT_GT(http, 0) << said;
    ASSERT_GT(rooms, 0) << said;
    EXPECT_GT(cap, 0);
    EXPECT_LT(cap, 256 - 64) << said;
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 300; ++i) peers.push_back(std::make_unique<RawPeer>(rooms));
    // The ones past the cap are closed at once.
    EXPECT_FALSE(peers.back()->Next(5)) << "closed";
    RawPeer ask(http);
    ASSERT_TRUE(ask.connected());
    std::string body = "{}";
    ASSERT_TRUE(ask.SendBytes("POST /v1/time HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                              "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                              body));
    std::string answer = ask.ReadAll(10);
    EXPECT_NE(answer.find("200 OK"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\"code\":0"), std::string::npos) << answer;
    peers.clear();
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    fclose(from);
    fs::remove_all(dir);
}

// One player's objects and buffered calls, and a room's buffer, are bounded
// in count and bytes: twenty clients that each try 999 objects of 4 KiB and
// hundreds of buffered calls leave the server holding little.
TEST(RoomServerLimits, ObjectsAndBufferedBytesPerPlayerAreBounded) {
    server::RoomServer::Options o;
    o.timeoutSeconds = 30;
    o.log = [](int, const std::string&) {};
    server::RoomServer server(o);
    int port = server.Start();
    ASSERT_GT(port, 0);
    constexpr int kClients = 20;
    std::vector<std::unique_ptr<NetRoomService>> clients;
    std::vector<std::unique_ptr<Recorder>> recs;
    std::vector<IRoomService*> all;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<NetRoomService>(At(port, 30)));
        recs.push_back(std::make_unique<Recorder>(*clients.back()));
        all.push_back(clients.back().get());
        clients.back()->Connect();
    }
    ASSERT_TRUE(PumpUntil(all, [&] {
        for (auto& r : recs)
            if (!r->Has("connected")) return false;
        return true;
    }));
    RoomOptions seats;
    seats.maxPlayers = 2;
    for (int i = 0; i < kClients; ++i) clients[i]->CreateRoom("HOLD" + std::to_string(i), seats);
    ASSERT_TRUE(PumpUntil(all, [&] {
        for (auto* c : all)
            if (!c->InRoom()) return false;
        return true;
    }));
    const RoomValue chunk = std::string(kMaxStringBytes - 8, 'o');
    const RoomArgs big(15, chunk), call(14, chunk);
    for (int round = 0; round < 999; ++round)
        for (auto* c : all) {
            c->Instantiate("PlayerNet", big);
            if (round % 2 == 0) c->Call(1001, "Flood", call);
            if (round % 5 == 0) c->Pump();  // read as a game does, so no peer falls 1 MiB behind
        }
    for (auto* c : all) c->Call(1001, "Done", {}, RoomCallTarget::All);
    ASSERT_TRUE(PumpUntil(all, [&] {
        for (auto& r : recs)
            if (!r->Has("call Done from 1 on 1001")) return false;
        return true;
    }, 60));
    ASSERT_TRUE(PumpUntil(all, [&] { return server.HeldBytes() > 0; }));
    PumpFor(all, 0.6);  // a sweep after the last message
    const size_t perPlayer = RoomHub::Options{}.maxHeldBytesPerPlayer;
    EXPECT_LE(server.HeldBytes(), kClients * perPlayer);
    EXPECT_GT(server.HeldBytes(), kClients * perPlayer / 2);
    for (auto* c : all) EXPECT_EQ(c->Objects().size(), static_cast<size_t>(RoomHub::Options{}.maxObjectsPerPlayer));
    // A joiner of one room gets what that room keeps: its objects and the
    // newest calls that fit.
    NetRoomService late(At(port, 30));
    Recorder lateRec(late);
    late.Connect();
    ASSERT_TRUE(PumpUntil({&late}, [&] { return lateRec.Has("connected"); }));
    late.JoinRoom("HOLD0");
    all.push_back(&late);
    ASSERT_TRUE(PumpUntil(all, [&] { return lateRec.objects.size() == 8; }));
    PumpFor(all, 0.3);
    size_t floods = 0;
    for (const auto& c : lateRec.calls) floods += c.method == "Flood" ? 1 : 0;
    EXPECT_GT(floods, 0u);
    EXPECT_LT(floods * 3500 + 8 * 3800, perPlayer);
}

// A peer that sends nothing but malformed frames gets a warning for each, and
// the log gets its first refusal and then a count now and then.
TEST(RoomServerLimits, RefusalsAreCountedPerPeerAndLoggedAtABoundedRate) {
    Lines log;
    server::RoomServer::Options o;
    o.timeoutSeconds = 30;
    o.refusalLogSeconds = 0.25;
    o.log = log.Sink();
    server::RoomServer server(o);
    int port = server.Start();
    ASSERT_GT(port, 0);
    RawPeer peer(port);
    ASSERT_TRUE(peer.Hello());
    ASSERT_TRUE(peer.Next());  // welcome
    constexpr int kFrames = 40000;
    std::string one = RoomFrameHeader(1) + Malformed();
    auto start = std::chrono::steady_clock::now();
    int warnings = 0;
    for (int sent = 0; sent < kFrames;) {
        std::string burst;
        for (int k = 0; k < 2000; ++k) burst += one;
        ASSERT_TRUE(peer.SendBytes(burst));
        sent += 2000;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        // Read what came back, so the peer is not dropped for not reading.
        while (auto m = peer.Next(0.001)) warnings += m->type == RoomMsg::Warning ? 1 : 0;
    }
    while (warnings < kFrames) {
        auto m = peer.Next(5);
        ASSERT_TRUE(m);
        warnings += m->type == RoomMsg::Warning ? 1 : 0;
    }
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PumpFor({}, 2.0);  // the last summary
    auto lines = log.With("refused");
    // The first refusal, then one count per quarter second at most.
    EXPECT_LE(lines.size(), static_cast<size_t>(2 + took / 0.25 + 2)) << lines.size();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines.front().find("refused from peer 1: a malformed message of 1 bytes"), std::string::npos)
        << lines.front();
    std::uint64_t counted = 1;
    for (size_t i = 1; i < lines.size(); ++i) {
        unsigned long long n = 0;
        auto at = lines[i].find("refused ");
        ASSERT_EQ(std::sscanf(lines[i].c_str() + at, "refused %llu more from peer 1", &n), 1) << lines[i];
        counted += n;
    }
    EXPECT_EQ(counted, static_cast<std::uint64_t>(kFrames)) << testing::PrintToString(lines);
}

// On a server beside a back end a player needs a live session, and plays
// under its account's display name.
class RoomSessions : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zq-room-sessions-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        store_ = std::make_unique<BackendStore>(BackendStore::ForTests(dir_ / "backend.db"));
        ASSERT_NO_FATAL_FAILURE(Serve());
    }
    void Serve(const std::string& cert = {}, const std::string& key = {}) {
        server_.reset();
        server::RoomServer::Options o;
        o.timeoutSeconds = 5;
        o.log = log_.Sink();
        o.lookupSession = [this](const std::string& token) { return server::LookUpRoomAccount(*store_, token); };
        o.certFile = cert;
        o.keyFile = key;
        server_ = std::make_unique<server::RoomServer>(o);
        port_ = server_->Start();
        ASSERT_GT(port_, 0);
    }
    void TearDown() override {
        server_.reset();
        store_.reset();
        fs::remove_all(dir_);
    }
    // A session of a new account, named when `name` is given.
    std::string Account(const std::string& email, const std::string& name) {
        EXPECT_TRUE(store_->Register(email, "password 123").Ok());
        auto s = store_->LoginWithEmail(email, "password 123");
        EXPECT_TRUE(s.Ok());
        if (!name.empty()) {
            EXPECT_TRUE(store_->UpdateDisplayName(s.value.sessionToken, name).Ok());
        }
        return s.value.sessionToken;
    }
    fs::path dir_;
    std::unique_ptr<BackendStore> store_;
    std::unique_ptr<server::RoomServer> server_;
    int port_ = -1;
    Lines log_;
};

TEST_F(RoomSessions, OnlyALiveSessionWithADisplayNameIsWelcome) {
    std::string named = Account("ana@example.com", "Ñandú Ana");
    std::string unnamed = Account("bea@example.com", "");
    std::string revoked = Account("cris@example.com", "Cris");
    ASSERT_TRUE(store_->LogOut(revoked).Ok());
    struct Case {
        std::string token;
        std::string expect;
    } cases[] = {
        {"", "disconnected SessionRejected"},
        {std::string(64, 'a'), "disconnected SessionRejected"},
        {"not a token", "disconnected SessionRejected"},
        {revoked, "disconnected SessionRejected"},
        {unnamed, "disconnected NoDisplayName"},
        {named, "connected"},
    };
    for (const auto& c : cases) {
        NetRoomService s(At(port_, 5));
        Recorder r(s);
        s.SetNickname("Impostor");
        s.SetSessionToken(c.token);
        s.Connect();
        ASSERT_TRUE(PumpUntil({&s}, [&] { return !r.lines.empty(); })) << c.token;
        EXPECT_EQ(r.lines.front(), c.expect) << c.token;
        if (c.expect == "connected") {
            EXPECT_EQ(s.Nickname(), "Ñandú Ana");
        }
    }
    for (const auto& l : log_.With("dropped")) EXPECT_EQ(l.find(named), std::string::npos) << "a token in the log";
}

TEST_F(RoomSessions, PeersSeeTheAccountsNameWhateverTheClientSays) {
    std::string ana = Account("ana@example.com", "Ana");
    std::string beto = Account("beto@example.com", "Beto");
    NetRoomService a(At(port_, 5)), b(At(port_, 5));
    Recorder ra(a), rb(b);
    a.SetNickname("Beto");
    a.SetSessionToken(ana);
    b.SetNickname("Ana");
    b.SetSessionToken(beto);
    a.Connect();
    b.Connect();
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return ra.Has("connected") && rb.Has("connected"); }));
    RoomOptions seats;
    seats.maxPlayers = 2;
    a.CreateRoom("NAMES", seats);
    ASSERT_TRUE(PumpUntil({&a}, [&] { return a.InRoom(); }));
    b.JoinRoom("NAMES");
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.InRoom() && ra.Has("entered 2"); }));
    EXPECT_EQ(b.NicknameOf(1), "Ana");
    EXPECT_EQ(a.NicknameOf(2), "Beto");
    // Renaming is refused; the game's own call with the same name is not.
    b.SetNickname("Ana");
    a.SetNickname("Ana");
    PumpFor({&a, &b}, 0.3);
    EXPECT_EQ(a.NicknameOf(2), "Beto");
    EXPECT_EQ(log_.With("a nickname other than its account's display name").size(), 1u);
}

TEST_F(RoomSessions, AnOldClientsHelloIsRefusedWithACause) {
    RawPeer old(port_);
    ASSERT_TRUE(old.Hello(1));
    auto m = old.Next();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, RoomMsg::Refused);
    EXPECT_EQ(m->a, static_cast<int>(RoomDisconnectCause::ProtocolError));
    EXPECT_NE(m->text.find("protocol version 2: update the game"), std::string::npos) << m->text;
    EXPECT_FALSE(old.Next(2)) << "the connection ends";
}

// The token in a hello is a bearer secret: it travels over TLS, or to this
// machine only.
TEST_F(RoomSessions, TheSessionTravelsOnlyEncryptedOrOnThisMachine) {
    std::string ana = Account("ana@example.com", "Ana");
    auto cert = dir_ / "cert.pem", key = dir_ / "key.pem";
    std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
        "subjectAltName=IP:127.0.0.1 -keyout " +
        key.string() + " -out " + cert.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a certificate";
    // Plain, to an address that is not loopback (0.0.0.0 reaches this host):
    // the token stays home and the server turns the player down.
    {
        NetRoomService s(At(port_, 5));
        auto o = s.options();
        o.host = "0.0.0.0";
        NetRoomService plain(o);
        Recorder r(plain);
        plain.SetSessionToken(ana);
        plain.Connect();
        ASSERT_TRUE(PumpUntil({&plain}, [&] { return !r.lines.empty(); }));
        EXPECT_EQ(r.lines.front(), "disconnected SessionRejected");
    }
    ASSERT_NO_FATAL_FAILURE(Serve(cert.string(), key.string()));
    struct Case {
        bool tls;
        std::string ca;
        std::string expect;
    } cases[] = {
        {true, cert.string(), "connected"},
        {true, "", "disconnected ServerClosed"},  // the system does not trust it
        {false, "", "disconnected ServerClosed"},  // no handshake, no service
    };
    for (const auto& c : cases) {
        auto o = At(port_, 5);
        o.tls = c.tls;
        o.caFile = c.ca;
        NetRoomService s(o);
        Recorder r(s);
        s.SetSessionToken(ana);
        s.Connect();
        ASSERT_TRUE(PumpUntil({&s}, [&] { return !r.lines.empty(); })) << c.tls << c.ca;
        EXPECT_EQ(r.lines.front(), c.expect) << c.tls << c.ca;
        if (c.expect == "connected") {
            EXPECT_EQ(s.Nickname(), "Ana");
            s.CreateRoom("SECRET", RoomOptions{});
            EXPECT_TRUE(PumpUntil({&s}, [&] { return s.InRoom(); }));
        }
    }
}

}  // namespace
#endif
