// One contract, two stores: every case runs on the embedded SQLite store and
// on the PostgreSQL one (on a throwaway cluster, a fresh database each). Two
// store objects on one database stand for two server processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "platform/hosted/BackendStore.h"
#include "platform/hosted/PgBackendStore.h"
#include "platform/hosted/PgConnection.h"
#include "support/PgCluster.h"

namespace {

using namespace platform;
namespace C = BackendCode;

// Exactly one minute before Monday 00:00 UTC, so adding kMinute lands on the first instant of a
// new week. The weekly board case depends on that.
constexpr std::int64_t kSundayNight = 1798415940000;  // 2026-12-27 23:59:00 UTC, a Sunday
constexpr std::int64_t kMinute = 60 * 1000;

// The numeric value goes into the fixture's directory name, so the two runs of one case get
// different paths.
enum class Kind { Sqlite, Postgres };

// Keeps the state that the stores of one case share: a scratch directory, a clock the case moves
// by hand and, for PostgreSQL, a connection string. Cases hold their stores as locals, so these
// are destroyed before TearDown deletes the directory under them.
class StoreContractTest : public testing::TestWithParam<Kind> {
protected:
    // The process id keeps test processes running in parallel apart. For a parameterised test,
    // name() includes the suffix after a slash, as in "SomeCase/Sqlite", so this path is two
    // levels deep.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("zq-contract-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(static_cast<int>(GetParam())) + "-" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name());
    // Stands still until a case changes it, so everything done between two changes carries the
    // same time. A plain integer: a case with threads must not change it while they run.
    std::int64_t now = kSundayNight;
    std::string conninfo;

    void SetUp() override {
        std::filesystem::remove_all(dir);
        // Has to be the plural form, because the slash in the test name adds a parent directory
        // that does not exist yet.
        std::filesystem::create_directories(dir);
        if (GetParam() == Kind::Postgres) {
            // The macro brings `db` into scope for this block only. The string is copied into
            // conninfo so that Open() can still use it later; on SQLite conninfo stays empty.
            ZQ_PG_DATABASE(db);
            conninfo = db;
        }
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Fresh options for each call, so a case can alter its copy before opening a store and leave
    // later calls unaffected.
    BackendStore::Options Options() {
        auto o = BackendStore::ForTests(dir / "backend.db");
        // Reads `now` at each call rather than copying it, so moving `now` is seen at once by
        // stores already open. It captures the fixture, which must outlive those stores.
        o.clockMs = [this] { return now; };
        o.outbox = dir / "outbox";
        return o;
    }
    // A store on this test's database; each call another "process".
    std::unique_ptr<BackendStoreApi> Open(BackendStore::Options o) {
        // SQLite stores meet through the backend.db path in the options, PostgreSQL stores through
        // conninfo. Two calls with the same options therefore give separate objects on the same
        // data.
        if (GetParam() == Kind::Sqlite) return std::make_unique<BackendStore>(std::move(o));
        return std::make_unique<PgBackendStore>(conninfo, std::move(o));
    }
    std::unique_ptr<BackendStoreApi> Open() { return Open(Options()); }

    // Registers, logs in and returns the session token. The checks are EXPECT because gtest's
    // ASSERT macros can't be used in a function that returns a value. With no name given the
    // account stays unnamed, which the case on scores without a name relies on.
    std::string Account(BackendStoreApi& s, const std::string& email, const std::string& name = "") {
        EXPECT_TRUE(s.Register(email, "right-password").Ok());
        auto login = s.LoginWithEmail(email, "right-password");
        EXPECT_TRUE(login.Ok()) << login.report;
        if (!name.empty()) {
            EXPECT_TRUE(s.UpdateDisplayName(login.value.sessionToken, name).Ok());
        }
        return login.value.sessionToken;
    }
};

TEST_P(StoreContractTest, AnAccountMadeInOneIsServedByTheOtherUntilItLogsOut) {
    auto first = Open(), second = Open();
    ASSERT_TRUE(first->Register("Ana@Example.com", "right-password").Ok());
    // The address was registered with capitals through the other store, so this shows that
    // addresses are compared without case and that the first registration is visible here.
    EXPECT_EQ(second->Register("ana@example.com", "other-password").code, C::EmailTaken);
    EXPECT_EQ(second->Register("bad", "right-password").code, C::InvalidEmail);
    EXPECT_EQ(second->Register("bo@example.com", "short").code, C::InvalidPassword);
    EXPECT_EQ(second->LoginWithEmail("ana@example.com", "wrong-password").code,
              C::InvalidCredentials);
    auto login = second->LoginWithEmail("ana@example.com", "right-password");
    ASSERT_TRUE(login.Ok()) << login.report;
    std::string t = login.value.sessionToken;
    EXPECT_EQ(t.size(), 64u);
    EXPECT_EQ(login.value.accountId.size(), 32u);
    auto again = first->LoginWithToken(t);
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again.value.accountId, login.value.accountId);
    EXPECT_EQ(first->GetAccountInfo(t).value.displayName, "");
    EXPECT_EQ(first->UpdateDisplayName(t, "Ana").value, "Ana");
    EXPECT_EQ(second->GetAccountInfo(t).value.displayName, "Ana");
    EXPECT_EQ(first->UpdateDisplayName(t, "<b>").code, C::InvalidName);
    // This session is opened before the clock moves and is not logged out, so the later refusal of
    // it can only come from its age.
    std::string bo = Account(*second, "bo@example.com");
    EXPECT_EQ(second->UpdateDisplayName(bo, "ANA").code, C::NameTaken);
    // Expired sessions are refused; a log-out through one is seen by the other.
    EXPECT_TRUE(first->LogOut(t).Ok());
    EXPECT_EQ(second->GetAccountInfo(t).code, C::SessionRejected);
    EXPECT_EQ(second->LoginWithToken(t).code, C::SessionRejected);
    EXPECT_EQ(second->LogOut(t).code, C::SessionRejected);
    // Moves both stores' clock past the session's life. The LL suffix makes the product 64-bit: 31
    // days are 2,678,400,000 ms, more than a 32-bit int holds.
    now += 31LL * 24 * 3600 * 1000;
    EXPECT_EQ(first->GetAccountInfo(bo).code, C::SessionRejected);
    // An empty, a malformed and an SQL-like token all get the same code as an expired one, so
    // callers need to handle only one refusal.
    for (const char* bad : {"", "zz", "00' OR '1'='1"}) EXPECT_EQ(first->ListFiles(bad).code, C::SessionRejected);
}

TEST_P(StoreContractTest, WrongPasswordsThroughBothAreCountedTogetherAlikeForUnknownEmails) {
    auto first = Open(), second = Open();
    ASSERT_TRUE(first->Register("ana@example.com", "right-password").Ok());
    // The second address is not registered. It must go through the same sequence of codes, or the
    // answers would tell which addresses have accounts.
    for (const char* email : {"ana@example.com", "ghost@example.com"}) {
        std::vector<int> codes;
        // Tries 0, 2 and 4 go through the first store and 1 and 3 through the second. Neither sees
        // five failures by itself, so a count kept in each object's memory would not lock in time.
        for (int i = 0; i < 5; ++i)
            codes.push_back((i % 2 ? second : first)->LoginWithEmail(email, "wrong-guess").code);
        // The sixth try has the right password and is still refused for the registered address:
        // the lock is tested ahead of the password.
        codes.push_back(second->LoginWithEmail(email, "right-password").code);
        EXPECT_EQ(codes, (std::vector<int>{C::InvalidCredentials, C::InvalidCredentials,
                                           C::InvalidCredentials, C::InvalidCredentials,
                                           C::InvalidCredentials, C::TooManyAttempts}))
            << email;
    }
    // One millisecond more than five minutes, so the case doesn't depend on whether the limit
    // itself still counts as locked.
    now += 5 * kMinute + 1;
    EXPECT_TRUE(first->LoginWithEmail("ana@example.com", "right-password").Ok());
}

TEST_P(StoreContractTest, AnUploadBegunInOneIsFinishedInTheOtherWholeOrNotAtAll) {
    auto first = Open(), second = Open();
    std::string t = Account(*first, "ana@example.com");
    // The explicit length keeps the embedded zero byte, where a plain C string would stop after
    // "save". It counts 12 written characters plus the literal's own terminating zero, which gives
    // the 13 expected as the file size below.
    std::string bytes("save\0\xff\x01 body", 13);
    // Slots come back in the order of the names asked for, so slots.value[0] is the handle for
    // SaveCloud.dat and slots.value[1] the one for extra.dat.
    auto slots = first->BeginUpload(t, {"SaveCloud.dat", "extra.dat"});
    ASSERT_TRUE(slots.Ok());
    ASSERT_EQ(slots.value.size(), 2u);
    // A name with an upload in progress can't be begun again, even from the other store, until
    // that upload is finalized, aborted or expired.
    EXPECT_EQ(second->BeginUpload(t, {"SaveCloud.dat"}).code, C::UploadPending);
    EXPECT_TRUE(second->PutFile(t, slots.value[0].uploadHandle, bytes).Ok());
    EXPECT_EQ(second->PutFile(t, "0123456789abcdef0123456789abcdef", bytes).code, C::NotFound);
    // extra.dat has no content yet: nothing is stored.
    EXPECT_EQ(first->FinalizeUpload(t, {"SaveCloud.dat", "extra.dat"}).code, C::NoPendingUpload);
    // The refused call must leave nothing behind: SaveCloud.dat had its content but was named
    // together with a file that had none, so neither is listed.
    EXPECT_TRUE(first->ListFiles(t).value.empty());
    EXPECT_TRUE(first->AbortUpload(t, {"extra.dat"}).Ok());
    EXPECT_TRUE(first->FinalizeUpload(t, {"SaveCloud.dat"}).Ok());
    // Finalizing consumed the pending upload, so repeating it through the other store finds none
    // rather than storing the file twice.
    EXPECT_EQ(second->FinalizeUpload(t, {"SaveCloud.dat"}).code, C::NoPendingUpload);
    auto files = second->ListFiles(t);
    ASSERT_EQ(files.value.size(), 1u);
    EXPECT_EQ(files.value[0].name, "SaveCloud.dat");
    EXPECT_EQ(files.value[0].size, 13);
    EXPECT_EQ(second->DownloadFile(t, "SaveCloud.dat").value, bytes);
    // Another account sees none of it.
    std::string bo = Account(*second, "bo@example.com");
    EXPECT_EQ(first->DownloadFile(bo, "SaveCloud.dat").code, C::NotFound);
    EXPECT_EQ(first->PutFile(bo, slots.value[1].uploadHandle, bytes).code, C::NotFound);
    // A second upload replaces the file.
    auto next = second->BeginUpload(t, {"SaveCloud.dat"});
    ASSERT_TRUE(next.Ok());
    ASSERT_TRUE(first->PutFile(t, next.value[0].uploadHandle, "v2").Ok());
    ASSERT_TRUE(second->FinalizeUpload(t, {"SaveCloud.dat"}).Ok());
    EXPECT_EQ(first->DownloadFile(t, "SaveCloud.dat").value, "v2");
    // A name that would climb out of a directory is refused when the upload begins, before any
    // handle is given out.
    EXPECT_EQ(first->BeginUpload(t, {"../x"}).code, C::InvalidRequest);
}

TEST_P(StoreContractTest, ScoresOfBothLandOnOneBoardInOrderAndTheOwnEntryIsTheirs) {
    auto first = Open(), second = Open();
    std::vector<std::string> tokens;
    // Two pairs of equal scores. With the clock moving a second per write, the earlier writer of a
    // pair ranks higher: Player 1 (500) before Player 4, and Player 0 (300) before Player 2.
    const int values[] = {300, 500, 300, 100, 500};
    for (int i = 0; i < 5; ++i) {
        auto& s = i % 2 ? *second : *first;
        tokens.push_back(Account(s, "p" + std::to_string(i) + "@example.com", "Player " + std::to_string(i)));
        ASSERT_TRUE(s.UpdateStatistics(tokens.back(), {{"level_classic_1", values[i]}, {"online_normal", i}}).Ok());
        now += 1000;
    }
    auto board = first->GetLeaderboard("level_classic_1", 0, 20).value.entries;
    std::vector<std::string> names;
    for (const auto& e : board) names.push_back(e.displayName + ":" + std::to_string(e.position) + ":" + std::to_string(e.value));
    EXPECT_EQ(names, (std::vector<std::string>{"Player 1:0:500", "Player 4:1:500", "Player 0:2:300",
                                               "Player 2:3:300", "Player 3:4:100"}));
    // Positions are counted from the top of the board, not from the start of the page: starting at
    // 3 with five entries leaves positions 3 and 4.
    auto page = second->GetLeaderboard("level_classic_1", 3, 20).value.entries;
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].position, 3);
    // Player 2 stands at position 3, so a window of three centred on it covers positions 2 to 4
    // and its own entry is the middle one.
    auto around = second->GetLeaderboardAroundPlayer(tokens[2], "level_classic_1", 3).value.entries;
    ASSERT_EQ(around.size(), 3u);
    EXPECT_EQ(around[0].position, 2);
    EXPECT_EQ(around[1].displayName, "Player 2");
    EXPECT_EQ(first->GetLeaderboard("challenge_x'--", 0, 20).code, C::InvalidStatistic);
    // Asks for one entry more than the largest page; a limit of 101 is an error, not cut down to
    // 100.
    EXPECT_EQ(first->GetLeaderboard("level_classic_1", 0, 101).code, C::InvalidRequest);
    EXPECT_EQ(first->UpdateStatistics(tokens[0], {{"coins", 1}}).code, C::InvalidStatistic);
    // The weekly board starts empty on Monday; other statistics stay.
    EXPECT_EQ(second->GetLeaderboard("online_normal", 0, 20).value.entries.size(), 5u);
    // Set, not added to, because the loop has already moved the clock by five seconds. This is
    // Monday 00:00:00 exactly, and the new week must already have begun.
    now = kSundayNight + kMinute;
    EXPECT_TRUE(second->GetLeaderboard("online_normal", 0, 20).value.entries.empty());
    EXPECT_TRUE(first->GetLeaderboardAroundPlayer(tokens[0], "online_normal", 5).value.entries.empty());
    auto stats = first->GetStatistics(tokens[0], {});
    // An empty list of names asks for every statistic. The weekly one has lapsed with its week, so
    // only the lasting level score is left.
    ASSERT_EQ(stats.value.size(), 1u);
    EXPECT_EQ(stats.value[0].name, "level_classic_1");
    EXPECT_EQ(stats.value[0].value, 300);
}

// Ranks and pages come from the boards' counting trees; both must agree with
// the board sorted plainly, ties within one second and across seconds included.
TEST_P(StoreContractTest, RanksAndDeepPagesMatchTheSortedBoard) {
    auto first = Open(), second = Open();
    std::vector<std::string> tokens;
    for (int i = 0; i < 40; ++i)
        tokens.push_back(Account(i % 2 ? *second : *first, "p" + std::to_string(i) + "@example.com",
                                 "p player " + std::to_string(i)));
    std::mt19937 rng(3);
    // The expected board, kept by the test itself. A second write replaces both fields, so an
    // account ranks by its last score, even a lower one, and ties go by when that last score was
    // written.
    std::vector<std::pair<int, int>> values(tokens.size());  // (value, order of writing)
    int order = 0;
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            // The second round rewrites only accounts 0, 3, 6 and so on, so existing entries have
            // to move while the others stay where they are.
            if (round == 1 && i % 3) continue;
            // Seven possible values from -2000 to 4000 give many ties and some negative scores.
            // Every fifth account is lifted near the top of a 32-bit int: at most 2147474000,
            // still below 2147483647.
            int v = static_cast<int>(rng() % 7) * 1000 - 2000 + (i % 5 == 0 ? 2147470000 : 0);
            values[i] = {v, order++};
            ASSERT_TRUE((i % 2 ? second : first)->UpdateStatistics(tokens[i], {{"level_classic_2", v}}).Ok());
            // Every write gets its own millisecond, so the order among ties is always defined.
            // Accounts 1 to 4, for instance, write at 700, 701, 702 and 703 ms, inside one second.
            now += i % 4 ? 1 : 700;  // equal values within one second and across seconds
        }
    std::vector<std::size_t> sorted(tokens.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
        return values[a].first != values[b].first ? values[a].first > values[b].first
                                                  : values[a].second < values[b].second;
    });
    for (std::size_t rank = 0; rank < sorted.size(); ++rank) {
        // A window of one holds just the player's own entry, so its position is the player's rank.
        auto mine = first->GetLeaderboardAroundPlayer(tokens[sorted[rank]], "level_classic_2", 1).value.entries;
        ASSERT_EQ(mine.size(), 1u);
        EXPECT_EQ(mine[0].position, static_cast<int>(rank));
        EXPECT_EQ(mine[0].displayName, "p player " + std::to_string(sorted[rank]));
    }
    for (int start : {0, 7, 13, 39, 40, 1000}) {
        auto page = second->GetLeaderboard("level_classic_2", start, 5).value.entries;
        // Pages running off the end are shortened, not refused: a start of 39 gives one entry, and
        // 40 or 1000 give none.
        ASSERT_EQ(page.size(), static_cast<std::size_t>(std::clamp(40 - start, 0, 5))) << start;
        for (std::size_t k = 0; k < page.size(); ++k) {
            EXPECT_EQ(page[k].position, start + static_cast<int>(k));
            EXPECT_EQ(page[k].displayName, "p player " + std::to_string(sorted[start + k])) << start;
        }
    }
}

// Two processes, many writers at once, each account written through both: the
// counts stay those of the rows, so every rank and page matches the board as
// its rows sort it.
TEST_P(StoreContractTest, ConcurrentWritersThroughBothKeepRanksTrue) {
    // Begins three days before the Sunday minute, so the 230 ms added by each reading can't carry
    // the run into Monday and empty the weekly board midway. Atomic, since the writer threads read
    // it at the same time.
    std::atomic<std::int64_t> clock{kSundayNight - 3 * 24 * 3600 * 1000LL};
    auto o = Options();
    // Each reading returns a new, later time. Four or five readings fall in one second, so ties
    // are met both within a second and across two.
    o.clockMs = [&clock] { return clock += 230; };  // seconds shared and not
    auto first = Open(o), second = Open(o);
    const int accounts = 48, writers = 8, rounds = 6;
    std::vector<std::string> tokens;
    for (int i = 0; i < accounts; ++i)
        tokens.push_back(Account(i % 2 ? *second : *first, "w" + std::to_string(i) + "@example.com",
                                 "writer " + std::to_string(i)));
    // Counted here and checked after the join, so a refused write in any thread fails the test
    // once, in the main thread.
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            std::mt19937 rng(w);
            auto& s = w % 2 ? *second : *first;
            for (int round = 0; round < rounds; ++round)
                for (int i = w % 4; i < accounts; i += 4) {
                    int v = static_cast<int>(rng() % 5) * 100;
                    // The two boards get opposite scores, 0 to 400 on one and 500 to 100 on the
                    // other, in one call. Five values among 48 accounts make ties the rule.
                    if (!s.UpdateStatistics(tokens[i], {{"level_classic_1", v}, {"online_normal", 500 - v}}).Ok())
                        ++failed;
                }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    for (const char* board : {"level_classic_1", "online_normal"}) {
        // The top page is read from the rows in order, no tree involved.
        auto plain = first->GetLeaderboard(board, 0, accounts).value.entries;
        ASSERT_EQ(plain.size(), static_cast<std::size_t>(accounts)) << board;
        // Only the scores are checked for order. Which of two equal scores came first depends on
        // the threads, so the ranks below are compared with this list instead.
        for (std::size_t k = 1; k < plain.size(); ++k) EXPECT_GE(plain[k - 1].value, plain[k].value);
        for (int i = 0; i < accounts; ++i) {
            // Asks the store other than the one that registered the account, so an answer can't
            // come from what that object remembers.
            auto mine = (i % 2 ? first : second)->GetLeaderboardAroundPlayer(tokens[i], board, 1).value.entries;
            ASSERT_EQ(mine.size(), 1u);
            // Guards the subscript in the next check, which would read past the list if a rank
            // were too large.
            ASSERT_LT(mine[0].position, accounts);
            EXPECT_EQ(plain[mine[0].position].displayName, "writer " + std::to_string(i)) << board;
        }
        for (int start : {1, 5, 17, 30, 47}) {
            auto page = second->GetLeaderboard(board, start, 3).value.entries;
            // Only the start of 47 runs off the end: 48 - 47 leaves one entry, where the others
            // give three.
            ASSERT_EQ(page.size(), static_cast<std::size_t>(std::min(3, accounts - start)));
            for (std::size_t k = 0; k < page.size(); ++k)
                EXPECT_EQ(page[k].displayName, plain[start + k].displayName) << board << " " << start;
        }
    }
}

TEST_P(StoreContractTest, APrizeIsTakenOnceHoweverManyConsumeItAtOnce) {
    auto first = Open(), second = Open();
    // The value returned is the number of items seeded.
    ASSERT_EQ(first->SeedCatalogue(R"([{"itemId":"gems50","itemClass":"gems","customData":{"key":"50"}},
                                       {"itemId":"cup","itemClass":"trophy"}])").value, 2);
    std::string t = Account(*first, "ana@example.com");
    auto catalogue = second->GetCatalogItems().value;
    ASSERT_EQ(catalogue.size(), 2u);
    // The catalogue does not keep the order of seeding: "cup" was given second and comes first.
    EXPECT_EQ(catalogue[0].itemId, "cup");
    EXPECT_EQ(catalogue[1].customData, R"({"key":"50"})");
    std::string instance = second->GrantItem("ANA@example.com", "gems50", 5).value;
    EXPECT_EQ(second->GrantItem("ana@example.com", "sword", 1).code, C::NotFound);
    EXPECT_EQ(second->GrantItem("ghost@example.com", "cup", 1).code, C::NotFound);
    EXPECT_EQ(second->GrantItem("ana@example.com", "cup", 0).code, C::InvalidRequest);
    // Custom data must map strings to strings; the number 5 makes the whole call fail.
    EXPECT_FALSE(second->SeedCatalogue(R"([{"itemId":"a","itemClass":"gems","customData":{"k":5}}])").Ok());
    auto inventory = first->GetInventory(t).value;
    ASSERT_EQ(inventory.size(), 1u);
    EXPECT_EQ(inventory[0].itemClass, "gems");
    EXPECT_EQ(inventory[0].remainingUses, 5);
    std::atomic<int> ok{0}, refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            auto& s = i % 2 ? *second : *first;
            // Sixteen calls compete for five uses. Exactly five may succeed, so 11 are refused; a
            // use read and written back in separate steps could be spent twice.
            for (int k = 0; k < 2; ++k) (s.ConsumeItem(t, instance, 1).Ok() ? ok : refused)++;
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(ok.load(), 5);
    EXPECT_EQ(refused.load(), 11);
    EXPECT_TRUE(second->GetInventory(t).value.empty());
    // An instance with no uses left is gone from the inventory, so using it again reports the same
    // as one that was not there.
    EXPECT_EQ(first->ConsumeItem(t, instance, 1).code, C::NotFound);
}

TEST_P(StoreContractTest, PlayerDataIsKeptByteForByteAndInputsAreDataNeverSql) {
    auto first = Open(), second = Open();
    std::string t = Account(*first, "o'brien@example.com");
    std::string evil = "x'); DROP TABLE accounts; --";
    // Six bytes with a zero in the middle and a two-byte UTF-8 letter at the end. The length is
    // needed, or the string would end after "a".
    std::string nul("a\0b \xc3\xb1", 6);
    ASSERT_TRUE(first->UpdateUserData(t, {{evil, evil}, {"name", nul}}).Ok());
    auto data = second->GetUserData(t, {evil, "name", "absent"});
    ASSERT_TRUE(data.Ok());
    // The key "absent" is left out of the answer instead of coming back with an empty value.
    EXPECT_EQ(data.value.size(), 2u);
    EXPECT_EQ(data.value[evil], evil);
    EXPECT_EQ(data.value["name"], nul);
    ASSERT_TRUE(second->UpdateUserData(t, {{"name", "Ana"}}).Ok());
    EXPECT_EQ(first->GetUserData(t, {}).value.at("name"), "Ana");
    // A lone 0xff byte is not valid UTF-8 and is refused, while the zero byte above is accepted.
    EXPECT_EQ(first->UpdateUserData(t, {{"k", "\xff"}}).code, C::InvalidRequest);
    EXPECT_EQ(first->UpdateDisplayName(t, "Bob; DROP TABLE stats --").code, C::Ok);
    EXPECT_EQ(second->LoginWithEmail("o'brien@example.com", "right-password").code, C::Ok);
    EXPECT_EQ(second->LoginWithEmail("ana@example.com' OR '1'='1", "x").code, C::InvalidEmail);
    EXPECT_EQ(second->GetAccountInfo(t).value.displayName, "Bob; DROP TABLE stats --");
}

TEST_P(StoreContractTest, ARecoveryCodeMailedByOneWorksOnceInEither) {
    auto first = Open(), second = Open();
    std::string t = Account(*first, "ana@example.com");
    auto known = first->SendRecoveryMail("ana@example.com");
    auto unknown = first->SendRecoveryMail("ghost@example.com");
    // Both calls must answer alike, so a caller can't learn which addresses are registered; the
    // single file in the outbox shows that only the known one got mail.
    EXPECT_EQ(known.code, unknown.code);
    std::vector<std::filesystem::path> mails;
    for (const auto& e : std::filesystem::directory_iterator(dir / "outbox")) mails.push_back(e.path());
    ASSERT_EQ(mails.size(), 1u);
    std::ifstream in(mails[0]);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string mail = ss.str();
    // Ties the test to the wording of the mail: the code is the 32 characters after "hour: ",
    // which is six characters long. Changing that sentence breaks this line.
    std::string code = mail.substr(mail.find("hour: ") + 6, 32);
    // A refused password must not use up the code, since the next line resets with the same one.
    EXPECT_EQ(second->ResetPassword(code, "short").code, C::InvalidPassword);
    EXPECT_TRUE(second->ResetPassword(code, "brand-new-pass").Ok());
    EXPECT_EQ(first->ResetPassword(code, "another-pass").code, C::NotFound);
    // Resetting the password also ends the sessions opened before it, so a token from the old
    // password stops working in both stores.
    EXPECT_EQ(first->GetAccountInfo(t).code, C::SessionRejected);
    EXPECT_TRUE(first->LoginWithEmail("ana@example.com", "brand-new-pass").Ok());
    auto o = Options();
    o.outbox.clear();
    EXPECT_EQ(Open(o)->SendRecoveryMail("ana@example.com").code, C::MailNotAvailable);
}

TEST_P(StoreContractTest, AStrongerCostRehashesAtTheNextLogIn) {
    ASSERT_TRUE(Open()->Register("ana@example.com", "right-password").Ok());
    auto stronger = Options();
    // Raises the hashing cost for this store only; the account was registered at the normal one.
    stronger.opsLimit += 1;
    auto s = Open(stronger);
    EXPECT_TRUE(s->LoginWithEmail("ana@example.com", "right-password").Ok());
    // The log-in at the higher cost must not shut out a store that still has the lower setting, as
    // when servers are changed over one by one.
    EXPECT_TRUE(Open()->LoginWithEmail("ana@example.com", "right-password").Ok());
}

TEST_P(StoreContractTest, QuotasAndRateLimitsHoldAcrossBothAndStaleUploadsExpire) {
    auto o = Options();
    o.maxFilesPerAccount = 2;
    o.maxBytesPerAccount = 100;
    o.registrationsPerOriginPerHour = 2;
    o.recoveryMailsPerAddressPerHour = 1;
    auto first = Open(o), second = Open(o);
    EXPECT_EQ(first->Register("a@example.com", "right-password", "10.0.0.1").code, C::Ok);
    EXPECT_EQ(second->Register("b@example.com", "right-password", "10.0.0.1").code, C::Ok);
    // The third registration from one origin within the hour, though no single store has seen more
    // than two. The next line shows that another origin has its own count.
    EXPECT_EQ(first->Register("c@example.com", "right-password", "10.0.0.1").code, C::TooManyRequests);
    EXPECT_EQ(second->Register("c@example.com", "right-password", "10.0.0.2").code, C::Ok);
    EXPECT_EQ(first->SendRecoveryMail("a@example.com").code, C::Ok);
    EXPECT_EQ(second->SendRecoveryMail("A@example.com").code, C::TooManyRequests);

    std::string t = first->LoginWithEmail("a@example.com", "right-password").value.sessionToken;
    auto slots = first->BeginUpload(t, {"a.dat", "b.dat"});
    ASSERT_TRUE(slots.Ok());
    // Slots already begun count towards the two files allowed, even though nothing has been stored
    // yet.
    EXPECT_EQ(second->BeginUpload(t, {"c.dat"}).code, C::QuotaExceeded);
    EXPECT_TRUE(second->PutFile(t, slots.value[0].uploadHandle, std::string(80, 'x')).Ok());
    // 80 + 30 would make 110 bytes of the 100 allowed. The refusal leaves the slot usable, and the
    // next line fills the limit exactly with 80 + 20, which is accepted.
    EXPECT_EQ(first->PutFile(t, slots.value[1].uploadHandle, std::string(30, 'y')).code, C::QuotaExceeded);
    EXPECT_TRUE(first->PutFile(t, slots.value[1].uploadHandle, std::string(20, 'y')).Ok());
    // Unfinished for too long: gone, and the names are free again.
    now += 16 * kMinute;
    EXPECT_EQ(second->FinalizeUpload(t, {"a.dat"}).code, C::NoPendingUpload);
    EXPECT_EQ(second->PutFile(t, slots.value[1].uploadHandle, "z").code, C::NotFound);
    // While the first upload was pending this name was taken; that it can be begun again shows the
    // expired slot no longer holds it.
    auto again = second->BeginUpload(t, {"a.dat"});
    ASSERT_TRUE(again.Ok()) << again.report;
}

TEST_P(StoreContractTest, ScoresNeedANamedAccountAndAKnownBoardAndTheClockNeverRunsBack) {
    auto o = Options();
    o.boards = {"level_classic_1", "online_normal"};
    o.clockNeverBack = true;
    auto first = Open(o), second = Open(o);
    std::string t = Account(*first, "ana@example.com");
    EXPECT_EQ(second->UpdateStatistics(t, {{"level_classic_1", 5}}).code, C::NameNeeded);
    ASSERT_TRUE(second->UpdateDisplayName(t, "Ana").Ok());
    EXPECT_TRUE(second->UpdateStatistics(t, {{"level_classic_1", 5}}).Ok());
    // The name has the form of a level board but is not in the list set above, and both writing
    // and reading refuse it.
    EXPECT_EQ(first->UpdateStatistics(t, {{"level_classic_9", 5}}).code, C::InvalidStatistic);
    EXPECT_EQ(first->GetLeaderboard("level_classic_9", 0, 10).code, C::InvalidStatistic);
    EXPECT_EQ(first->GetLeaderboard("level_classic_1", 0, 10).value.entries.size(), 1u);
    // Names are one name whatever their case or composition.
    std::string bo = Account(*second, "bo@example.com");
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break, the "a" of "and" would become part of \x91.
    ASSERT_TRUE(first->UpdateDisplayName(bo, "\xc3\x91" "and\xc3\xba").Ok());  // Ñandú, composed
    std::string cy = Account(*first, "cy@example.com");
    EXPECT_EQ(second->UpdateDisplayName(cy, "n\xcc\x83" "andu\xcc\x81").code, C::NameTaken);  // ñandú, decomposed
    EXPECT_EQ(first->GetTime().value, now);
    std::int64_t answered = now;
    now -= 60 * 1000;
    // The clock has gone back a minute, yet the time given stays at the latest one already
    // answered.
    EXPECT_EQ(second->GetTime().value, answered);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreContractTest, testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const testing::TestParamInfo<Kind>& info) {
                             // These names end the test names, as in "SomeCase/Postgres", and
                             // gtest allows only letters, digits and underscores in them.
                             return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
                         });

// What only the PostgreSQL store has to show: its schema, and guesses that
// arrive at once through several processes.
BackendStore::Options PgOptions(std::int64_t& now) {
    auto o = BackendStore::ForTests("");
    // Holds a reference to the caller's variable, which must outlive the store. The threaded cases
    // leave it unchanged while their threads run.
    o.clockMs = [&now] { return now; };
    return o;
}

TEST(PgStore, ServersStartingAtOnceMakeTheSchemaOnceAndANewerOneIsRefused) {
    ZQ_PG_DATABASE(db);
    std::int64_t now = kSundayNight;
    std::atomic<int> opened{0};
    std::vector<std::thread> starting;
    for (int i = 0; i < 4; ++i)
        starting.emplace_back([&] {
            PgBackendStore store(db, PgOptions(now), 1);
            // Reached only if the constructor returned. An exception leaving the thread would end
            // the whole test program, not just this case.
            ++opened;
        });
    for (auto& t : starting) t.join();
    EXPECT_EQ(opened.load(), 4);
    pg::Connection c(db);
    auto v = c.Run("SELECT version FROM zq_schema");
    // Four servers started together, yet there must be one version row, not one for each.
    ASSERT_EQ(v.Rows(), 1);
    EXPECT_EQ(v.Int(0, 0), PgBackendStore::kSchemaVersion);
    {
        PgBackendStore store(db, PgOptions(now));
        ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    }
    // A restart keeps what is there.
    EXPECT_TRUE(PgBackendStore(db, PgOptions(now)).LoginWithEmail("ana@example.com", "right-password").Ok());
    c.Exec("UPDATE zq_schema SET version = 99");
    try {
        PgBackendStore newer(db, PgOptions(now));
        // Reached only if the constructor accepted the version, so a missing exception is reported
        // as a failure.
        ADD_FAILURE() << "a newer schema was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("newer than this server"), std::string::npos) << e.what();
    }
}

// A database of the schema before the boards' counting trees gets them filled
// from the scores it holds, in the upgrade's one transaction.
TEST(PgStore, AnOlderSchemaGetsItsBoardsCountedFromItsScores) {
    ZQ_PG_DATABASE(db);
    std::int64_t now = kSundayNight;
    std::vector<std::string> tokens;
    {
        PgBackendStore store(db, PgOptions(now));
        for (int i = 0; i < 12; ++i) {
            std::string email = "p" + std::to_string(i) + "@example.com";
            ASSERT_TRUE(store.Register(email, "right-password").Ok());
            tokens.push_back(store.LoginWithEmail(email, "right-password").value.sessionToken);
            ASSERT_TRUE(store.UpdateDisplayName(tokens.back(), "Player " + std::to_string(i)).Ok());
            // Scores run 0, 2, 4, 1, 3 and repeat, so every value is shared by two or three of the
            // twelve players, who wrote two seconds apart.
            ASSERT_TRUE(store.UpdateStatistics(tokens.back(), {{"level_classic_1", (i * 7) % 5}}).Ok());
            now += 400;
        }
    }
    pg::Connection c(db);
    // Puts the database back to version 1 while no store is open on it; the store opened next does
    // the upgrade in its constructor.
    c.Exec("DROP TABLE board_buckets; UPDATE zq_schema SET version = 1");
    PgBackendStore store(db, PgOptions(now));
    EXPECT_EQ(c.Run("SELECT version FROM zq_schema").Int(0, 0), PgBackendStore::kSchemaVersion);
    auto plain = store.GetLeaderboard("level_classic_1", 0, 20).value.entries;
    ASSERT_EQ(plain.size(), tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        auto mine = store.GetLeaderboardAroundPlayer(tokens[i], "level_classic_1", 1).value.entries;
        ASSERT_EQ(mine.size(), 1u);
        // Ties the rank to the list read from the top: each player's position must lead back to
        // that same player.
        EXPECT_EQ(plain[mine[0].position].displayName, "Player " + std::to_string(i));
    }
    auto deep = store.GetLeaderboard("level_classic_1", 9, 5).value.entries;
    // Twelve entries from position 9 leave three. The first is Player 0, the earliest of the three
    // who scored 0.
    ASSERT_EQ(deep.size(), 3u);
    EXPECT_EQ(deep[0].displayName, plain[9].displayName);
}

TEST(PgStore, GuessersAtOnceThroughTwoProcessesGetFiveTriesInAll) {
    ZQ_PG_DATABASE(db);
    std::int64_t now = kSundayNight;
    PgBackendStore first(db, PgOptions(now)), second(db, PgOptions(now));
    ASSERT_TRUE(first.Register("ana@example.com", "right-password").Ok());
    std::atomic<int> checked{0}, locked{0}, other{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < 6; ++i)
        guessers.emplace_back([&, i] {
            auto& s = i % 2 ? second : first;
            for (int k = 0; k < 5; ++k) {
                // Each guess is a different string, so the count can't depend on repeating one
                // wrong password.
                int code = s.LoginWithEmail("ana@example.com", "guess-" + std::to_string(i * 10 + k)).code;
                (code == C::InvalidCredentials ? checked : code == C::TooManyAttempts ? locked : other)++;
            }
        });
    for (auto& t : guessers) t.join();
    EXPECT_EQ(checked.load(), 5);
    // 6 threads with 5 guesses make 30 tries: 5 are checked and the other 25 are turned away.
    // Checking the count and adding to it separately would let more through.
    EXPECT_EQ(locked.load(), 25);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(second.LoginWithEmail("ana@example.com", "right-password").code, C::TooManyAttempts);
}

}  // namespace
