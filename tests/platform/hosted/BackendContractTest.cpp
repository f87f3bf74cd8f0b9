// One contract, three back ends: the scripted double (scripted with the
// contract's own answers, so the game's tests against it rely on what the real
// services do), the embedded service, and zunquenzo-server on a loopback port.
#include <gtest/gtest.h>

#include <memory>

#include "platform/hosted/BackendClient.h"
#include "platform/hosted/BackendDouble.h"
#include "platform/hosted/BackendProtocol.h"
#include "platform/hosted/BackendStore.h"
#include "server/BackendServer.h"
#include "tests/platform/hosted/BackendTestSupport.h"

namespace {

using namespace platform;
using backendtest::Await;
namespace C = BackendCode;

// Runs the same three scenarios against three implementations of IBackendService, chosen by the
// test parameter. SetUp builds the chosen one into service_, and almost all traffic then goes
// through Step, which queues an answer when the double is under test, sends the request, waits for
// it and compares the result code. Each scenario is one long session: later steps use accounts,
// tokens and handles left by earlier ones, so steps cannot be reordered freely. store_ reaches
// behind the service to seed the catalogue and grant items, and stays null for the double.
enum class Kind { Double, Embedded, Server };

// Gives gtest the suffix of each run's name. Suffixes must be unique within the suite, so a new
// Kind needs its own case here: falling into the default would produce "Server" twice.
std::string KindName(const testing::TestParamInfo<Kind>& info) {
    switch (info.param) {
        case Kind::Double:
            return "Double";
        case Kind::Embedded:
            return "Embedded";
        default:
            return "Server";
    }
}

// gems50 stands first here, yet the catalogue step expects it second, after cup. cup has no
// customData, which covers an item without that field.
const char* kCatalogue = R"([{"itemId":"gems50","itemClass":"gems","customData":{"key":"50"}},
                             {"itemId":"cup","itemClass":"trophy"}])";

// gtest builds a new fixture for each test and each Kind, so members start afresh every time. They
// are destroyed in reverse order of declaration, which the order below relies on.
class BackendContract : public testing::TestWithParam<Kind> {
protected:
    // A failed ASSERT in here makes gtest skip the test body but still run TearDown, so TearDown
    // has to cope with a fixture that is only partly built.
    void SetUp() override {
        switch (GetParam()) {
            case Kind::Double:
                // The raw pointer is kept because service_ takes ownership and shows only the
                // interface, while Step needs the scripting calls of the concrete type.
                double_ = new ScriptedBackendService(600);
                service_.reset(double_);
                break;
            case Kind::Embedded: {
                // Held by its concrete type until Store() has been called, since service_ only
                // knows the interface. Moving the unique_ptr does not move the object, so the
                // address in store_ stays good until service_ is reset.
                auto local = std::make_unique<LocalBackendService>(
                    BackendStore::ForTests(h_.dataDir() / "backend.db"), 600);
                store_ = &local->Store();
                service_ = std::move(local);
                break;
            }
            case Kind::Server: {
                auto options = BackendStore::ForTests(h_.dataDir() / "server.db");
                // Of the three kinds only this one gets an outbox, and it is also the only one for
                // which the recovery steps expect Ok.
                options.outbox = h_.dataDir() / "outbox";
                serverStore_ = std::make_unique<BackendStore>(options);
                store_ = serverStore_.get();
                server_ = std::make_unique<server::BackendServer>(*serverStore_,
                                                                  server::BackendServer::Options{});
                // The server has to be started before Url() is handed to the client below, as the
                // port is part of that address.
                ASSERT_GT(server_->Start(), 0);
                service_ = std::make_unique<HttpBackendService>(
                    HttpBackendService::Options{server_->Url(), "", 600});
                break;
            }
        }
        // Both real back ends start with the same catalogue. The double has no store and answers
        // the catalogue request from its script.
        if (store_) {
            ASSERT_TRUE(store_->SeedCatalogue(kCatalogue).Ok());
        }
    }
    // The client goes before the server it talks to. For the embedded kind this also destroys the
    // service that store_ was taken from, so store_ must not be used after this point.
    // serverStore_ outlives Stop, because it is released only with the fixture's members.
    void TearDown() override {
        service_.reset();
        if (server_) server_->Stop();
    }

    // One step of the contract: the double is scripted with the expected answer
    // (its `value` when it succeeds); the real ones must give it.
    template <class T>
    BackendResult<T> Step(const char* op, int expected, Json value,
                          const std::function<void(BackendCallback<T>)>& send) {
        // The answer has to be queued before the request is sent. A null op queues nothing, for
        // requests that must be answered without a scripted reply. The value is used only when
        // success is expected, so failing steps pass nullptr.
        if (double_ && op) {
            if (expected == C::Ok)
                double_->Succeed(op, std::move(value));
            else
                double_->Fail(op, expected);
        }
        // A wrong code is reported but does not end the test, and the result is returned as it
        // came. Callers that go on to index into the value therefore check its size with ASSERT
        // first, or use at().
        auto r = Await<T>(h_, send);
        EXPECT_EQ(r.code, expected) << (op ? op : "(no request)") << ": " << r.report;
        return r;
    }
    // For checks that mean something only when a service has produced the answer by itself.
    bool Real() const { return !double_; }

    testsupport::Harness h_;
    std::unique_ptr<IBackendService> service_;
    // Not owned: it points into service_. Being null is also how Step and Real() recognise a real
    // back end.
    ScriptedBackendService* double_ = nullptr;
    // Not owned: it points at the embedded service's store or at serverStore_. Tests check it for
    // null before granting items.
    BackendStore* store_ = nullptr;
    // Declared before server_, which holds a reference to it, so that it is destroyed after the
    // server.
    std::unique_ptr<BackendStore> serverStore_;
    std::unique_ptr<server::BackendServer> server_;
};

TEST_P(BackendContract, AccountsSessionsAndNames) {
    auto& s = *service_;
    auto t = Step<std::int64_t>("time", C::Ok, 1767225600000, [&](auto cb) { s.GetTime(cb); });
    // Pins the unit to milliseconds: a present-day Unix time in seconds has ten digits and would
    // fall far below this bound.
    EXPECT_GT(t.value, 1600000000000);

    Step<BackendNone>("register", C::Ok, nullptr,
                      [&](auto cb) { s.RegisterWithEmail("ana@example.com", "secret-one", cb); });
    // The same address in other letter case counts as taken. The password differs, so the refusal
    // can only be about the address.
    Step<BackendNone>("register", C::EmailTaken, nullptr,
                      [&](auto cb) { s.RegisterWithEmail("ANA@example.com", "other-pass", cb); });
    Step<BackendNone>("register", C::InvalidEmail, nullptr,
                      [&](auto cb) { s.RegisterWithEmail("nope", "secret-one", cb); });
    // Five characters are refused while the ten of "secret-one" pass; the exact limit is not
    // pinned by this test.
    Step<BackendNone>("register", C::InvalidPassword, nullptr,
                      [&](auto cb) { s.RegisterWithEmail("bo@example.com", "12345", cb); });

    // An unknown e-mail and a wrong password get one and the same answer.
    auto wrong = Step<BackendSession>("login", C::InvalidCredentials, nullptr, [&](auto cb) {
        s.LoginWithEmail("ana@example.com", "not-it", cb);
    });
    auto unknown = Step<BackendSession>("login", C::InvalidCredentials, nullptr, [&](auto cb) {
        s.LoginWithEmail("who@example.com", "secret-one", cb);
    });
    // Equal codes are not enough, since a report worded differently would still tell the caller
    // which address is registered. The double's answers are scripted, so comparing its reports
    // would prove nothing about a service.
    if (Real()) {
        EXPECT_EQ(wrong.report, unknown.report);
    }
    // The two refused logins must not have left a session behind in the client.
    EXPECT_FALSE(s.HasSession());
    // No op is named, so the double has nothing queued and must come up with NotLoggedIn by
    // itself.
    Step<BackendAccountInfo>(nullptr, C::NotLoggedIn, nullptr,
                             [&](auto cb) { s.GetAccountInfo(cb); });

    // The token of 64 letters and "acc1" exist only in the double's script. Real services issue
    // their own, so the checks below compare with login.value and not with these literals.
    auto login = Step<BackendSession>(
        "login", C::Ok, ScriptedBackendService::SessionValue(std::string(64, 'a'), "acc1"),
        [&](auto cb) { s.LoginWithEmail("ana@example.com", "secret-one", cb); });
    ASSERT_TRUE(s.HasSession());
    EXPECT_EQ(s.SessionToken(), login.value.sessionToken);
    auto info =
        Step<BackendAccountInfo>("account", C::Ok, Json{{"accountId", "acc1"}, {"displayName", ""}},
                                 [&](auto cb) { s.GetAccountInfo(cb); });
    EXPECT_EQ(info.value.accountId, login.value.accountId);
    EXPECT_EQ(info.value.displayName, "");

    // One name for each way to fail: two letters, markup, an ampersand, 29 characters, and a
    // leading space. "Ana Luz" is accepted just after, so an inner space is allowed and the last
    // name fails for its position alone.
    for (const char* bad :
         {"ab", "<b>Ana</b>", "Ana & Bo", "a-name-that-is-far-too-long-x", " Ana"})
        Step<std::string>("display_name", C::InvalidName, nullptr,
                          [&](auto cb) { s.UpdateDisplayName(bad, cb); });
    auto named = Step<std::string>("display_name", C::Ok, "Ana Luz",
                                   [&](auto cb) { s.UpdateDisplayName("Ana Luz", cb); });
    EXPECT_EQ(named.value, "Ana Luz");

    // A second account: names are unique whatever their case.
    std::string tokenA = s.SessionToken();
    Step<BackendNone>("register", C::Ok, nullptr,
                      [&](auto cb) { s.RegisterWithEmail("bo@example.com", "secret-two", cb); });
    // Logging in again without logging out replaces the token in the client, but must not end the
    // first session on the service: tokenA is used again further down.
    Step<BackendSession>("login", C::Ok,
                         ScriptedBackendService::SessionValue(std::string(64, 'b'), "acc2"),
                         [&](auto cb) { s.LoginWithEmail("bo@example.com", "secret-two", cb); });
    EXPECT_NE(s.SessionToken(), tokenA);
    Step<std::string>("display_name", C::NameTaken, nullptr,
                      [&](auto cb) { s.UpdateDisplayName("ANA LUZ", cb); });

    // Log-out revokes the session on the service: the token is no good afterwards.
    std::string tokenB = s.SessionToken();
    Step<BackendNone>("logout", C::Ok, nullptr, [&](auto cb) { s.LogOut(cb); });
    EXPECT_FALSE(s.HasSession());
    // tokenB was copied before LogOut because the client forgets its token there. Trying it again
    // shows that the service has dropped the session too, not just the client.
    Step<BackendSession>("login_token", C::SessionRejected, nullptr,
                         [&](auto cb) { s.LoginWithToken(tokenB, cb); });
    // A rejected token must not be kept as the current session.
    EXPECT_FALSE(s.HasSession());
    // Logging out of the second session leaves the first one alone, so its older token still
    // works.
    Step<BackendSession>("login_token", C::Ok, ScriptedBackendService::SessionValue(tokenA, "acc1"),
                         [&](auto cb) { s.LoginWithToken(tokenA, cb); });
    EXPECT_EQ(s.SessionToken(), tokenA);

    // Recovery: the same answer whether or not the account exists.
    int mail = GetParam() == Kind::Server ? C::Ok : C::MailNotAvailable;
    // Only the server kind was set up with an outbox; the other two must answer MailNotAvailable,
    // and do so for both addresses.
    Step<BackendNone>("recovery", mail, nullptr,
                      [&](auto cb) { s.SendRecoveryMail("ana@example.com", cb); });
    Step<BackendNone>("recovery", mail, nullptr,
                      [&](auto cb) { s.SendRecoveryMail("nobody@example.com", cb); });
}

// An upload is begun, filled through its handle and then finalized. The scenario checks that no
// step can be skipped, that finished content survives a later upload that is given up, and that
// each account is kept to its own files and handles.
TEST_P(BackendContract, FilesInThreeStepsAndOnlyTheSessionsOwn) {
    auto& s = *service_;
    Step<BackendNone>("register", C::Ok, nullptr,
                      [&](auto cb) { s.RegisterWithEmail("ana@example.com", "secret-one", cb); });
    Step<BackendNone>("register", C::Ok, nullptr,
                      [&](auto cb) { s.RegisterWithEmail("bo@example.com", "secret-two", cb); });
    Step<BackendSession>("login", C::Ok,
                         ScriptedBackendService::SessionValue(std::string(64, 'a'), "acc1"),
                         [&](auto cb) { s.LoginWithEmail("ana@example.com", "secret-one", cb); });
    std::string tokenA = s.SessionToken();

    auto none = Step<std::vector<BackendFileEntry>>("files", C::Ok, Json::array(),
                                                    [&](auto cb) { s.ListFiles(cb); });
    EXPECT_TRUE(none.value.empty());
    auto slots = Step<std::vector<BackendUploadSlot>>(
        "begin_upload", C::Ok, Json::array({{{"name", "SaveCloud.dat"}, {"uploadHandle", "u1"}}}),
        [&](auto cb) { s.BeginUpload({"SaveCloud.dat"}, cb); });
    ASSERT_EQ(slots.value.size(), 1u);
    // Real handles are chosen by the service, so the one returned is used from here on; "u1" is
    // known to the double alone.
    std::string handle = slots.value[0].uploadHandle;
    // One name can have only one upload open. This second begin is refused and must leave the
    // first handle usable, as the put below shows.
    Step<std::vector<BackendUploadSlot>>("begin_upload", C::UploadPending, nullptr,
                                         [&](auto cb) { s.BeginUpload({"SaveCloud.dat"}, cb); });
    // Nothing has been put yet, so there is nothing to finalize. The refusal does not use up the
    // slot: the same handle accepts the bytes in the next step.
    Step<BackendNone>("finalize", C::NoPendingUpload, nullptr,
                      [&](auto cb) { s.FinalizeUpload({"SaveCloud.dat"}, cb); });
    // Holds a two-byte UTF-8 letter to show that content passes through unchanged. The space after
    // \xb1 matters: without it the letters "da" would be read as more digits of the hex escape.
    std::string body = "{\"save\":\"\xc3\xb1 data\"}";
    // The zero byte is added separately because building a std::string from a literal stops at the
    // first one. It would expose any place on the way that treats the content as a C string.
    body.push_back('\0');
    Step<BackendNone>("put", C::Ok, nullptr, [&](auto cb) { s.PutFile(handle, body, cb); });
    Step<BackendNone>("finalize", C::Ok, nullptr,
                      [&](auto cb) { s.FinalizeUpload({"SaveCloud.dat"}, cb); });

    auto listed = Step<std::vector<BackendFileEntry>>(
        "files", C::Ok,
        Json::array(
            {{{"name", "SaveCloud.dat"}, {"downloadHandle", "SaveCloud.dat"}, {"size", 20}}}),
        [&](auto cb) { s.ListFiles(cb); });
    ASSERT_EQ(listed.value.size(), 1u);
    EXPECT_EQ(listed.value[0].name, "SaveCloud.dat");
    // The double uses the file name as handle, but a service may choose another form, so the test
    // passes back whatever the listing gave.
    std::string download = listed.value[0].downloadHandle;
    // The double's script carries content as Base64 while the callback delivers the raw bytes,
    // hence the comparison with body itself.
    auto got = Step<std::string>("download", C::Ok, BackendBase64(body),
                                 [&](auto cb) { s.DownloadFile(download, cb); });
    EXPECT_EQ(got.value, body);
    // Handles that look like paths get the same answer as a file that does not exist.
    // "../backend.db" uses the name of the embedded kind's own database file.
    for (const char* bad : {"../backend.db", "/etc/passwd", "nothing.dat"})
        Step<std::string>("download", C::NotFound, nullptr,
                          [&](auto cb) { s.DownloadFile(bad, cb); });

    // A pending upload is aborted and begun again (the 1350 road).
    auto again = Step<std::vector<BackendUploadSlot>>(
        "begin_upload", C::Ok, Json::array({{{"name", "SaveCloud.dat"}, {"uploadHandle", "u2"}}}),
        [&](auto cb) { s.BeginUpload({"SaveCloud.dat"}, cb); });
    // Kept so that the other account can try it below. at() throws if the list is empty, which
    // gtest reports as a failure, where an index would be undefined behaviour.
    std::string pendingA = again.value.at(0).uploadHandle;

    // The second account sees none of it and can touch none of it.
    Step<BackendSession>("login", C::Ok,
                         ScriptedBackendService::SessionValue(std::string(64, 'b'), "acc2"),
                         [&](auto cb) { s.LoginWithEmail("bo@example.com", "secret-two", cb); });
    auto theirs = Step<std::vector<BackendFileEntry>>("files", C::Ok, Json::array(),
                                                      [&](auto cb) { s.ListFiles(cb); });
    EXPECT_TRUE(theirs.value.empty());
    Step<std::string>("download", C::NotFound, nullptr,
                      [&](auto cb) { s.DownloadFile(download, cb); });
    // The handle is real and still open, but belongs to the other account, and the answer is
    // NotFound as for a handle that never existed.
    Step<BackendNone>("put", C::NotFound, nullptr,
                      [&](auto cb) { s.PutFile(pendingA, "overwritten", cb); });
    // Open uploads are kept per account: the first account has one under this very name, yet this
    // session has none to finalize.
    Step<BackendNone>("finalize", C::NoPendingUpload, nullptr,
                      [&](auto cb) { s.FinalizeUpload({"SaveCloud.dat"}, cb); });

    Step<BackendSession>("login_token", C::Ok, ScriptedBackendService::SessionValue(tokenA, "acc1"),
                         [&](auto cb) { s.LoginWithToken(tokenA, cb); });
    // Aborting frees the name. Without it the begin that follows would be answered with
    // UploadPending, as earlier in this test.
    Step<BackendNone>("abort", C::Ok, nullptr,
                      [&](auto cb) { s.AbortUpload({"SaveCloud.dat"}, cb); });
    Step<std::vector<BackendUploadSlot>>(
        "begin_upload", C::Ok, Json::array({{{"name", "SaveCloud.dat"}, {"uploadHandle", "u3"}}}),
        [&](auto cb) { s.BeginUpload({"SaveCloud.dat"}, cb); });
    // The finished file still has its first content, although one upload was aborted, another is
    // open and the second account tried to write. Only a finalize may replace it.
    auto still = Step<std::string>("download", C::Ok, BackendBase64(body),
                                   [&](auto cb) { s.DownloadFile(download, cb); });
    EXPECT_EQ(still.value, body);
    // The file name is checked when the upload begins. The upload still open has a different name,
    // so it cannot be the cause of this refusal.
    Step<std::vector<BackendUploadSlot>>("begin_upload", C::InvalidRequest, nullptr,
                                         [&](auto cb) { s.BeginUpload({"../x"}, cb); });
}

// The account is given a name, then scores, then prizes and stored data. A second account at the
// end shows which of these are private and which are shared.
TEST_P(BackendContract, StatisticsLeaderboardsPrizesAndData) {
    auto& s = *service_;
    Step<BackendNone>("register", C::Ok, nullptr,
                      [&](auto cb) { s.RegisterWithEmail("ana@example.com", "secret-one", cb); });
    Step<BackendSession>("login", C::Ok,
                         ScriptedBackendService::SessionValue(std::string(64, 'a'), "acc1"),
                         [&](auto cb) { s.LoginWithEmail("ana@example.com", "secret-one", cb); });
    // A board shows names: no score before the account has one.
    Step<BackendNone>("update_stats", C::NameNeeded, nullptr,
                      [&](auto cb) { s.UpdateStatistics({{"level_classic_1", 500}}, cb); });
    Step<std::string>("display_name", C::Ok, "Ana Luz",
                      [&](auto cb) { s.UpdateDisplayName("Ana Luz", cb); });

    // One valid name from each of the three families used here: level, challenge and online.
    Step<BackendNone>("update_stats", C::Ok, nullptr, [&](auto cb) {
        s.UpdateStatistics(
            {{"level_classic_1", 500}, {"challenge_reto-3", 70}, {"online_normal", 9}}, cb);
    });
    // Names must match in full and have one spelling: "level_classic_01" is refused although
    // "level_classic_1" is valid, or one level could have two boards. The last entry begins with a
    // valid name, so a check of the beginning alone would let it through.
    for (const char* bad : {"level_classic_01", "level_classic_", "coins", "challenge_a'b",
                            "level_classic_1; DROP TABLE stats"})
        Step<BackendNone>("update_stats", C::InvalidStatistic, nullptr, [&](auto cb) {
            s.UpdateStatistics({{bad, 1}}, cb);
        });

    auto board = Step<BackendLeaderboard>(
        "leaderboard", C::Ok,
        ScriptedBackendService::BoardValue("level_classic_1", {{"Ana Luz", 0, 500}}),
        [&](auto cb) { s.GetLeaderboard("level_classic_1", 0, 20, cb); });
    EXPECT_EQ(board.value.statisticName, "level_classic_1");
    ASSERT_EQ(board.value.entries.size(), 1u);
    EXPECT_EQ(board.value.entries[0].displayName, "Ana Luz");
    // Positions count from 0, so the best score is at 0 and not at 1.
    EXPECT_EQ(board.value.entries[0].position, 0);
    EXPECT_EQ(board.value.entries[0].value, 500);
    auto mine = Step<BackendLeaderboard>(
        "leaderboard_around", C::Ok,
        ScriptedBackendService::BoardValue("online_normal", {{"Ana Luz", 0, 9}}),
        [&](auto cb) { s.GetLeaderboardAroundPlayer("online_normal", 1, cb); });
    ASSERT_EQ(mine.value.entries.size(), 1u);
    EXPECT_EQ(mine.value.entries[0].value, 9);
    // A valid board without scores is an empty list with Ok, not an error.
    auto empty = Step<BackendLeaderboard>(
        "leaderboard_around", C::Ok, ScriptedBackendService::BoardValue("level_classic_2", {}),
        [&](auto cb) { s.GetLeaderboardAroundPlayer("level_classic_2", 1, cb); });
    EXPECT_TRUE(empty.value.entries.empty());
    Step<BackendLeaderboard>("leaderboard", C::InvalidRequest, nullptr,
                             [&](auto cb) { s.GetLeaderboard("level_classic_1", 0, 5000, cb); });
    // The account has three statistics by now; only the one asked for may come back.
    auto stats = Step<std::vector<BackendStatistic>>(
        "get_stats", C::Ok, Json::array({{{"name", "level_classic_1"}, {"value", 500}}}),
        [&](auto cb) { s.GetStatistics({"level_classic_1"}, cb); });
    ASSERT_EQ(stats.value.size(), 1u);
    EXPECT_EQ(stats.value[0].value, 500);

    // Prizes: the catalogue is public; a consume needs an instance of the session's own.
    auto catalogue = Step<std::vector<BackendCatalogItem>>(
        "catalog", C::Ok,
        Json::array(
            {{{"itemId", "cup"}, {"itemClass", "trophy"}, {"customData", "{}"}},
             {{"itemId", "gems50"}, {"itemClass", "gems"}, {"customData", "{\"key\":\"50\"}"}}}),
        [&](auto cb) { s.GetCatalogItems(cb); });
    ASSERT_EQ(catalogue.value.size(), 2u);
    // The catalogue was seeded with customData as a JSON object, and clients receive it as compact
    // JSON text.
    EXPECT_EQ(catalogue.value[1].customData, "{\"key\":\"50\"}");
    // This value serves the double alone. With a real store it is replaced by the id that
    // GrantItem returns, so the steps below are the same for all kinds.
    std::string instance = "0123456789abcdef0123456789abcdef";
    if (store_) instance = store_->GrantItem("ana@example.com", "gems50", 2).value;
    auto items = Step<std::vector<BackendInventoryItem>>("inventory", C::Ok,
                                                         Json::array({{{"itemId", "gems50"},
                                                                       {"instanceId", instance},
                                                                       {"itemClass", "gems"},
                                                                       {"remainingUses", 2}}}),
                                                         [&](auto cb) { s.GetInventory(cb); });
    ASSERT_EQ(items.value.size(), 1u);
    EXPECT_EQ(items.value[0].instanceId, instance);
    EXPECT_EQ(items.value[0].itemClass, "gems");
    // Two uses were granted. Taking 1 leaves 1; asking for 2 is refused and takes nothing, so
    // taking 1 more still works and leaves 0. The used-up instance is then gone, and the answer
    // changes from NoUsesLeft to NotFound.
    auto left = Step<int>("consume", C::Ok, 1, [&](auto cb) { s.ConsumeItem(instance, 1, cb); });
    EXPECT_EQ(left.value, 1);
    Step<int>("consume", C::NoUsesLeft, nullptr, [&](auto cb) { s.ConsumeItem(instance, 2, cb); });
    Step<int>("consume", C::Ok, 0, [&](auto cb) { s.ConsumeItem(instance, 1, cb); });
    Step<int>("consume", C::NotFound, nullptr, [&](auto cb) { s.ConsumeItem(instance, 1, cb); });

    // The record is itself JSON with line breaks and indentation. It must come back byte for byte,
    // which would fail if it were parsed and written out again in compact form.
    std::string record = "{\n    \"dni\": \"12345678\"\n}";
    Step<BackendNone>("update_data", C::Ok, nullptr, [&](auto cb) {
        s.UpdateUserData({{"Player Contact Data", record}}, cb);
    });
    auto data = Step<std::map<std::string, std::string>>(
        "get_data", C::Ok, Json{{"Player Contact Data", record}},
        [&](auto cb) { s.GetUserData({"Player Contact Data"}, cb); });
    EXPECT_EQ(data.value["Player Contact Data"], record);

    // A second account: its own data only, and the first one's prizes are out of reach.
    if (store_) instance = store_->GrantItem("ana@example.com", "cup", 1).value;
    Step<BackendNone>("register", C::Ok, nullptr,
                      [&](auto cb) { s.RegisterWithEmail("bo@example.com", "secret-two", cb); });
    Step<BackendSession>("login", C::Ok,
                         ScriptedBackendService::SessionValue(std::string(64, 'b'), "acc2"),
                         [&](auto cb) { s.LoginWithEmail("bo@example.com", "secret-two", cb); });
    // For the real back ends this is the cup just granted to the first account, with its one use
    // left. NotFound therefore comes from ownership and not from an instance that was used up.
    Step<int>("consume", C::NotFound, nullptr, [&](auto cb) { s.ConsumeItem(instance, 1, cb); });
    auto theirs = Step<std::map<std::string, std::string>>("get_data", C::Ok, Json::object(),
                                                           [&](auto cb) { s.GetUserData({}, cb); });
    EXPECT_TRUE(theirs.value.empty());
    auto theirStats = Step<std::vector<BackendStatistic>>(
        "get_stats", C::Ok, Json::array(), [&](auto cb) { s.GetStatistics({}, cb); });
    EXPECT_TRUE(theirStats.value.empty());
    // The second account has no statistics of its own and still sees the first one's score: boards
    // are shared, while data and statistics are private.
    auto publicBoard = Step<BackendLeaderboard>(
        "leaderboard", C::Ok,
        ScriptedBackendService::BoardValue("level_classic_1", {{"Ana Luz", 0, 500}}),
        [&](auto cb) { s.GetLeaderboard("level_classic_1", 0, 20, cb); });
    EXPECT_EQ(publicBoard.value.entries.size(), 1u);
}

// Three tests for three kinds make nine runs, with names such as
// Backends/BackendContract.AccountsSessionsAndNames/Embedded.
INSTANTIATE_TEST_SUITE_P(Backends, BackendContract,
                         testing::Values(Kind::Double, Kind::Embedded, Kind::Server), KindName);

}  // namespace
