// zunquenzo-server: HTTPS with a certificate made here, the program's operator
// commands, and nothing secret in its logs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/engine/Log.h"
#include "platform/hosted/BackendClient.h"
#include "platform/store/Files.h"
#include "server/BackendServer.h"
#include "tests/platform/hosted/BackendTestSupport.h"
#include "tests/server/ServerProgram.h"

namespace {

using namespace platform;
namespace C = BackendCode;
using backendtest::Await;

using servertest::BinaryDir;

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

TEST(BackendServer, NothingSecretReachesTheLogs) {
    testsupport::Harness h;
    LogCapture log;
    BackendStore store(BackendStore::ForTests(h.dataDir() / "server.db"));
    server::BackendServer::Options o;
    o.logRequests = true;
    server::BackendServer srv(store, o);
    ASSERT_GT(srv.Start(), 0);
    HttpBackendService client({srv.Url(), "", 600});
    const std::string password = "very-private-pw";
    Await<BackendNone>(h,
                       [&](auto cb) { client.RegisterWithEmail("ana@example.com", password, cb); });
    Await<BackendSession>(
        h, [&](auto cb) { client.LoginWithEmail("ana@example.com", "wrong-" + password, cb); });
    auto s = Await<BackendSession>(
        h, [&](auto cb) { client.LoginWithEmail("ana@example.com", password, cb); });
    ASSERT_TRUE(s.Ok());
    Await<BackendNone>(h, [&](auto cb) {
        client.UpdateUserData({{"Player Contact Data", "dni 12345678"}}, cb);
    });
    Await<BackendNone>(h, [&](auto cb) { client.LogOut(cb); });
    srv.Stop();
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
    std::string db = (h.dataDir() / "srv" / "backend.db").string();
    auto catalogue = h.dataDir() / "catalogue.json";
    ASSERT_TRUE(Files::WriteText(
        catalogue, R"([{"itemId":"gems50","itemClass":"gems","customData":{"key":"50"}}])"));
    ASSERT_EQ(
        std::system((exe + " seed-catalogue " + catalogue.string() + " --db " + db + " >/dev/null")
                        .c_str()),
        0);
    {
        BackendStore store(BackendStore::ForTests(db));
        ASSERT_TRUE(store.Register("ana@example.com", "secret-one").Ok());
    }
    ASSERT_EQ(
        std::system((exe + " grant ana@example.com gems50 --db " + db + " >/dev/null").c_str()), 0);
    EXPECT_NE(
        std::system((exe + " grant ana@example.com sword --db " + db + " >/dev/null 2>&1").c_str()),
        0);

    // Serve on a free port; the first line names it.
    servertest::ServerProgram program(db);
    const std::string& url = program.url();
    ASSERT_FALSE(url.empty());
    {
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
