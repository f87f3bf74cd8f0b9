// zunquenzo-server against hostile clients on loopback: bodies over their
// operation's limit refused unread, large ones parsed in linear time within a
// budget, slow clients that cannot hold the others up, memory that stays
// bounded under big bodies and bursts of registrations, and no plain HTTP
// across a network at either end.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "core/content/ContentLoader.h"
#include "core/content/LevelResult.h"
#include "core/state/SaveData.h"
#include "platform/hosted/BackendClient.h"
#include "platform/hosted/BackendProtocol.h"
#include "server/BackendServer.h"
#include "server/HashGate.h"
#include "tests/platform/hosted/BackendTestSupport.h"
#include "tests/server/ServerProgram.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

using servertest::BinaryDir;

// A bare TCP client, from a loopback address of its choice.
class Conn {
public:
    Conn(int port, const char* from = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in me{};
        me.sin_family = AF_INET;
        inet_pton(AF_INET, from, &me.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr*>(&me), sizeof me);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        timeval tv{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Conn() { close(fd_); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
    bool connected() const { return connected_; }

    bool Send(const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            ssize_t n = send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Whatever comes until the answer's body is whole, the peer closes, or 5 s pass.
    std::string Answer() {
        std::string got;
        char buf[65536];
        for (;;) {
            auto head = got.find("\r\n\r\n");
            if (head != std::string::npos) {
                auto cl = got.find("Content-Length: ");
                std::size_t length = cl < head ? std::stoul(got.substr(cl + 16)) : 0;
                if (got.size() >= head + 4 + length) return got;
            }
            ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return got;
            got.append(buf, static_cast<std::size_t>(n));
        }
    }
    // The server closed the connection (after anything it sent).
    bool Closed(double withinSeconds) {
        auto end = Clock::now() + std::chrono::duration<double>(withinSeconds);
        char buf[4096];
        while (Clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
        }
        return false;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

std::string Head(const std::string& op, std::size_t length) {
    return "POST /v1/" + op + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

int Status(const std::string& answer) {
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : -1;
}

std::string ManyMembers(std::size_t bytes) {
    std::string s = "{";
    for (int i = 0; s.size() < bytes - 16; ++i) s += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":0";
    return s + "}";
}

std::string EmptyLists(std::size_t bytes) {
    std::string s = "[";
    while (s.size() < bytes - 4) s += "[],";
    return s + "[]]";
}

// Bodies are judged before they are read: over their operation's limit they
// are refused at once (the old server read up to 8 MB for any operation and
// parsed it in quadratic time: minutes for 8 MB); under it, a tree of any
// shape is cut short by the reader's budget.
TEST(BackendServerLimits, BodiesOverTheirLimitAreRefusedUnreadAndLargeOnesAnsweredAtOnce) {
    testsupport::Harness h;
    BackendStore store(BackendStore::ForTests(h.dataDir() / "server.db"));
    server::BackendServer srv(store, {});
    ASSERT_GT(srv.Start(), 0);
    const std::size_t putLimit = BackendMaxRequestBytes("put");
    struct Case {
        const char* op;
        std::size_t declared;
        std::string body;  // sent whole, or only its start when it is over the limit
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"login", 8 * 1024 * 1024, ManyMembers(8 * 1024 * 1024), 413, "is over 4096 bytes"},
        {"put", 8 * 1024 * 1024, EmptyLists(8 * 1024 * 1024), 413, "is over"},
        {"login", 5000, ManyMembers(5000), 413, "is over 4096 bytes"},
        {"put", putLimit, ManyMembers(putLimit), 200, "more than 1024 values"},
        {"put", putLimit, EmptyLists(putLimit), 200, "more than 1024 values"},
        {"put", putLimit, std::string(putLimit / 2, '[') + std::string(putLimit / 2, ']'), 200,
         "nested deeper than"},
        {"update_data", 14000, "{\"data\":{\"k\":\"" + std::string(13970, 'x') + "\"}}", 200,
         "\"code\":1002"},
    };
    for (const Case& c : cases) {
        auto start = Clock::now();
        Conn conn(srv.Port());
        ASSERT_TRUE(conn.connected());
        std::string request = Head(c.op, c.declared);
        const bool over = c.status == 413;
        request += over ? c.body.substr(0, 1000) : c.body;
        if (!over) request.resize(Head(c.op, c.declared).size() + c.declared, ' ');
        conn.Send(request);
        std::string answer = conn.Answer();
        EXPECT_LT(SecondsSince(start), 1.0) << c.op << " " << c.declared;
        EXPECT_EQ(Status(answer), c.status) << answer.substr(0, 200);
        EXPECT_NE(answer.find(c.says), std::string::npos) << answer.substr(0, 300);
        if (over) {
            EXPECT_TRUE(conn.Closed(1.0)) << "a refused body is not read";
        }
    }
    // A body whose length is not told first is not taken.
    Conn chunked(srv.Port());
    chunked.Send(
        "POST /v1/time HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n");
    EXPECT_EQ(Status(chunked.Answer()), 411);
}

// The fullest save the game can write, from its real content: every outfit,
// code and pet owned, every campaign level and challenge stage played, every
// text typed to its field's limit in four-byte characters.
TEST(BackendServerLimits, TheFullestSaveFitsTheUploadLimitManyTimesOver) {
    auto count = [](const char* asset, std::initializer_list<const char*> lists) {
        std::size_t n = 0;
        auto j = game::ContentLoader::Load(asset);
        for (const char* l : lists)
            if (const Json* m = j ? JsonMember(*j, l) : nullptr; m && m->is_array()) n += m->size();
        return n;
    };
    const std::size_t levels = count("campaign", {"nivelesDeCampania"});
    const std::size_t outfits = count("outfits", {"ropaTop", "ropaBot", "ropaFeet", "ropaFace", "ropaHair"});
    const std::size_t codes = count("codes", {"data"}), pets = count("pets", {"pets"});
    auto challenges = game::ContentLoader::Load("challenges");
    ASSERT_TRUE(challenges && levels > 0 && outfits > 0);
    auto text = [](int chars) {
        std::string s;
        for (int i = 0; i < chars; ++i) s += "\xF0\x9F\x8E\xB5";  // four bytes each
        return s;
    };
    game::SaveData s;
    s.globalData.authorName = text(25);
    auto& p = s.globalData.dremloChallengePlayerInfo;
    p.userName = text(24), p.realName = text(80), p.mail = text(100), p.phone = text(30);
    p.streetAdrees = text(120), p.city = text(60), p.dni = text(20);
    game::LevelResult best;
    best.levelID = "level_classic_" + std::to_string(levels) + "_with_a_long_name";
    best.completado = best.chestOpened = best.enNube = true;
    best.puntajeFinal = 2147483647;
    best.cantEstrellasFloat = 4.99999f;
    best.precision = 0.987654f;
    best.maxCombo = 2147483647;
    for (std::size_t i = 0; i < levels; ++i) s.levelData.levelsResults.push_back(best.ToJsonText());
    for (std::size_t i = 0; i < outfits; ++i) s.ropaData.ropasID.push_back(std::string(48, 'r'));
    for (std::size_t i = 0; i < codes; ++i) s.codesData.codesID.push_back(std::string(48, 'c'));
    for (std::size_t i = 0; i < pets; ++i) s.petData.pets.push_back(std::string(48, 'p'));
    for (const Json& c : JsonMember(*challenges, "_challenges") ? *JsonMember(*challenges, "_challenges")
                                                                : Json::array()) {
        game::ChallengeLevelSaveData d(std::string(48, 'x'), true, true);
        const Json* stages = JsonMember(c, "_challengeLevels");
        for (std::size_t i = 0; stages && i < stages->size(); ++i) d.levelResults.push_back(best.ToJsonText());
        d.startedTime = "31/12/2099 23:59:59";
        s.challengesData.challengeLevels.push_back(d);
    }
    s.powerupData.powerUps.resize(8);
    const std::size_t fullest = s.ToCloudJson().size();
    std::printf("fullest save: %zu bytes; upload limit %zu bytes of save (%zu of body)\n", fullest,
                kBackendMaxSaveBytes, BackendMaxRequestBytes("put"));
    EXPECT_LT(fullest * 8, kBackendMaxSaveBytes);
    // As the client sends it: the Base64 of the save in an upload request.
    Json put{{"handle", std::string(64, 'h')}, {"bytes", BackendBase64(std::string(kBackendMaxSaveBytes, 's'))}};
    EXPECT_LE(JsonCompact(put).size(), BackendMaxRequestBytes("put"));
}

// Clients that drip a header line now and then hold a thread each (up to the
// caps) and are dropped once their request is overdue; everyone else is
// served at once. The old server's 14 threads were all held by such clients,
// whose every byte restarted the read time-out, and nobody else was answered.
TEST(BackendServerLimits, ANormalRequestIsAnsweredAtOnceBesideTwentySlowClients) {
    testsupport::Harness h;
    BackendStore store(BackendStore::ForTests(h.dataDir() / "server.db"));
    server::BackendServer::Options o;
    o.limits.requestSeconds = 2;
    o.limits.maxPerAddress = 16;
    server::BackendServer srv(store, o);
    ASSERT_GT(srv.Start(), 0);

    std::vector<std::unique_ptr<Conn>> oneAddress, manyAddresses;
    for (int i = 0; i < 20; ++i) {
        oneAddress.push_back(std::make_unique<Conn>(srv.Port(), "127.0.0.2"));
        manyAddresses.push_back(
            std::make_unique<Conn>(srv.Port(), ("127.0.1." + std::to_string(i + 1)).c_str()));
    }
    std::atomic<bool> dripping{true};
    std::thread drip([&] {
        for (auto* list : {&oneAddress, &manyAddresses})
            for (auto& c : *list) c->Send("POST /v1/time HTTP/1.1\r\n");
        while (dripping) {
            for (auto* list : {&oneAddress, &manyAddresses})
                for (auto& c : *list) c->Send("X-Slow: 1\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    HttpBackendService client({srv.Url(), "", 600});
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        auto t = backendtest::Await<std::int64_t>(h, [&](auto cb) { client.GetTime(cb); });
        EXPECT_TRUE(t.Ok()) << t.report;
        EXPECT_LT(SecondsSince(start), 1.0);
    }
    // One address holds 16 connections; the next ones are told so and closed.
    int refused = 0;
    for (auto& c : oneAddress)
        if (c->Closed(0.05)) ++refused;
    EXPECT_EQ(refused, 4);
    // Every slow request is dropped once overdue, though it never stopped dripping.
    auto start = Clock::now();
    for (auto* list : {&oneAddress, &manyAddresses})
        for (auto& c : *list) EXPECT_TRUE(c->Closed(4.0));
    EXPECT_LT(SecondsSince(start), 4.0);
    dripping = false;
    drip.join();
}

// Over HTTPS the same: clients that open a connection and never finish the
// handshake are dropped once overdue, and meanwhile the others are served.
TEST(BackendServerLimits, OverHttpsSilentClientsAreDroppedAndOthersServedAtOnce) {
    testsupport::Harness h;
    ASSERT_TRUE(servertest::MakeLoopbackCertificate(h.dataDir()));
    BackendStore store(BackendStore::ForTests(h.dataDir() / "server.db"));
    server::BackendServer::Options o;
    o.certFile = (h.dataDir() / "cert.pem").string();
    o.keyFile = (h.dataDir() / "key.pem").string();
    o.limits.requestSeconds = 1;
    server::BackendServer srv(store, o);
    ASSERT_GT(srv.Start(), 0);
    std::vector<std::unique_ptr<Conn>> silent;
    for (int i = 0; i < 20; ++i)
        silent.push_back(std::make_unique<Conn>(srv.Port(), ("127.0.2." + std::to_string(i + 1)).c_str()));
    silent[0]->Send("\x16\x03\x01");  // the start of a handshake, never finished
    HttpBackendService client({srv.Url(), o.certFile, 600});
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        auto t = backendtest::Await<std::int64_t>(h, [&](auto cb) { client.GetTime(cb); });
        EXPECT_TRUE(t.Ok()) << t.report;
        EXPECT_LT(SecondsSince(start), 1.0);
    }
    for (auto& c : silent) EXPECT_TRUE(c->Closed(3.0));
}

// The real program, its memory read from /proc while it takes concurrent
// bodies of nested lists (8 MB ones, and ones just under the upload limit) and
// a burst of registrations, each hashing a password with the product's cost
// (64 MiB). The old server took 1.8 GB for the first and 964 MB for the second.
TEST(BackendServerLimits, MemoryStaysBoundedUnderLargeBodiesAndABurstOfRegistrations) {
    testsupport::Harness h;
    servertest::ServerProgram program((h.dataDir() / "srv" / "backend.db").string(),
                                      {"--hash-slots", "2", "--max-per-address", "200", "--register-limit", "0"});
    const int port = program.port();
    ASSERT_GT(port, 0);
    auto peakMiB = [&] {
        std::ifstream status("/proc/" + std::to_string(program.pid()) + "/status");
        std::string l;
        while (std::getline(status, l))
            if (l.rfind("VmHWM:", 0) == 0) return std::stol(l.substr(6)) / 1024;
        return -1L;
    };
    const long before = peakMiB();

    const std::size_t putLimit = BackendMaxRequestBytes("put");
    const std::string nested = EmptyLists(putLimit);
    std::atomic<int> registered{0}, busy{0}, other{0}, refusedBodies{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 6; ++i)
        clients.emplace_back([&] {
            Conn c(port);
            c.Send(Head("put", 8 * 1024 * 1024) + std::string(4096, '['));
            if (Status(c.Answer()) == 413) ++refusedBodies;
        });
    for (int i = 0; i < 12; ++i)
        clients.emplace_back([&] {
            Conn c(port);
            c.Send(Head("put", nested.size()) + nested);
            if (c.Answer().find("more than 1024 values") != std::string::npos) ++refusedBodies;
        });
    for (int i = 0; i < 40; ++i)
        clients.emplace_back([&, i] {
            Conn c(port);
            std::string body = R"({"email":"p)" + std::to_string(i) + R"(@example.com","password":"secret-pass"})";
            c.Send(Head("register", body.size()) + body);
            std::string a = c.Answer();
            (a.find("\"code\":0") != std::string::npos                                   ? registered
             : a.find("\"code\":" + std::to_string(BackendCode::Busy)) != std::string::npos ? busy
                                                                                          : other)++;
        });
    for (auto& t : clients) t.join();
    const long peak = peakMiB();
    std::printf("zunquenzo-server peak memory: %ld MiB at start, %ld MiB after (%d registered, %d busy)\n",
                before, peak, registered.load(), busy.load());
    program.Stop();

    EXPECT_EQ(refusedBodies, 18);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(registered + busy, 40);
    EXPECT_GT(registered, 0);
    // Two hashes at once (128 MiB) and the program itself, nowhere near 40 hashes.
    EXPECT_LT(peak, 320) << "MiB";
}

TEST(BackendServerLimits, AFewHashesRunAtOnceAndTheRestWaitOrAreToldToComeBack) {
    server::HashGate gate(2, 1, 0.3);
    ASSERT_TRUE(gate.Enter());
    ASSERT_TRUE(gate.Enter());
    std::atomic<int> outcome{-1};
    std::thread waiter([&] { outcome = gate.Enter() ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(gate.Enter()) << "one may wait, not two";
    gate.Leave();
    waiter.join();
    EXPECT_EQ(outcome, 1) << "the waiter got the freed slot";
    auto start = Clock::now();
    EXPECT_FALSE(gate.Enter()) << "both slots held: the wait ends";
    EXPECT_GE(SecondsSince(start), 0.25);
    gate.Leave();
    gate.Leave();
}

// A back end of any kind (a hostile one, say) that gives every request the same answer.
class FakeBackEnd {
public:
    explicit FakeBackEnd(std::string answer) : answer_(std::move(answer)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(fd_, 8);
        thread_ = std::thread([this] {
            for (;;) {
                int c = accept(fd_, nullptr, nullptr);
                if (c < 0) return;
                std::string request;
                char buf[65536];
                for (;;) {  // the request, whatever it asks
                    auto head = request.find("\r\n\r\n");
                    auto cl = request.find("Content-Length: ");
                    if (head != std::string::npos &&
                        request.size() >= head + 4 + (cl < head ? std::stoul(request.substr(cl + 16)) : 0))
                        break;
                    ssize_t n = recv(c, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    request.append(buf, static_cast<std::size_t>(n));
                }
                send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
                close(c);
            }
        });
    }
    ~FakeBackEnd() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    std::string answer_;
    int fd_ = -1, port_ = 0;
    std::thread thread_;
};

// The game reads a back end's answers within a budget too: past its size or
// its count of values an answer is refused, however it is shaped.
TEST(BackendServerLimits, TheGameReadsAnswersWithinABudget) {
    testsupport::Harness h;
    auto ok = [](const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    std::string values = "[0";
    for (std::size_t i = 0; i < kBackendMaxAnswerValues; ++i) values += ",0";
    values += "]";
    const struct {
        std::string answer;
        const char* says;
    } cases[] = {
        {ok(std::string(kBackendMaxAnswerBytes + 100, ' ')), "answer is over 8388608 bytes"},
        {ok(std::string(300000, '[') + std::string(300000, ']')), "nested deeper than"},
        {ok(values), "more than 200000 values"},
        {ok(R"({"code":0,"value":1234})"), ""},
    };
    for (const auto& c : cases) {
        FakeBackEnd fake(c.answer);
        HttpBackendService client({fake.Url(), "", 600});
        auto t = backendtest::Await<std::int64_t>(h, [&](auto cb) { client.GetTime(cb); });
        if (!*c.says) {
            EXPECT_TRUE(t.Ok()) << t.report;
            EXPECT_EQ(t.value, 1234);
            continue;
        }
        EXPECT_EQ(t.code, BackendCode::InternalError) << t.report;
        EXPECT_NE(t.report.find(c.says), std::string::npos) << t.report;
    }
}

// The operator's catalogue goes through the same reader, with its depth limit.
TEST(BackendServerLimits, ACatalogueNestedTooDeepIsRefused) {
    testsupport::Harness h;
    BackendStore store(BackendStore::ForTests(h.dataDir() / "server.db"));
    std::string deep = R"([{"itemId":"a","itemClass":"gems","customData":{"key":)" +
                       std::string(100000, '[') + std::string(100000, ']') + "}}]";
    auto r = store.SeedCatalogue(deep);
    EXPECT_EQ(r.code, BackendCode::InvalidRequest);
    EXPECT_NE(r.report.find("nested deeper than"), std::string::npos) << r.report;
    EXPECT_TRUE(store.SeedCatalogue(R"([{"itemId":"a","itemClass":"gems","customData":{"key":"5"}}])").Ok());
}


std::pair<int, std::string> RunProgram(const std::string& command) {
    std::string text;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) text += buf;
    int status = p ? pclose(p) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// Across a network, passwords, sessions and saves travel only over TLS: the
// game refuses a plain http:// back end that is not this machine, and the
// server refuses to listen beyond loopback without a certificate.
TEST(BackendServerLimits, NeitherEndSpeaksPlainHttpAcrossANetwork) {
    testsupport::Harness h;
    auto [gameCode, gameSays] =
        RunProgram("'" + (BinaryDir() / "zunquenzo").string() + "' --headless --frames 1 --data-dir '" +
            (h.dataDir() / "game").string() + "' --backend http://192.0.2.7:8427");
    EXPECT_EQ(gameCode, 2);
    EXPECT_NE(gameSays.find("use https://192.0.2.7:8427"), std::string::npos) << gameSays;

    for (const char* host : {"0.0.0.0", "192.0.2.7", "::"}) {
        auto [code, says] = RunProgram("'" + (BinaryDir() / "zunquenzo-server").string() + "' --host " + host +
                                " --port 0 --db '" + (h.dataDir() / "srv.db").string() + "'");
        EXPECT_EQ(code, 2) << host;
        EXPECT_NE(says.find("give a certificate (--cert FILE --key FILE)"), std::string::npos) << says;
        EXPECT_EQ(says.find("listening"), std::string::npos) << says;
    }
    BackendStore store(BackendStore::ForTests(h.dataDir() / "server.db"));
    server::BackendServer::Options o;
    o.host = "0.0.0.0";
    EXPECT_THROW(server::BackendServer(store, o), std::runtime_error);
    for (const char* loopback : {"127.0.0.1", "localhost", "::1", "127.0.0.9"}) {
        o.host = loopback;
        EXPECT_NO_THROW(server::BackendServer(store, o)) << loopback;
    }
    // Plain HTTP on the IPv6 loopback, where the machine has one.
    o.host = "::1";
    server::BackendServer v6(store, o);
    if (v6.Start() > 0) {
        EXPECT_EQ(v6.Url().rfind("http://[::1]:", 0), 0u) << v6.Url();
        HttpBackendService client({v6.Url(), "", 600});
        EXPECT_TRUE(backendtest::Await<std::int64_t>(h, [&](auto cb) { client.GetTime(cb); }).Ok());
    }
}

}  // namespace
