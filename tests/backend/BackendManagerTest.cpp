// The back-end client's file, statistics and time chains against the scripted
// service: the transfer counter, the pending-upload road, failed listings and
// downloads told apart from "no file", and only the latest leaderboard answer.
#include <gtest/gtest.h>

#include <memory>

#include "backend/BackendManager.h"
#include "core/state/NetworkReachability.h"
#include "core/state/SaveManager.h"
#include "platform/engine/GameObject.h"
#include "platform/hosted/BackendDouble.h"
#include "platform/hosted/BackendProtocol.h"
#include "tests/support/Harness.h"

namespace game {
namespace {

using platform::Json;
using platform::ScriptedBackendService;
using platform::BackendCode::UploadPending;

// Covers the client alone: the scene holds no popup layer and no save manager, so the save tree is
// set by hand. Most tests script the answers, make one call, let frames pass and then compare the
// operations sent and the transfer counter, which has to be back at 0 however the chain ended.
class BackendManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkReachability::probe = nullptr;
        h = std::make_unique<testsupport::Harness>();
        service = std::make_unique<ScriptedBackendService>();
        platform::Backend::Install(service.get());
        h->Scene("B", [this] {
            backend = platform::GameObject::Create("Backend")->AddComponent<BackendManager>();
        });
        ASSERT_TRUE(h->LoadNow("B"));
        h->Frames(1);
        // Uploads build their body from this static tree, and no component here would create it.
        // TearDown drops it again so that it does not reach another test.
        SaveManager::save = std::make_shared<SaveData>();
        SaveManager::save->globalData.authorName = "Ana Luz";
    }
    void TearDown() override {
        // The back end holds a bare pointer to the service, so it is taken out before the service
        // is destroyed.
        platform::Backend::Install(nullptr);
        SaveManager::save.reset();
        h.reset();
        service.reset();
    }
    void LogIn() {
        service->Succeed("login_token",
                         ScriptedBackendService::SessionValue(std::string(64, 'a'), "acc1"));
        // The session is opened on the service directly and the client is then told of it, which
        // skips the client's own log-in chain.
        service->LoginWithToken(std::string(64, 'a'), nullptr);
        h->Frames(1);
        backend->LoggedWithMail(true);
        // Sending scores needs a display name, and no account request has supplied one here.
        backend->titleDisplayName = "Ana Luz";
        service->ClearCalls();
    }
    std::vector<std::string> Ops() const {
        std::vector<std::string> ops;
        for (const auto& c : service->Calls()) ops.push_back(c.op);
        return ops;
    }
    // Frames until the counter is back at 0, noting the highest it reached.
    int Settle() {
        // Starts from the present value, because the count is taken within the call that starts a
        // transfer, before any frame.
        int highest = backend->globalFileLock;
        // Twenty frames run whatever the counter does, so the callers check for 0 themselves.
        for (int i = 0; i < 20; ++i) {
            h->Frames(1);
            highest = std::max(highest, backend->globalFileLock);
        }
        return highest;
    }
    // The answer to begin_upload: a list with one entry that gives the file's name and the handle
    // for the next step.
    static Json Slot(const std::string& handle) {
        return Json::array({{{"name", "SaveCloud.dat"}, {"uploadHandle", handle}}});
    }

    std::unique_ptr<testsupport::Harness> h;
    std::unique_ptr<ScriptedBackendService> service;
    BackendManager* backend = nullptr;
};

TEST_F(BackendManagerTest, AnUploadRunsItsThreeStepsHoldingOneCount) {
    LogIn();
    service->Succeed("begin_upload", Slot("u1"));
    service->Succeed("put");
    service->Succeed("finalize");
    backend->UploadFile("SaveCloud.dat");
    EXPECT_EQ(backend->globalFileLock, 1);
    // Changed after the upload was asked for. The body compared below contains this text, so the
    // tree is read when the bytes are sent and not when the upload begins.
    SaveManager::save->globalData.authorName = "Changed before the body is built";
    // A peak of 1 shows that the three steps share one count instead of taking one each.
    EXPECT_EQ(Settle(), 1);
    EXPECT_EQ(backend->globalFileLock, 0);
    EXPECT_EQ(Ops(), (std::vector<std::string>{"begin_upload", "put", "finalize"}));
    std::string body;
    ASSERT_TRUE(
        platform::BackendUnbase64(service->Calls()[1].body["bytes"].get<std::string>(), body));
    // The bytes travel as base64 text, so they are decoded before the comparison. Calls()[1] is
    // the put, after begin_upload.
    EXPECT_EQ(body, SaveManager::save->ToCloudJson());
    EXPECT_EQ(service->Calls()[1].body["handle"], "u1");
}

TEST_F(BackendManagerTest, APendingUploadIsAbortedAndBegunAgainOnlyOnce) {
    LogIn();
    // The first begin is refused because an older upload is still open. The abort clears it, and
    // the second begin supplies the handle to go on with.
    service->Fail("begin_upload", UploadPending);
    service->Succeed("abort");
    service->Succeed("begin_upload", Slot("u2"));
    service->Succeed("put");
    service->Succeed("finalize");
    backend->UploadFile("SaveCloud.dat");
    EXPECT_EQ(Settle(), 1);
    EXPECT_EQ(backend->globalFileLock, 0);
    EXPECT_EQ(Ops(), (std::vector<std::string>{"begin_upload", "abort", "begin_upload", "put",
                                               "finalize"}));

    // A service that keeps answering 1350 gets one abort, not a loop.
    service->ClearCalls();
    // A default answers every begin_upload that is not scripted, so the retry is refused as well.
    // The chain must then stop and return its count.
    service->SetDefault("begin_upload", platform::BackendAnswerJson(UploadPending, "pending"));
    service->SetDefaultSuccess("abort");
    backend->UploadFile("SaveCloud.dat");
    Settle();
    EXPECT_EQ(backend->globalFileLock, 0);
    EXPECT_EQ(Ops(), (std::vector<std::string>{"begin_upload", "abort", "begin_upload"}));
}

TEST_F(BackendManagerTest, FailedStepsAndTheGuardsLeaveTheCounterAtZero) {
    backend->UploadFile("SaveCloud.dat");
    backend->LoadAllFiles();
    EXPECT_EQ(backend->globalFileLock, 0);
    EXPECT_TRUE(service->Calls().empty());  // logged out: nothing sent

    LogIn();
    service->Succeed("begin_upload", Slot("u1"));
    service->Fail("put", platform::BackendCode::NotFound);
    backend->UploadFile("SaveCloud.dat");
    // The first upload already holds the count, so this one sends nothing: a single begin_upload
    // is recorded. The failed put ends the first one without a finalize.
    backend->UploadFile("SaveCloud.dat");  // refused while the first runs
    Settle();
    EXPECT_EQ(backend->globalFileLock, 0);
    EXPECT_EQ(Ops(), (std::vector<std::string>{"begin_upload", "put"}));

    // An answer that never comes ends with the time-out.
    service->Hold("begin_upload");
    backend->UploadFile("SaveCloud.dat");
    // Long enough for the request's time-out to pass, which gives the count back even though no
    // answer came.
    h->Seconds(16);
    EXPECT_EQ(backend->globalFileLock, 0);
}

TEST_F(BackendManagerTest, ADownloadTellsFailuresApartFromNoFile) {
    LogIn();
    service->Succeed(
        "files",
        Json::array({{{"name", "SaveCloud.dat"}, {"downloadHandle", "SaveCloud.dat"}, {"size", 3}},
                     {{"name", "Other.dat"}, {"downloadHandle", "Other.dat"}, {"size", 3}}}));
    // The two downloads take these answers in order: the first file gets its content, the second a
    // failure.
    service->Succeed("download", platform::BackendBase64("{}"));
    service->Fail("download", platform::BackendCode::InternalError);
    backend->LoadAllFiles();
    // Each listed file holds a count of its own, and both downloads are under way at the same
    // time.
    EXPECT_EQ(Settle(), 2);
    EXPECT_EQ(backend->globalFileLock, 0);
    EXPECT_FALSE(backend->fileListingFailed);
    ASSERT_EQ(backend->entityFileJson.size(), 2u);
    EXPECT_EQ(backend->entityFileJson["SaveCloud.dat"], std::optional<std::string>("{}"));
    // Listed but not downloaded: the name stays in the map without a value. A file that the
    // account does not have would be missing from the map altogether.
    EXPECT_FALSE(backend->entityFileJson["Other.dat"].has_value());

    service->Fail("files", platform::BackendCode::Timeout);
    backend->LoadAllFiles();
    EXPECT_TRUE(backend->entityFileJson.empty());  // cleared when the listing is sent
    Settle();
    EXPECT_TRUE(backend->fileListingFailed);
    EXPECT_EQ(backend->globalFileLock, 0);

    // An empty listing leaves the same empty map as the failed one above, so the flag is the only
    // thing that tells them apart.
    service->Succeed("files", Json::array());
    backend->LoadAllFiles();
    Settle();
    EXPECT_FALSE(backend->fileListingFailed);
    EXPECT_TRUE(backend->entityFileJson.empty());
}

TEST_F(BackendManagerTest, OnlyTheLatestLeaderboardRequestsAnswerIsUsed) {
    LogIn();
    service->Succeed("leaderboard",
                     ScriptedBackendService::BoardValue("level_classic_1", {{"Old", 0, 1}}));
    service->Succeed("leaderboard", ScriptedBackendService::BoardValue(
                                        "level_classic_2", {{"Ana Luz", 0, 900}, {"Bo", 1, 800}}));
    // Both requests go out before a frame runs, so the first one's answer arrives after it has
    // been replaced. It succeeds, and yet "Old" must not appear.
    backend->RequestLeaderboard("level_classic_1", 20);
    backend->RequestLeaderboard("level_classic_2", 20);
    EXPECT_FALSE(backend->RankingRequestDone);
    h->Frames(2);
    EXPECT_TRUE(backend->RankingRequestDone && backend->RankingSuccess && !backend->RankingFailure);
    EXPECT_EQ(backend->rankingLeaderboardId, "level_classic_2");
    ASSERT_EQ(backend->CurrentLeaderboard.size(), 2u);
    EXPECT_EQ(backend->CurrentLeaderboard[0].displayName, "Ana Luz");

    // An abandoned request's late answer (here its time-out) changes nothing.
    service->Hold("leaderboard");
    // This request takes the hold and stays unanswered. The hold is then lifted, so that the next
    // request gets its scripted answer.
    backend->RequestLeaderboard("level_classic_3", 20);
    service->Hold("leaderboard", false);
    service->Succeed("leaderboard",
                     ScriptedBackendService::BoardValue("level_classic_4", {{"Bo", 0, 5}}));
    backend->RequestLeaderboard("level_classic_4", 20);
    h->Frames(2);
    ASSERT_TRUE(backend->RankingSuccess);
    // By now the held request has timed out. If its failure were used, it would overturn the
    // success of the board on screen.
    h->Seconds(16);
    EXPECT_TRUE(backend->RankingRequestDone && backend->RankingSuccess && !backend->RankingFailure);
    EXPECT_EQ(backend->rankingLeaderboardId, "level_classic_4");
    EXPECT_EQ(backend->CurrentLeaderboard.at(0).displayName, "Bo");

    // An own entry, and none for a player without one.
    service->Succeed("leaderboard_around",
                     ScriptedBackendService::BoardValue("online_normal", {{"Ana Luz", 4, 70}}));
    backend->RequestLeaderboardWithPlayer("online_normal");
    h->Frames(2);
    ASSERT_TRUE(backend->CurrentPlayerLeaderBoard.has_value());
    EXPECT_EQ(backend->CurrentPlayerLeaderBoard->position, 4);
    service->Succeed("leaderboard_around", ScriptedBackendService::BoardValue("online_normal", {}));
    // An empty board is a success without an entry. The entry from the request before has to be
    // cleared, or the player would seem to be still in position 4.
    backend->RequestLeaderboardWithPlayer("online_normal");
    h->Frames(2);
    EXPECT_TRUE(backend->RankingSuccess);
    EXPECT_FALSE(backend->CurrentPlayerLeaderBoard.has_value());
}

TEST_F(BackendManagerTest, ScoresAreSentOnlyByANamedLoggedInPlayer) {
    // A refused score is reported as done and failed within the call, with no frame needed, so a
    // screen waiting on these flags does not hang. The same holds below for a player without a
    // name.
    backend->SubmitScore("level_classic_1", 10);
    EXPECT_TRUE(backend->RankingRequestDone && backend->RankingFailure);
    LogIn();
    backend->titleDisplayName.clear();
    backend->SubmitScore("level_classic_1", 10);
    EXPECT_TRUE(backend->RankingRequestDone && backend->RankingFailure);
    EXPECT_TRUE(service->Calls().empty());

    backend->titleDisplayName = "Ana Luz";
    service->Succeed("update_stats");
    backend->SubmitScore("level_classic_1", 10);
    // Sending lowers the done flag, which clears what the refused calls left, and the answer
    // raises it again.
    EXPECT_FALSE(backend->RankingRequestDone);
    h->Frames(2);
    EXPECT_TRUE(backend->RankingRequestDone && backend->RankingSuccess);
    EXPECT_EQ(service->Calls().at(0).body["stats"][0]["name"], "level_classic_1");
    EXPECT_EQ(service->Calls().at(0).body["stats"][0]["value"], 10);
}

TEST_F(BackendManagerTest, TheServerTimeComesFromTheServiceWithoutALogIn) {
    // The service gives milliseconds and the client is read in seconds: 1798415940000 becomes
    // 1798415940.
    service->Succeed("time", Json(std::int64_t{1798415940000}));
    backend->AskForServerTime();
    EXPECT_FALSE(backend->TimeUpdated());
    h->Frames(2);
    EXPECT_TRUE(backend->TimeUpdated());
    EXPECT_FALSE(backend->TimeFailure());
    EXPECT_EQ(backend->ServerTime().ToUnixSeconds(), 1798415940);
    // A failure that follows a good answer still has to be reported as one.
    service->Fail("time", platform::BackendCode::Timeout);
    backend->AskForServerTime();
    h->Frames(2);
    EXPECT_TRUE(backend->TimeFailure());
}

}  // namespace
}  // namespace game
