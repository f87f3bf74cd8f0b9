// Several zunquenzo-server processes on one PostgreSQL database (the tests'
// own throwaway cluster), games pointed at each in turn: one service.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/hosted/BackendClient.h"
#include "platform/store/Files.h"
#include "support/PgCluster.h"
#include "tests/platform/hosted/BackendTestSupport.h"
#include "tests/server/ServerProgram.h"

namespace {

using namespace platform;
namespace C = BackendCode;
using backendtest::Await;

std::string Exe() { return (servertest::BinaryDir() / "zunquenzo-server").string(); }

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

struct Game {
    testsupport::Harness& h;
    std::unique_ptr<HttpBackendService> client;
    // The harness runs game time far faster than real time, and the answer's
    // time-out counts game time: a long one, so a slow (sanitized) password
    // check is not taken for a lost answer.
    Game(testsupport::Harness& harness, const servertest::ServerProgram& server)
        : h(harness), client(std::make_unique<HttpBackendService>(
                          HttpBackendService::Options{server.url(), "", 600})) {}
    int Register(const std::string& email) {
        auto r = Await<BackendNone>(h, [&](auto cb) { client->RegisterWithEmail(email, "right-password", cb); });
        if (r.code != BackendCode::Ok && r.code != BackendCode::EmailTaken) ADD_FAILURE() << r.report;
        return r.code;
    }
    BackendResult<BackendSession> Login(const std::string& email, const std::string& password = "right-password") {
        return Await<BackendSession>(h, [&](auto cb) { client->LoginWithEmail(email, password, cb); });
    }
    BackendResult<BackendSession> Resume(const std::string& token) {
        return Await<BackendSession>(h, [&](auto cb) { client->LoginWithToken(token, cb); });
    }
    int Name(const std::string& name) {
        return Await<std::string>(h, [&](auto cb) { client->UpdateDisplayName(name, cb); }).code;
    }
    int Score(const std::string& stat, int value) {
        return Await<BackendNone>(h, [&](auto cb) { client->UpdateStatistics({{stat, value}}, cb); }).code;
    }
    BackendResult<BackendLeaderboard> Board(const std::string& stat) {
        return Await<BackendLeaderboard>(h, [&](auto cb) { client->GetLeaderboard(stat, 0, 20, cb); });
    }
    // A cloud save in the three steps a game takes; true once acknowledged.
    bool Save(const std::string& bytes) {
        auto slots = Await<std::vector<BackendUploadSlot>>(h, [&](auto cb) { client->BeginUpload({"SaveCloud.dat"}, cb); });
        if (!slots.Ok()) {
            // A pending upload left by a killed server is given up first.
            Await<BackendNone>(h, [&](auto cb) { client->AbortUpload({"SaveCloud.dat"}, cb); });
            return false;
        }
        if (!Await<BackendNone>(h, [&](auto cb) { client->PutFile(slots.value[0].uploadHandle, bytes, cb); }).Ok())
            return false;
        return Await<BackendNone>(h, [&](auto cb) { client->FinalizeUpload({"SaveCloud.dat"}, cb); }).Ok();
    }
    BackendResult<std::string> Load() {
        return Await<std::string>(h, [&](auto cb) { client->DownloadFile("SaveCloud.dat", cb); });
    }
};

TEST(PgServers, TwoProcessesOnOneDatabaseShareAccountsBoardsTheThrottleAndLogOuts) {
    ZQ_PG_DATABASE(db);
    testsupport::Harness h;
    // The operator's commands work on the database too.
    auto catalogue = h.dataDir() / "catalogue.json";
    ASSERT_TRUE(Files::WriteText(catalogue, R"([{"itemId":"gems50","itemClass":"gems"}])"));
    ASSERT_EQ(std::system((Exe() + " seed-catalogue " + Quoted(catalogue.string()) + " --db " +
                           Quoted(db) + " >/dev/null").c_str()), 0);
    servertest::ServerProgram one(db), two(db, {"--no-rooms"});
    ASSERT_FALSE(one.url().empty());
    ASSERT_FALSE(two.url().empty());
    Game a(h, one), b(h, two);

    ASSERT_EQ(a.Register("ana@example.com"), C::Ok);
    EXPECT_EQ(b.Register("ana@example.com"), C::EmailTaken);
    ASSERT_EQ(std::system((Exe() + " grant ana@example.com gems50 3 --db " + Quoted(db) + " >/dev/null").c_str()), 0);
    auto ana = b.Login("ana@example.com");
    ASSERT_TRUE(ana.Ok()) << ana.report;
    auto items = Await<std::vector<BackendInventoryItem>>(h, [&](auto cb) { b.client->GetInventory(cb); });
    ASSERT_EQ(items.value.size(), 1u);
    EXPECT_EQ(items.value[0].remainingUses, 3);
    ASSERT_EQ(b.Name("Ana"), C::Ok);

    // Scores posted through both land on one board, in order.
    ASSERT_EQ(a.Register("bo@example.com"), C::Ok);
    ASSERT_TRUE(a.Login("bo@example.com").Ok());
    ASSERT_EQ(a.Name("Beto"), C::Ok);
    ASSERT_EQ(b.Score("level_classic_1", 700), C::Ok);
    ASSERT_EQ(a.Score("level_classic_1", 900), C::Ok);
    for (Game* g : {&a, &b}) {
        auto board = g->Board("level_classic_1");
        ASSERT_EQ(board.value.entries.size(), 2u);
        EXPECT_EQ(board.value.entries[0].displayName, "Beto");
        EXPECT_EQ(board.value.entries[1].displayName, "Ana");
        EXPECT_EQ(board.value.entries[1].value, 700);
    }

    // Guesses spread over both count together.
    ASSERT_EQ(a.Register("cy@example.com"), C::Ok);
    std::vector<int> codes;
    for (int i = 0; i < 5; ++i) codes.push_back((i % 2 ? a : b).Login("cy@example.com", "wrong-guess").code);
    codes.push_back(a.Login("cy@example.com").code);
    EXPECT_EQ(codes, (std::vector<int>{C::InvalidCredentials, C::InvalidCredentials, C::InvalidCredentials,
                                       C::InvalidCredentials, C::InvalidCredentials, C::TooManyAttempts}));

    // A log-out through one revokes the session in the other.
    Game again(h, one);
    ASSERT_TRUE(again.Resume(ana.value.sessionToken).Ok());
    ASSERT_TRUE(Await<BackendNone>(h, [&](auto cb) { b.client->LogOut(cb); }).Ok());
    EXPECT_EQ(Await<BackendAccountInfo>(h, [&](auto cb) { again.client->GetAccountInfo(cb); }).code,
              C::SessionRejected);
    EXPECT_EQ(one.Stop(), 0);
    EXPECT_EQ(two.Stop(), 0);
}

TEST(PgServers, AKilledServerLosesNoAcknowledgedWriteAndTheOtherKeepsServing) {
    ZQ_PG_DATABASE(db);
    testsupport::Harness h;
    servertest::ServerProgram one(db), two(db, {"--no-rooms"});
    ASSERT_FALSE(one.url().empty());
    ASSERT_FALSE(two.url().empty());
    Game a(h, one), b(h, two);
    ASSERT_EQ(a.Register("ana@example.com"), C::Ok);
    auto session = a.Login("ana@example.com");
    ASSERT_TRUE(session.Ok());
    ASSERT_EQ(a.Name("Ana"), C::Ok);
    ASSERT_TRUE(b.Resume(session.value.sessionToken).Ok());

    // Writes alternate between the two; the first is killed part-way through.
    int ackedScore = 0, ackedSave = 0, tried = 0, refused = 0;
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(one.pid(), SIGKILL);
        killed = true;
    });
    for (int i = 1; i <= 400 && !(killed && i > tried + 40); ++i) {
        Game& g = i % 2 ? a : b;
        if (!killed) tried = i;
        if (g.Score("level_classic_1", i) == C::Ok)
            ackedScore = i;
        else
            ++refused;
        if (g.Save("save " + std::to_string(i))) ackedSave = i;
    }
    killer.join();
    ASSERT_TRUE(killed);
    ASSERT_GT(ackedScore, 0);
    ASSERT_GT(ackedSave, 0);
    EXPECT_GT(refused, 0) << "the kill came after the burst";
    EXPECT_GT(ackedScore, 20) << "the kill came before the burst";
    // What the survivor reads is the last acknowledged write, or one after it
    // that the killed server made without answering.
    auto board = b.Board("level_classic_1");
    ASSERT_TRUE(board.Ok());
    ASSERT_EQ(board.value.entries.size(), 1u);
    EXPECT_GE(board.value.entries[0].value, ackedScore);
    auto save = b.Load();
    ASSERT_TRUE(save.Ok()) << save.report;
    EXPECT_GE(std::atoi(save.value.c_str() + 5), ackedSave);
    // The survivor keeps serving.
    EXPECT_EQ(b.Score("level_classic_1", 100000), C::Ok);
    EXPECT_TRUE(b.Save("after the kill"));
    EXPECT_EQ(b.Load().value, "after the kill");
    EXPECT_EQ(two.Stop(), 0);
}

TEST(PgServers, AConnectionStringWithAPasswordIsRefusedWithoutShowingIt) {
    testsupport::Harness h;
    auto out = h.dataDir() / "out.txt";
    for (const std::string db : {"postgresql://zq:hunter2secret@localhost/zq",
                                 "host=localhost dbname=zq password=hunter2secret"}) {
        int rc = std::system((Exe() + " --db " + Quoted(db) + " --port 0 >" + Quoted(out.string()) + " 2>&1").c_str());
        EXPECT_NE(rc, 0) << db;
        std::string said = Files::ReadText(out).value_or("");
        EXPECT_NE(said.find("must not carry a password"), std::string::npos) << said;
        EXPECT_EQ(said.find("hunter2secret"), std::string::npos) << said;
    }
}

}  // namespace
