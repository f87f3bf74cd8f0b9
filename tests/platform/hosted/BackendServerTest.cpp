// zunquenzo-server: HTTPS with a certificate made here, the program's operator
// commands, and nothing secret in its logs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/hosted/BackendClient.h"
#include "platform/serial/Json.h"
#include "platform/store/Files.h"
#include "server/BackendServer.h"
#include "tests/platform/hosted/BackendTestSupport.h"
#include "tests/server/ServerProgram.h"

namespace {

using namespace platform;
namespace C = BackendCode;
using backendtest::Await;

using servertest::BinaryDir;

// Starts the server on loopback over a store in the harness's data directory and talks to it
// through HttpBackendService or with hand-written HTTP requests. One test runs the built program
// as a separate process instead. For raw requests, Http returns a Reply and AnswerCode takes the
// result code from its JSON body. In the in-process tests the store is declared before the server,
// which refers to it, and is also called directly to prepare accounts or to check what a request
// changed.
TEST(BackendServer, ServesHttpsWithAGivenCertificateAndRefusesAnUntrustedOne) {
    testsupport::Harness h;
    auto cert = h.dataDir() / "cert.pem", key = h.dataDir() / "key.pem";
    ASSERT_TRUE(servertest::MakeLoopbackCertificate(h.dataDir())) << "openssl could not make a certificate";
    BackendStore store(BackendStore::ForTests(h.dataDir() / "server.db"));
    server::BackendServer::Options o;
    o.certFile = cert.string();
    o.keyFile = key.string();
    server::BackendServer srv(store, o);
    ASSERT_GT(srv.Start(), 0);
    ASSERT_EQ(srv.Url().rfind("https://127.0.0.1:", 0), 0u);

    HttpBackendService trusted({srv.Url(), cert.string(), 600});
    EXPECT_TRUE(Await<BackendNone>(h, [&](auto cb) {
                    trusted.RegisterWithEmail("ana@example.com", "secret-one", cb);
                }).Ok());
    EXPECT_TRUE(Await<BackendSession>(h, [&](auto cb) {
                    trusted.LoginWithEmail("ana@example.com", "secret-one", cb);
                }).Ok());

    HttpBackendService untrusted({srv.Url(), "", 600});
    EXPECT_EQ(Await<std::int64_t>(h, [&](auto cb) { untrusted.GetTime(cb); }).code, C::Timeout);
    HttpBackendService plain({"http://127.0.0.1:" + std::to_string(srv.Port()), "", 600});
    EXPECT_NE(Await<std::int64_t>(h, [&](auto cb) { plain.GetTime(cb); }).code, C::Ok);
    server::BackendServer::Options halfTls;
    halfTls.certFile = cert.string();
    EXPECT_THROW(server::BackendServer(store, halfTls), std::runtime_error);
}

// Goes through registration, a failed and a successful login, a data update and a log-out, then
// searches every captured log line for the values that were sent.
TEST(BackendServer, NothingSecretReachesTheLogs) {
    testsupport::Harness h;
    LogCapture log;
    BackendStore store(BackendStore::ForTests(h.dataDir() / "server.db"));
    server::BackendServer::Options o;
    // Request logging is turned on so that there are lines to search.
    o.logRequests = true;
    server::BackendServer srv(store, o);
    ASSERT_GT(srv.Start(), 0);
    HttpBackendService client({srv.Url(), "", 600});
    const std::string password = "very-private-pw";
    Await<BackendNone>(h,
                       [&](auto cb) { client.RegisterWithEmail("ana@example.com", password, cb); });
    // The wrong password contains the right one, so the single search for password below also
    // catches a failed attempt that was logged.
    Await<BackendSession>(
        h, [&](auto cb) { client.LoginWithEmail("ana@example.com", "wrong-" + password, cb); });
    auto s = Await<BackendSession>(
        h, [&](auto cb) { client.LoginWithEmail("ana@example.com", password, cb); });
    ASSERT_TRUE(s.Ok());
    Await<BackendNone>(h, [&](auto cb) {
        client.UpdateUserData({{"Player Contact Data", "dni 12345678"}}, cb);
    });
    Await<BackendNone>(h, [&](auto cb) { client.LogOut(cb); });
    // The server is stopped before the entries are read, so requests no longer add lines during
    // the search.
    srv.Stop();
    // Proves that requests were really logged. Without this the loop would also pass on an empty
    // log.
    ASSERT_TRUE(log.Contains("zunquenzo-server: login -> 0"));
    for (const auto& e : log.Entries()) {
        EXPECT_EQ(e.text.find(password), std::string::npos) << e.text;
        EXPECT_EQ(e.text.find(s.value.sessionToken), std::string::npos) << e.text;
        EXPECT_EQ(e.text.find("12345678"), std::string::npos) << e.text;
        EXPECT_EQ(e.text.find("ana@example.com"), std::string::npos) << e.text;
    }
}

TEST(BackendServer, TheProgramSeedsGrantsAndServesUntilStopped) {
    testsupport::Harness h;
    std::string exe = (BinaryDir() / "zunquenzo-server").string();
    // The test itself does not create the "srv" folder; that is left to the first command that
    // opens the database.
    std::string db = (h.dataDir() / "srv" / "backend.db").string();
    auto catalogue = h.dataDir() / "catalogue.json";
    ASSERT_TRUE(Files::WriteText(
        catalogue, R"([{"itemId":"gems50","itemClass":"gems","customData":{"key":"50"}}])"));
    // Runs in a process of its own, so only what was written to the database file carries over to
    // the next steps. Normal output is dropped, while error text stays visible if the command
    // fails.
    ASSERT_EQ(
        std::system((exe + " seed-catalogue " + catalogue.string() + " --db " + db + " >/dev/null")
                        .c_str()),
        0);
    {
        // A grant needs an existing account, so one is registered straight in the store. The block
        // closes this store before the next command opens the same file.
        BackendStore store(BackendStore::ForTests(db));
        ASSERT_TRUE(store.Register("ana@example.com", "secret-one").Ok());
    }
    ASSERT_EQ(
        std::system((exe + " grant ana@example.com gems50 --db " + db + " >/dev/null").c_str()), 0);
    // "sword" is not in the seeded catalogue, so the command has to report failure through its
    // exit status. The inventory check further down finds exactly one item, so the refused grant
    // left nothing behind.
    EXPECT_NE(
        std::system((exe + " grant ana@example.com sword --db " + db + " >/dev/null 2>&1").c_str()),
        0);

    // Serve on a free port; the first line names it.
    servertest::ServerProgram program(db);
    const std::string& url = program.url();
    ASSERT_FALSE(url.empty());
    {
        // The block ends the client's life before the program is told to stop.
        HttpBackendService client({url, "", 600});
        ASSERT_TRUE(Await<BackendSession>(h, [&](auto cb) {
                        client.LoginWithEmail("ana@example.com", "secret-one", cb);
                    }).Ok());
        auto items =
            Await<std::vector<BackendInventoryItem>>(h, [&](auto cb) { client.GetInventory(cb); });
        ASSERT_EQ(items.value.size(), 1u);
        EXPECT_EQ(items.value[0].itemClass, "gems");
    }
    EXPECT_EQ(program.Stop(), 0);
}

}  // namespace

namespace {

// A status of 0 means that no valid HTTP answer was received. head holds the status line and the
// headers, without the blank line that ends them.
struct Reply {
    int status = 0;
    std::string head, body;
};

// One HTTP/1.0 request over loopback, as a browser or a script would send it.
Reply Http(int port, const std::string& method, const std::string& target, const std::string& body = {},
           const std::string& type = "application/json") {
    Reply reply;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed socket call is tested first, so connect never gets a bad descriptor and close is
    // called only on an open one. The returned Reply keeps status 0.
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (fd >= 0) ::close(fd);
        return reply;
    }
    // With HTTP/1.0 and no keep-alive header the server is expected to close the connection after
    // its answer; the reading loop below depends on that to end.
    std::string request = method + " " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
                          "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // send may take only part of the data, so the rest is sent in further rounds. MSG_NOSIGNAL
    // turns a connection closed by the server into an error return, where SIGPIPE would end the
    // whole test program. After an error the answer is still read, since it may already have been
    // sent.
    for (std::size_t sent = 0; sent < request.size();) {
        ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    std::size_t split = all.find("\r\n\r\n");
    if (all.rfind("HTTP/1.", 0) != 0 || split == std::string::npos) return reply;
    // The status starts at offset 9: "HTTP/1.0 " is nine characters long, so "HTTP/1.0 404 Not
    // Found" gives 404.
    reply.status = std::atoi(all.c_str() + 9);
    reply.head = all.substr(0, split);
    reply.body = all.substr(split + 4);
    return reply;
}

// Gives -1 when the body is not JSON, is not an object or has no code, so a broken answer is not
// mistaken for Ok.
int AnswerCode(const Reply& r) {
    auto j = ParseJson(r.body, "answer");
    return j && j->is_object() ? JsonInt(*j, "code", -1) : -1;
}

// Builds the body for both the login and the register request.
std::string Login(const std::string& email, const std::string& password) {
    return JsonCompact(Json{{"email", email}, {"password", password}});
}

}  // namespace

// Guessers on several connections at once: 5 passwords are checked in 5
// minutes, whatever their interleaving, and then the right one is refused too.
TEST(BackendServer, ParallelGuessersOverTheNetworkGetFiveTriesInAll) {
    testsupport::Harness h;
    BackendStore store(BackendStore::ForTests(h.dataDir() / "server.db"));
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    server::BackendServer srv(store, {});
    ASSERT_GT(srv.Start(), 0);
    std::atomic<int> checked{0}, refused{0}, other{0};
    std::vector<std::thread> guessers;
    // Six threads with 15 guesses each send 90 requests. t * 100 + k keeps every password
    // different: thread 2 on its guess 3 sends "guess203".
    for (int t = 0; t < 6; ++t)
        guessers.emplace_back([&, t] {
            for (int k = 0; k < 15; ++k) {
                int code = AnswerCode(Http(srv.Port(), "POST", "/v1/login",
                                           Login("ana@example.com", "guess" + std::to_string(t * 100 + k))));
                (code == C::InvalidCredentials ? checked : code == C::TooManyAttempts ? refused : other)++;
            }
        });
    for (auto& g : guessers) g.join();
    // Exactly 5 of the 90 are compared with the stored password and the other 85 are refused. If
    // counting an attempt and checking the limit could be split between connections, more than 5
    // would get through.
    EXPECT_EQ(checked.load(), 5);
    EXPECT_EQ(refused.load(), 6 * 15 - 5);
    // Also catches answers without a code, which AnswerCode reports as -1.
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(AnswerCode(Http(srv.Port(), "POST", "/v1/login", Login("ana@example.com", "right-password"))),
              C::TooManyAttempts);
}

TEST(BackendServer, NewAccountsFromOneAddressAreLimitedPerHour) {
    testsupport::Harness h;
    auto o = BackendStore::ForTests(h.dataDir() / "server.db");
    // Lowered to 3 so that five requests are enough to pass the limit.
    o.registrationsPerOriginPerHour = 3;
    BackendStore store(o);
    server::BackendServer srv(store, {});
    ASSERT_GT(srv.Start(), 0);
    std::vector<int> codes;
    // Each request uses a new e-mail address, so none can fail as already taken. What they share
    // is the loopback address they come from: p0 to p2 are accepted, p3 and p4 are refused.
    for (int i = 0; i < 5; ++i)
        codes.push_back(AnswerCode(
            Http(srv.Port(), "POST", "/v1/register", Login("p" + std::to_string(i) + "@example.com", "secret-one"))));
    EXPECT_EQ(codes, (std::vector<int>{C::Ok, C::Ok, C::Ok, C::TooManyRequests, C::TooManyRequests}));
}

// The page a recovery mail links to sets a new password once, within the hour.
TEST(BackendServer, TheRecoveryPageSetsANewPasswordOnceWithinTheHour) {
    testsupport::Harness h;
    std::int64_t now = 1798415940000;
    auto o = BackendStore::ForTests(h.dataDir() / "server.db");
    o.outbox = h.dataDir() / "outbox";
    // The store reads the time through a reference to now, so assigning to now below moves its
    // clock without waiting.
    o.clockMs = [&now] { return now; };
    BackendStore store(o);
    ASSERT_TRUE(store.Register("ana@example.com", "old-password").Ok());
    server::BackendServer srv(store, {});
    ASSERT_GT(srv.Start(), 0);
    // Set after Start, because the address contains the port in use.
    store.SetRecoveryLinkBase(srv.Url());
    // Sends a mail, takes it from the outbox and deletes it, so that the next call finds only its
    // own. The code is the 32 characters after the link. EXPECT is used because ASSERT cannot
    // stand in a lambda that returns a value, and the last line covers the case where the link is
    // missing.
    auto mailCode = [&] {
        EXPECT_TRUE(store.SendRecoveryMail("ana@example.com").Ok());
        std::string newest;
        for (const auto& e : std::filesystem::directory_iterator(o.outbox)) {
            newest = *Files::ReadText(e.path());
            std::filesystem::remove(e.path());
        }
        std::string link = srv.Url() + "/reset?code=";
        auto at = newest.find(link);
        EXPECT_NE(at, std::string::npos) << newest;
        return at == std::string::npos ? std::string() : newest.substr(at + link.size(), 32);
    };
    std::string code = mailCode();

    // Opening the form must not use up the code, as the same one is submitted below.
    Reply form = Http(srv.Port(), "GET", "/reset?code=" + code);
    EXPECT_EQ(form.status, 200);
    EXPECT_NE(form.body.find("value=\"" + code + "\""), std::string::npos);
    // The code is part of the page's address; this header keeps the browser from passing that
    // address on as referrer.
    EXPECT_NE(form.head.find("Referrer-Policy: no-referrer"), std::string::npos);
    // The code decodes to a script element. It must be answered as unknown and must not be
    // repeated in the page as markup.
    Reply hostile = Http(srv.Port(), "GET", "/reset?code=%3Cscript%3Ealert(1)%3C%2Fscript%3E");
    EXPECT_EQ(hostile.status, 404);
    EXPECT_EQ(hostile.body.find("<script"), std::string::npos);

    // The values are put into the form body as they are, so callers encode them: "new-pass%21"
    // arrives as "new-pass!", which is what the login below uses.
    auto submit = [&](const std::string& c, const std::string& password, const std::string& again) {
        return Http(srv.Port(), "POST", "/reset", "code=" + c + "&password=" + password + "&again=" + again,
                    "application/x-www-form-urlencoded");
    };
    // Two different passwords, and then one that is too short, are refused with 400. Neither
    // refusal uses up the code, because the valid submit after them still succeeds.
    EXPECT_EQ(submit(code, "new-pass%21", "other-pass").status, 400);
    EXPECT_EQ(submit(code, "new", "new").status, 400);
    EXPECT_EQ(store.LoginWithEmail("ana@example.com", "old-password").code, C::Ok);  // nothing changed yet
    EXPECT_EQ(submit(code, "new-pass%21", "new-pass%21").status, 200);
    EXPECT_EQ(store.LoginWithEmail("ana@example.com", "new-pass!").code, C::Ok);
    EXPECT_EQ(submit(code, "third-pass", "third-pass").status, 404);  // once
    EXPECT_EQ(Http(srv.Port(), "GET", "/reset?code=" + code).status, 404);
    EXPECT_EQ(store.LoginWithEmail("ana@example.com", "third-pass").code, C::InvalidCredentials);

    std::string late = mailCode();
    // 61 minutes are 3,660,000 milliseconds, just past the hour. The code is new and unused, so
    // only its age can explain the 404.
    now += 61 * 60 * 1000;
    EXPECT_EQ(Http(srv.Port(), "GET", "/reset?code=" + late).status, 404);
    EXPECT_EQ(submit(late, "late-pass", "late-pass").status, 404);
    // Checks the store as well as the status: the late submit must not have changed the password.
    EXPECT_EQ(store.LoginWithEmail("ana@example.com", "late-pass").code, C::InvalidCredentials);
}
