// The service code's own rules, straight on the store: what it keeps on disk,
// throttling, sessions, weeks, ranks and the atomic consume.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/hosted/BackendStore.h"

namespace {

using namespace platform;
namespace C = BackendCode;

// 2026-12-27 is a Sunday.
constexpr std::int64_t kSundayNight = 1798415940000;  // 2026-12-27 23:59:00 UTC
// Times are in milliseconds, like the store's clock.
constexpr std::int64_t kMinute = 60 * 1000;

// Gives each test an empty directory and a clock it moves by hand, so expiry, throttling and week
// changes need no waiting.
class BackendStoreTest : public testing::Test {
protected:
    // The process id and the test name keep tests that run at the same time out of each other's
    // files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("zq-store-" + std::to_string(::getpid()) + "-" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name());
    std::int64_t now = kSundayNight;
    // Clears what an aborted run may have left under the same name. The directory is not created
    // again here, so the store has to do that.
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    BackendStore::Options Options() {
        auto o = BackendStore::ForTests(dir / "backend.db");
        // The store reads now through this pointer each time it asks for the time, so a test moves
        // the clock by changing the field. The store must not outlive the fixture.
        o.clockMs = [this] { return now; };
        return o;
    }
    // Reads raw bytes, as database files are not text. A file that cannot be opened gives an empty
    // string, so a search that expects nothing proves little unless another one finds something.
    std::string FileText(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(BackendStoreTest, DatabaseIsOwnerOnlyAndHoldsNoPasswordOrTokenInTheClear) {
    std::string token;
    {
        BackendStore store(Options());
        ASSERT_TRUE(store.Register("ana@example.com", "plain-secret-77").Ok());
        auto s = store.LoginWithEmail("ana@example.com", "plain-secret-77");
        ASSERT_TRUE(s.Ok());
        token = s.value.sessionToken;
        EXPECT_EQ(token.size(), 64u);
        ASSERT_TRUE(store.LoginWithToken(token).Ok());
        // The write-ahead log holds recently committed pages, so it needs the same owner-only mode
        // as the database. It is checked while the store is open because SQLite normally removes
        // it when the last connection closes.
        for (const char* f : {"backend.db", "backend.db-wal"}) {
            struct stat st {};
            ASSERT_EQ(::stat((dir / f).c_str(), &st), 0) << f;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
        }
        std::string disk = FileText(dir / "backend.db") + FileText(dir / "backend.db-wal");
        EXPECT_EQ(disk.find("plain-secret-77"), std::string::npos);
        EXPECT_EQ(disk.find(token), std::string::npos);
        // The prefix of an Argon2id hash must be there. It shows that the account's record is in
        // the searched bytes, so the two absences above mean something.
        EXPECT_NE(disk.find("$argon2id$"), std::string::npos);
    }
    // Closing the store moves the log's content into the main file, so that file is searched again
    // by itself.
    std::string disk = FileText(dir / "backend.db");
    EXPECT_EQ(disk.find("plain-secret-77"), std::string::npos);
    EXPECT_EQ(disk.find(token), std::string::npos);
}

// Both addresses must give the same six codes: five times InvalidCredentials, then
// TooManyAttempts. A difference would tell a caller which emails have an account.
TEST_F(BackendStoreTest, BurstOfWrongPasswordsIsThrottledAlikeForUnknownEmails) {
    BackendStore store(Options());
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    for (const char* email : {"ana@example.com", "ghost@example.com"}) {
        std::vector<int> codes;
        for (int i = 0; i < 5; ++i)
            codes.push_back(store.LoginWithEmail(email, "wrong-guess").code);
        // The sixth try uses the right password on purpose: once the limit is reached, even that
        // is refused for the registered address.
        codes.push_back(store.LoginWithEmail(email, "right-password").code);
        EXPECT_EQ(codes, (std::vector<int>{C::InvalidCredentials, C::InvalidCredentials,
                                           C::InvalidCredentials, C::InvalidCredentials,
                                           C::InvalidCredentials, C::TooManyAttempts}))
            << email;
    }
    // Still blocked after 4 minutes and open again after 4 + 2 = 6. The refused try in between
    // must not push the end of the block beyond that.
    now += 4 * kMinute;
    EXPECT_EQ(store.LoginWithEmail("ana@example.com", "right-password").code, C::TooManyAttempts);
    now += 2 * kMinute;
    EXPECT_TRUE(store.LoginWithEmail("ana@example.com", "right-password").Ok());
    // A success clears the count.
    for (int i = 0; i < 4; ++i) store.LoginWithEmail("ana@example.com", "wrong-guess");
    // Four failures are one short of the five that block, so the right password still gets in.
    EXPECT_TRUE(store.LoginWithEmail("ana@example.com", "right-password").Ok());
    EXPECT_EQ(store.LoginWithEmail("ana@example.com", "wrong-guess").code, C::InvalidCredentials);
}

TEST_F(BackendStoreTest, SessionsExpireAreRevokedAndOnlyTheirHashIsLookedUp) {
    BackendStore store(Options());
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    auto s = store.LoginWithEmail("ana@example.com", "right-password");
    ASSERT_TRUE(s.Ok());
    EXPECT_TRUE(store.GetAccountInfo(s.value.sessionToken).Ok());
    // An empty token, two of the right length that were never issued, and the real one without its
    // first character must all get the same SessionRejected.
    for (std::string bad : {std::string(), std::string(64, 'z'), s.value.sessionToken.substr(1),
                            std::string(64, '0')})
        EXPECT_EQ(store.GetAccountInfo(bad).code, C::SessionRejected);
    // 31 days are 2,678,400,000 ms, more than a 32-bit int holds, so the sum is done in 64 bits.
    now += 31LL * 24 * 60 * kMinute;
    EXPECT_EQ(store.GetAccountInfo(s.value.sessionToken).code, C::SessionRejected);
    // The first session has expired, so logging out needs a fresh one.
    auto t = store.LoginWithEmail("ana@example.com", "right-password");
    EXPECT_TRUE(store.LogOut(t.value.sessionToken).Ok());
    EXPECT_EQ(store.GetAccountInfo(t.value.sessionToken).code, C::SessionRejected);
    // Logging out twice is not a silent success: the first call ended the session, so the token is
    // rejected like any unknown one.
    EXPECT_EQ(store.LogOut(t.value.sessionToken).code, C::SessionRejected);
}

// A stored hash cannot be strengthened by itself, since that takes the password. A successful
// login is the moment when the store has it.
TEST_F(BackendStoreTest, AStrongerCostRehashesAtTheNextLogIn) {
    {
        // The account is hashed at the default test cost, and the block closes this store before
        // another opens the same file with a higher one.
        BackendStore store(Options());
        ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    }
    auto stronger = Options();
    stronger.opsLimit += 1;
    BackendStore store(stronger);
    // Both snapshots include the write-ahead log, because a new hash may be there and not yet in
    // the main file.
    std::string before = FileText(dir / "backend.db") + FileText(dir / "backend.db-wal");
    ASSERT_TRUE(store.LoginWithEmail("ana@example.com", "right-password").Ok());
    std::string after = FileText(dir / "backend.db") + FileText(dir / "backend.db-wal");
    // An Argon2 hash string records its pass count as t=. The commas on both sides keep a count
    // such as 2 from matching 20.
    EXPECT_EQ(before.find(",t=" + std::to_string(stronger.opsLimit) + ","), std::string::npos);
    EXPECT_NE(after.find(",t=" + std::to_string(stronger.opsLimit) + ","), std::string::npos);
    // The replaced hash must still accept the same password.
    EXPECT_TRUE(store.LoginWithEmail("ana@example.com", "right-password").Ok());
}

TEST_F(BackendStoreTest, WeeklyScoresOfAnEarlierWeekReadAsAbsent) {
    BackendStore store(Options());
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    std::string t = store.LoginWithEmail("ana@example.com", "right-password").value.sessionToken;
    // One statistic of each kind: online_normal counts for the current week only, while
    // level_classic_3 stays.
    ASSERT_TRUE(store.UpdateStatistics(t, {{"online_normal", 40}, {"level_classic_3", 900}}).Ok());
    EXPECT_EQ(store.GetLeaderboard("online_normal", 0, 20).value.entries.size(), 1u);
    now += kMinute;  // Monday 00:00 UTC
    // The clock went from Sunday 23:59 to Monday 00:00 UTC, and that one minute must raise the
    // week number by exactly one.
    EXPECT_EQ(BackendStore::WeekOf(now), BackendStore::WeekOf(now - kMinute) + 1);
    EXPECT_TRUE(store.GetLeaderboard("online_normal", 0, 20).value.entries.empty());
    // A player without a score this week gets an empty list here, not an entry with value 0.
    EXPECT_TRUE(store.GetLeaderboardAroundPlayer(t, "online_normal", 1).value.entries.empty());
    // An empty list of names asks for all statistics. Two were stored, but last week's is left
    // out, so one comes back.
    auto stats = store.GetStatistics(t, {});
    ASSERT_EQ(stats.value.size(), 1u);
    EXPECT_EQ(stats.value[0].name, "level_classic_3");
    ASSERT_TRUE(store.UpdateStatistics(t, {{"online_normal", 5}}).Ok());
    // The new week's 5 stands by itself; last week's 40 is neither added to it nor kept as the
    // better score.
    EXPECT_EQ(store.GetLeaderboard("online_normal", 0, 20).value.entries.at(0).value, 5);
}

TEST_F(BackendStoreTest, RanksOrderByValueThenByWhoGotThereFirst) {
    BackendStore store(Options());
    std::vector<std::string> tokens;
    // Players 1 and 4 tie at 500 and players 0 and 2 at 300. The earlier one goes first in each
    // pair, which gives the order 1, 4, 0, 2, 3.
    const int values[] = {300, 500, 300, 100, 500};
    for (int i = 0; i < 5; ++i) {
        std::string email = "p" + std::to_string(i) + "@example.com";
        ASSERT_TRUE(store.Register(email, "right-password").Ok());
        tokens.push_back(store.LoginWithEmail(email, "right-password").value.sessionToken);
        ASSERT_TRUE(store.UpdateDisplayName(tokens.back(), "Player " + std::to_string(i)).Ok());
        ASSERT_TRUE(store.UpdateStatistics(tokens.back(), {{"level_classic_1", values[i]}}).Ok());
        // A second between scores gives each a different time, which is what settles the ties.
        now += 1000;
    }
    auto board = store.GetLeaderboard("level_classic_1", 0, 20).value.entries;
    std::vector<std::string> names;
    for (const auto& e : board) names.push_back(e.displayName + ":" + std::to_string(e.position));
    EXPECT_EQ(names, (std::vector<std::string>{"Player 1:0", "Player 4:1", "Player 0:2",
                                               "Player 2:3", "Player 3:4"}));
    // Starting at 3 skips positions 0 to 2 and leaves two of the five entries. Positions count
    // from 0 over the whole board, so the page's first entry says 3, not 0.
    auto page = store.GetLeaderboard("level_classic_1", 3, 20).value.entries;
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].position, 3);
    // With a count of 1 the window is just the player's own entry.
    auto mine = store.GetLeaderboardAroundPlayer(tokens[2], "level_classic_1", 1).value.entries;
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].displayName, "Player 2");
    EXPECT_EQ(mine[0].position, 3);
    // With a count of 3 the player at position 3 sits in the middle, so the window covers
    // positions 2 to 4.
    auto around = store.GetLeaderboardAroundPlayer(tokens[2], "level_classic_1", 3).value.entries;
    ASSERT_EQ(around.size(), 3u);
    EXPECT_EQ(around[0].position, 2);
}

// A player's own entry is read while others score: another connection (a
// second server on the database) moves a rival below the reader just as the
// reader's page is read. The entry is still the reader's.
TEST_F(BackendStoreTest, TheEntryAroundThePlayerIsTheirsWhileAnotherScores) {
    bool armed = false;
    std::function<void()> inTheMiddle;
    BackendStore::Options o = Options();
    o.onStatement = [&](const std::string& sql) {
        // Picks out the statement that reads the page by a piece of its text, so rewording that
        // query means changing this test too. Disarming before the call makes the rival's write
        // happen just once.
        if (armed && sql.find("JOIN accounts") != std::string::npos) {
            armed = false;
            inTheMiddle();
        }
    };
    BackendStore store(o);
    // Opened with plain options, so its own statements do not run the hook.
    BackendStore other(Options());
    std::vector<std::string> tokens;
    for (const char* name : {"Ana", "Beto"}) {
        std::string email = std::string(name) + "@example.com";
        ASSERT_TRUE(store.Register(email, "right-password").Ok());
        tokens.push_back(store.LoginWithEmail(email, "right-password").value.sessionToken);
        ASSERT_TRUE(store.UpdateDisplayName(tokens.back(), name).Ok());
    }
    // Ana has 50 and Beto 30, so Beto starts at position 1.
    ASSERT_TRUE(store.UpdateStatistics(tokens[0], {{"online_normal", 50}}).Ok());
    ASSERT_TRUE(store.UpdateStatistics(tokens[1], {{"online_normal", 30}}).Ok());
    // With 10 points Ana falls below Beto. If the position 1 had been worked out before this write
    // and the page read after it, the entry at 1 would be Ana's.
    inTheMiddle = [&] { EXPECT_TRUE(other.UpdateStatistics(tokens[0], {{"online_normal", 10}}).Ok()); };
    armed = true;
    auto mine = store.GetLeaderboardAroundPlayer(tokens[1], "online_normal", 1);
    // The hook clears the flag, so a flag still set means the write never fell into the middle of
    // the read and the checks below would prove nothing.
    EXPECT_FALSE(armed) << "the page was not read";
    ASSERT_TRUE(mine.Ok());
    ASSERT_EQ(mine.value.entries.size(), 1u);
    EXPECT_EQ(mine.value.entries[0].displayName, "Beto");
    EXPECT_EQ(mine.value.entries[0].value, 30);
    // Value and position both come from the state before the rival's write, so the answer is
    // consistent in itself.
    EXPECT_EQ(mine.value.entries[0].position, 1);
    // The next read sees the rival's new score.
    mine = store.GetLeaderboardAroundPlayer(tokens[1], "online_normal", 1);
    ASSERT_EQ(mine.value.entries.size(), 1u);
    EXPECT_EQ(mine.value.entries[0].displayName, "Beto");
    // Ana now has 10 against Beto's 30, so he leads.
    EXPECT_EQ(mine.value.entries[0].position, 0);
}

// One store is used by eight threads at once. A consume that checked the remaining uses and
// lowered them in separate steps could let two threads take the last one.
TEST_F(BackendStoreTest, ConcurrentConsumesNeverTakeMoreThanTheUses) {
    BackendStore store(Options());
    ASSERT_TRUE(
        store.SeedCatalogue(R"([{"itemId":"gems50","itemClass":"gems","customData":{"key":"50"}}])")
            .Ok());
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    std::string t = store.LoginWithEmail("ana@example.com", "right-password").value.sessionToken;
    // Five uses on a single instance; the returned id is what the threads consume.
    std::string instance = store.GrantItem("ana@example.com", "gems50", 5).value;
    std::atomic<int> ok{0}, refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // The conditional yields one of the two atomics itself, not a copy, and the increment
            // then applies to it.
            for (int k = 0; k < 2; ++k) (store.ConsumeItem(t, instance, 1).Ok() ? ok : refused)++;
        });
    for (auto& th : threads) th.join();
    // 8 threads with 2 tries each make 16 calls: 5 match the uses and the other 11 are refused.
    EXPECT_EQ(ok.load(), 5);
    EXPECT_EQ(refused.load(), 11);
    // An instance with no uses left disappears from the inventory instead of staying with a count
    // of 0.
    EXPECT_TRUE(store.GetInventory(t).value.empty());
}

TEST_F(BackendStoreTest, InputsAreDataNeverSql) {
    // Every statement SQLite runs is seen as its text, before the bound values.
    std::mutex seenMutex;
    // Declared before the store, like the mutex, because the hook refers to both for as long as
    // the store lives.
    std::vector<std::string> seen;
    BackendStore::Options o = Options();
    o.onStatement = [&](const std::string& sql) {
        std::lock_guard lock(seenMutex);
        seen.push_back(sql);
    };
    BackendStore store(o);
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    std::string t = store.LoginWithEmail("ana@example.com", "right-password").value.sessionToken;
    std::string evil = "x'); DROP TABLE accounts; --";
    // The same text serves as key and as value, so both ways into the table are tried.
    ASSERT_TRUE(store.UpdateUserData(t, {{evil, evil}}).Ok());
    EXPECT_EQ(store.GetUserData(t, {evil}).value.at(evil), evil);
    // The name has 24 characters, within the limit of 25, and is accepted as it stands: SQL words
    // in it are no reason to refuse it.
    EXPECT_EQ(store.UpdateDisplayName(t, "Bob; DROP TABLE stats --").code, C::Ok);
    // This address and the board name below fail the format rules, so they get their own error
    // codes instead of a database error.
    EXPECT_EQ(store.LoginWithEmail("ana@example.com' OR '1'='1", "x").code, C::InvalidEmail);
    EXPECT_EQ(store.GetLeaderboard("level_classic_1' OR 1=1", 0, 20).code, C::InvalidStatistic);
    EXPECT_TRUE(store.GetAccountInfo(t).Ok());
    EXPECT_EQ(store.GetAccountInfo(t).value.displayName, "Bob; DROP TABLE stats --");
    // A valid name does get as far as the statistics queries, which gives the search for
    // level_classic_1 below something to test.
    ASSERT_TRUE(store.UpdateStatistics(t, {{"level_classic_1", 77}}).Ok());
    ASSERT_TRUE(store.GetLeaderboard("level_classic_1", 0, 20).Ok());

    // No input, nor any part of one, is in the text of a statement.
    std::lock_guard lock(seenMutex);
    // Makes sure the hook really recorded statements, as the loop would pass on an empty list. No
    // store call may follow while the lock is held, because the hook takes the same mutex.
    ASSERT_GT(seen.size(), 10u);
    for (const std::string& sql : seen)
        for (const char* input : {"ana@example.com", "right-password", "DROP TABLE", "Bob", "OR '1'='1", "level_classic_1"})
            EXPECT_EQ(sql.find(input), std::string::npos) << input << " in: " << sql;
}

TEST_F(BackendStoreTest, OperatorCommandsCheckTheirInput) {
    BackendStore store(Options());
    EXPECT_FALSE(store.SeedCatalogue("not json").Ok());
    // The key in customData has to be a string, so the number 5 is refused; the next entry fails
    // because it has no itemId.
    EXPECT_FALSE(
        store.SeedCatalogue(R"([{"itemId":"a","itemClass":"gems","customData":{"key":5}}])").Ok());
    EXPECT_FALSE(store.SeedCatalogue(R"([{"itemClass":"gems"}])").Ok());
    // The value returned is the number of items seeded. The entry has no customData, so that part
    // is optional.
    EXPECT_EQ(store.SeedCatalogue(R"([{"itemId":"cup","itemClass":"trophy"}])").value, 1);
    // The item exists by now, so NotFound comes from the account. In the sword case below it is
    // the other way round.
    EXPECT_EQ(store.GrantItem("nobody@example.com", "cup", 1).code, C::NotFound);
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    EXPECT_EQ(store.GrantItem("ana@example.com", "sword", 1).code, C::NotFound);
    // Granting zero uses is an invalid request, not a grant that does nothing.
    EXPECT_EQ(store.GrantItem("ana@example.com", "cup", 0).code, C::InvalidRequest);
    // The account was registered in lower case, so the case of the address does not matter.
    EXPECT_TRUE(store.GrantItem("ANA@example.com", "cup", 1).Ok());
}

TEST_F(BackendStoreTest, RecoveryMailGoesOnlyToAnAccountWithASingleUseCode) {
    auto o = Options();
    // Recovery mails are written as files into this directory, where the test can count and read
    // them.
    o.outbox = dir / "outbox";
    BackendStore store(o);
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    // This session is opened before the reset, to show later that the reset ends it.
    std::string t = store.LoginWithEmail("ana@example.com", "right-password").value.sessionToken;
    auto known = store.SendRecoveryMail("ana@example.com");
    auto unknown = store.SendRecoveryMail("ghost@example.com");
    // The caller gets the same code and report for both addresses; only the outbox shows that one
    // of them has an account.
    EXPECT_EQ(known.code, unknown.code);
    EXPECT_EQ(known.report, unknown.report);
    std::vector<std::filesystem::path> mails;
    for (const auto& e : std::filesystem::directory_iterator(o.outbox)) mails.push_back(e.path());
    ASSERT_EQ(mails.size(), 1u);
    struct stat st {};
    ::stat(mails[0].c_str(), &st);
    // The file holds a code that still works, so only its owner may read it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string mail = FileText(mails[0]);
    // The code is the 32 characters right after "hour: ", which is 6 characters long. The wording
    // of the mail is therefore part of what this test relies on.
    std::string code = mail.substr(mail.find("hour: ") + 6, 32);
    std::string disk = FileText(dir / "backend.db") + FileText(dir / "backend.db-wal");
    // The database must not hold the code in readable form, in the main file or in the log.
    EXPECT_EQ(disk.find(code), std::string::npos);
    EXPECT_TRUE(store.ResetPassword(code, "brand-new-pass").Ok());
    // The first reset used the code up, so a second try finds nothing, whatever the new password.
    EXPECT_EQ(store.ResetPassword(code, "another-pass").code, C::NotFound);
    // Whoever was logged in with the old password is logged out by the reset.
    EXPECT_EQ(store.GetAccountInfo(t).code, C::SessionRejected);
    EXPECT_EQ(store.LoginWithEmail("ana@example.com", "right-password").code,
              C::InvalidCredentials);
    EXPECT_TRUE(store.LoginWithEmail("ana@example.com", "brand-new-pass").Ok());
}

TEST_F(BackendStoreTest, NamesAndInputRules) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The bounds are visible in the cases: 2 characters are too few and 3 enough, 25 are allowed
    // and 26 are not. Accented letters pass, while markup, entities, a newline and bytes that are
    // not UTF-8 are refused.
    for (auto c : std::vector<Case>{{"Ana", true},
                                    {"Zoë Ñandú", true},
                                    {"ab", false},
                                    {"<i>x</i>", false},
                                    {"a&amp;b", false},
                                    {"ab\n", false},
                                    {"1234567890123456789012345", true},
                                    {"12345678901234567890123456", false},
                                    {"\xff\xfe\xfd", false}})
        EXPECT_EQ(BackendStore::ValidDisplayName(c.text), c.valid) << c.text;
    // Level numbers start at 1, a challenge needs something after its prefix, and a trailing space
    // is refused rather than trimmed.
    for (auto c : std::vector<Case>{{"level_classic_1", true},
                                    {"level_classic_120", true},
                                    {"level_classic_0", false},
                                    {"challenge_reto_1", true},
                                    {"challenge_", false},
                                    {"online_normal", true},
                                    {"online_weekly", false},
                                    {"level_classic_1 ", false}})
        EXPECT_EQ(BackendStore::ValidStatisticName(c.text), c.valid) << c.text;
    // Separators, a leading dot and an empty name are refused, so a valid name cannot point to
    // another directory or make a hidden file.
    for (auto c : std::vector<Case>{{"SaveCloud.dat", true},
                                    {".hidden", false},
                                    {"a/b", false},
                                    {"..", false},
                                    {"", false}})
        EXPECT_EQ(BackendStore::ValidFileName(c.text), c.valid) << c.text;
}

}  // namespace
