// Delivery of back-end answers: in a later frame, exactly once, and a time-out
// answer when the service says nothing.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "platform/hosted/BackendClient.h"
#include "platform/hosted/BackendDouble.h"
#include "tests/platform/hosted/BackendTestSupport.h"

namespace {

using namespace platform;
namespace C = BackendCode;

TEST(BackendAnswers, ArriveInALaterFrameExactlyOnce) {
    testsupport::Harness h;
    BackendAnswers answers(15);
    int calls = 0;
    // Expect wraps the callback in a function that the service calls with its answer. The wrapper
    // lets through one result only, whether that is an answer or the time-out.
    auto complete = answers.Expect<int>([&](const BackendResult<int>& r) {
        ++calls;
        EXPECT_EQ(r.value, 7);
    });
    complete(BackendResult<int>::Success(7));
    // This second answer must be dropped: its value 8 would fail the check for 7, and `calls`
    // would reach 2.
    complete(BackendResult<int>::Success(8));
    // Still 0 although the answer is already in, because the callback never runs inside the call
    // that completes it.
    EXPECT_EQ(calls, 0);
    h.Frames(1);
    EXPECT_EQ(calls, 1);
    // Goes past the limit of 15 seconds, to show that an answered request gets no time-out
    // afterwards.
    h.Seconds(20);
    EXPECT_EQ(calls, 1);
}

TEST(BackendAnswers, UnansweredRequestsFailWith1123AfterFifteenSecondsAndLateAnswersAreDropped) {
    testsupport::Harness h;
    ScriptedBackendService service;
    // A held request gets no answer from the service, so only the time-out can end it.
    service.Hold("leaderboard");
    std::vector<int> codes;
    service.GetLeaderboard(
        "level_classic_1", 0, 20,
        [&](const BackendResult<BackendLeaderboard>& r) { codes.push_back(r.code); });
    h.Seconds(14.9);
    EXPECT_TRUE(codes.empty());
    // 14.9 + 0.2 = 15.1 seconds, just past the limit.
    h.Seconds(0.2);
    EXPECT_EQ(codes, std::vector<int>{C::Timeout});

    BackendAnswers answers(1);
    std::vector<int> late;
    auto complete =
        answers.Expect<int>([&](const BackendResult<int>& r) { late.push_back(r.code); });
    h.Seconds(1.1);
    // The limit of 1 second has passed at 1.1, so the time-out has used up the single delivery and
    // this success is discarded.
    complete(BackendResult<int>::Success(1));
    h.Frames(2);
    EXPECT_EQ(late, std::vector<int>{C::Timeout});
}

TEST(BackendAnswers, RequestsWithoutASessionFailLaterWithoutReachingTheService) {
    testsupport::Harness h;
    ScriptedBackendService service;
    auto r = backendtest::Await<std::vector<BackendFileEntry>>(
        h, [&](auto cb) { service.ListFiles(cb); });
    EXPECT_EQ(r.code, C::NotLoggedIn);
    // The refusal happens on the client's side: the service has no record of the request.
    EXPECT_EQ(service.CountOf("files"), 0);
}

TEST(BackendAnswers, TheDoubleRecordsRequestsWithoutPasswords) {
    testsupport::Harness h;
    ScriptedBackendService service;
    // Scripted before the call, since the double answers from what it has been given. The
    // 64-character token becomes the session's token on success.
    service.Succeed("login", ScriptedBackendService::SessionValue(std::string(64, 'c'), "acc"));
    auto r = backendtest::Await<BackendSession>(
        h, [&](auto cb) { service.LoginWithEmail("a@example.com", "hunter22", cb); });
    ASSERT_TRUE(r.Ok());
    ASSERT_EQ(service.Calls().size(), 1u);
    EXPECT_EQ(service.Calls()[0].body["password"], "***");
    EXPECT_EQ(service.SessionToken(), std::string(64, 'c'));
    service.Succeed("files", Json::array());
    backendtest::Await<std::vector<BackendFileEntry>>(h, [&](auto cb) { service.ListFiles(cb); });
    // The second recorded call shows that requests after the login carry the session token.
    EXPECT_EQ(service.Calls()[1].token, std::string(64, 'c'));
}

TEST(BackendAnswers, AnUnreachableServerAnswers1123) {
    testsupport::Harness h;
    HttpBackendService service({"http://127.0.0.1:1", "", 600});
    auto r = backendtest::Await<std::int64_t>(h, [&](auto cb) { service.GetTime(cb); });
    EXPECT_EQ(r.code, C::Timeout);
}

TEST(BackendAnswers, AServiceMayOutliveItsEngine) {
    // The process id in the name keeps test runs at the same time from sharing one database file.
    auto service = std::make_unique<LocalBackendService>(
        BackendStore::ForTests(std::filesystem::temp_directory_path() /
                               ("zq-outlive-" + std::to_string(::getpid()) + ".db")));
    {
        // The harness ends with this block while the service and its 20 requests are still there.
        // Their answers have no frame left to arrive in, so a callback that runs at all fails the
        // test.
        testsupport::Harness h;
        for (int i = 0; i < 20; ++i)
            service->GetTime([](const BackendResult<std::int64_t>&) { FAIL() << "answered"; });
    }
    // The service goes first so that the database is closed before its files are removed,
    // including the "-wal" and "-shm" files SQLite may keep beside it.
    service.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(std::filesystem::temp_directory_path() /
                                ("zq-outlive-" + std::to_string(::getpid()) + ".db" + suffix));
}

TEST(BackendUrls, OnlyHostAndPortAddressesAndPlainHttpOnlyToThisMachine) {
    // The whole 127.x.x.x block, ::1 and localhost in any letter case count as this machine. A
    // lone trailing slash is accepted.
    for (const char* good : {"http://127.0.0.1:8427", "https://example.org", "http://localhost:80/",
                             "http://127.4.5.6:1", "http://[::1]:8427", "https://192.0.2.7:8427",
                             "https://[2001:db8::1]:443", "http://LOCALHOST:9"})
        EXPECT_EQ(HttpBackendService::UrlProblem(good), "") << good;
    // Covers another scheme, a missing scheme or host, ports outside 1 to 65535 (0 and 99999), a
    // path and an unclosed IPv6 bracket.
    for (const char* bad : {"ftp://x:1", "http://", "https://host:0", "https://host:99999",
                            "https://host/path", "host:80", "https://[::1", "https://:80"})
        EXPECT_NE(HttpBackendService::UrlProblem(bad).find("--backend takes"), std::string::npos)
            << bad;
    // Across a network only HTTPS: the password, the token and the save travel in these requests.
    for (const char* plain : {"http://192.0.2.7:8427", "http://example.org", "http://[2001:db8::1]:80",
                              "http://0.0.0.0:8427", "http://128.0.0.1:1", "http://localhost.example.org"}) {
        std::string problem = HttpBackendService::UrlProblem(plain);
        EXPECT_NE(problem.find("use https://"), std::string::npos) << plain << ": " << problem;
        EXPECT_FALSE(HttpBackendService::ValidUrl(plain));
        EXPECT_THROW(HttpBackendService({plain, "", 5}), std::invalid_argument) << plain;
    }
}

}  // namespace
