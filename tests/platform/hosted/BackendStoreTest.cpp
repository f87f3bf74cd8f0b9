// The service code's own rules, straight on the store: what it keeps on disk,
// throttling, sessions, weeks, ranks and the atomic consume.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/hosted/BackendStore.h"

namespace {

using namespace platform;
namespace C = BackendCode;

// 2026-12-27 is a Sunday.
constexpr std::int64_t kSundayNight = 1798415940000;  // 2026-12-27 23:59:00 UTC
// Sunday night plus one of these lands on Monday 00:00 UTC, which is how the weekly test crosses
// into the next week.
constexpr std::int64_t kMinute = 60 * 1000;

// Every test gets its own directory and its own hand-moved clock. Stores opened from separate
// `Options()` calls in one test share the same database file and the same `now`, so they behave
// like several servers, or several starts, on one database.
class BackendStoreTest : public testing::Test {
protected:
    // The process id and the test's name keep tests running in parallel processes out of each
    // other's files. GoogleTest builds the fixture inside a running test, so `current_test_info()`
    // is set by the time this initialiser runs.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("zq-store-" + std::to_string(::getpid()) + "-" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name());
    // A plain integer that store calls read through the clock. Tests with threads change it only
    // after joining them, as a change during a call would be a data race.
    std::int64_t now = kSundayNight;
    // Clears what a crashed run with the same process id may have left. The directory is not made
    // here, so a test that needs it before a store opens must create it, as the upgrade test does.
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Each call returns a separate copy, so a test can change limits or add a hook for one store
    // and leave another with the defaults.
    BackendStore::Options Options() {
        auto o = BackendStore::ForTests(dir / "backend.db");
        // The lambda holds the fixture and not a copy of the time, so `now += ...` moves the clock
        // of stores that are already open.
        o.clockMs = [this] { return now; };
        return o;
    }
    // Reads bytes as they are. A file that can't be opened gives an empty string, in which no
    // secret would be found, so a search for something absent needs a check beside it that the
    // file has content.
    std::string FileText(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// Looks at the files twice: while the store is open, when recent writes may sit in the write-ahead
// log, and after it has closed, when the main file is read by itself.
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
        // Both files carry the same rows at different moments, so both must be closed to the group
        // and to others.
        for (const char* f : {"backend.db", "backend.db-wal"}) {
            struct stat st {};
            ASSERT_EQ(::stat((dir / f).c_str(), &st), 0) << f;
            // The mask drops the file type bits that `st_mode` also carries and leaves the nine
            // permission bits.
            EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
        }
        std::string disk = FileText(dir / "backend.db") + FileText(dir / "backend.db-wal");
        EXPECT_EQ(disk.find("plain-secret-77"), std::string::npos);
        EXPECT_EQ(disk.find(token), std::string::npos);
        // Shows that the account's row really is in the text just searched. Without it the two
        // checks above would also pass on empty files.
        EXPECT_NE(disk.find("$argon2id$"), std::string::npos);
    }
    // SQLite normally moves the log into the main file when the last connection closes, so what
    // was in the log is now looked for here.
    std::string disk = FileText(dir / "backend.db");
    EXPECT_EQ(disk.find("plain-secret-77"), std::string::npos);
    EXPECT_EQ(disk.find(token), std::string::npos);
}

// The second address is never registered. It must give the same six codes as the real one, or the
// answers would tell a caller which e-mails have accounts.
TEST_F(BackendStoreTest, BurstOfWrongPasswordsIsThrottledAlikeForUnknownEmails) {
    BackendStore store(Options());
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    for (const char* email : {"ana@example.com", "ghost@example.com"}) {
        std::vector<int> codes;
        for (int i = 0; i < 5; ++i)
            codes.push_back(store.LoginWithEmail(email, "wrong-guess").code);
        // The sixth try has the right password and is still refused: once five have failed, the
        // answer no longer depends on the password. The clock stands still, so all six fall in one
        // window.
        codes.push_back(store.LoginWithEmail(email, "right-password").code);
        EXPECT_EQ(codes, (std::vector<int>{C::InvalidCredentials, C::InvalidCredentials,
                                           C::InvalidCredentials, C::InvalidCredentials,
                                           C::InvalidCredentials, C::TooManyAttempts}))
            << email;
    }
    // Four minutes after the failures the account is still locked. The refused try made here must
    // not restart the wait: the next one comes two minutes later, six after the failures, and
    // succeeds.
    now += 4 * kMinute;
    EXPECT_EQ(store.LoginWithEmail("ana@example.com", "right-password").code, C::TooManyAttempts);
    now += 2 * kMinute;
    EXPECT_TRUE(store.LoginWithEmail("ana@example.com", "right-password").Ok());
    // A success clears the count.
    for (int i = 0; i < 4; ++i) store.LoginWithEmail("ana@example.com", "wrong-guess");
    // Four wrong guesses stay one below the limit of five, so the right password is still looked
    // at.
    EXPECT_TRUE(store.LoginWithEmail("ana@example.com", "right-password").Ok());
    EXPECT_EQ(store.LoginWithEmail("ana@example.com", "wrong-guess").code, C::InvalidCredentials);
}

TEST_F(BackendStoreTest, SessionsExpireAreRevokedAndOnlyTheirHashIsLookedUp) {
    BackendStore store(Options());
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    auto s = store.LoginWithEmail("ana@example.com", "right-password");
    ASSERT_TRUE(s.Ok());
    EXPECT_TRUE(store.GetAccountInfo(s.value.sessionToken).Ok());
    // Four ways to be wrong: empty, 64 characters that are not hex digits, a real token missing
    // its first character, and a token of the right length that was never given out. All get the
    // same code as an expired session.
    for (std::string bad : {std::string(), std::string(64, 'z'), s.value.sessionToken.substr(1),
                            std::string(64, '0')})
        EXPECT_EQ(store.GetAccountInfo(bad).code, C::SessionRejected);
    // 31 days is 2,678,400,000 ms, more than a signed 32-bit integer holds, so the sum has to stay
    // in 64 bits. It shows that a session ends within 31 days, not the exact moment.
    now += 31LL * 24 * 60 * kMinute;
    EXPECT_EQ(store.GetAccountInfo(s.value.sessionToken).code, C::SessionRejected);
    auto t = store.LoginWithEmail("ana@example.com", "right-password");
    EXPECT_TRUE(store.LogOut(t.value.sessionToken).Ok());
    EXPECT_EQ(store.GetAccountInfo(t.value.sessionToken).code, C::SessionRejected);
    // Logging out twice is not a quiet success: the first call ended the session, so the second is
    // refused like any unknown token.
    EXPECT_EQ(store.LogOut(t.value.sessionToken).code, C::SessionRejected);
}

// A stored hash can't be strengthened without the password, and a log-in is when the store has it.
// The account is made at the normal cost, then the same database is opened with a higher one.
TEST_F(BackendStoreTest, AStrongerCostRehashesAtTheNextLogIn) {
    {
        BackendStore store(Options());
        ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    }
    auto stronger = Options();
    // This is Argon2's time cost, which its encoded hash spells out as `t=`. That lets the test
    // read from the file which cost a hash was made with.
    stronger.opsLimit += 1;
    BackendStore store(stronger);
    // Taken after the stronger store has opened but before anyone logs in, so a difference from
    // `after` comes from the log-in and not from opening.
    std::string before = FileText(dir / "backend.db") + FileText(dir / "backend.db-wal");
    ASSERT_TRUE(store.LoginWithEmail("ana@example.com", "right-password").Ok());
    std::string after = FileText(dir / "backend.db") + FileText(dir / "backend.db-wal");
    // The commas on both sides make the match exact: with a limit of 2, `,t=2,` does not match a
    // hash that says `,t=20,`.
    EXPECT_EQ(before.find(",t=" + std::to_string(stronger.opsLimit) + ","), std::string::npos);
    EXPECT_NE(after.find(",t=" + std::to_string(stronger.opsLimit) + ","), std::string::npos);
    // The first log-in was checked against the old hash. This one is checked against the rewritten
    // hash, so a bad rewrite would lock the player out here.
    EXPECT_TRUE(store.LoginWithEmail("ana@example.com", "right-password").Ok());
}

TEST_F(BackendStoreTest, WeeklyScoresOfAnEarlierWeekReadAsAbsent) {
    BackendStore store(Options());
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    std::string t = store.LoginWithEmail("ana@example.com", "right-password").value.sessionToken;
    // Scores are refused with `NameNeeded` until the account has a display name, so this must come
    // before the first `UpdateStatistics`.
    ASSERT_TRUE(store.UpdateDisplayName(t, "Ana").Ok());
    // One weekly statistic and one lasting one go in together, so that the change of week can be
    // seen to hide the first and leave the second.
    ASSERT_TRUE(store.UpdateStatistics(t, {{"online_normal", 40}, {"level_classic_3", 900}}).Ok());
    EXPECT_EQ(store.GetLeaderboard("online_normal", 0, 20).value.entries.size(), 1u);
    now += kMinute;  // Monday 00:00 UTC
    // Weeks turn on Monday at 00:00 UTC: one minute apart, the two times already belong to
    // consecutive weeks.
    EXPECT_EQ(BackendStore::WeekOf(now), BackendStore::WeekOf(now - kMinute) + 1);
    EXPECT_TRUE(store.GetLeaderboard("online_normal", 0, 20).value.entries.empty());
    EXPECT_TRUE(store.GetLeaderboardAroundPlayer(t, "online_normal", 1).value.entries.empty());
    // An empty list of names asks for all of the player's statistics. Of the two written, last
    // week's `online_normal` is left out and no longer counts as a value.
    auto stats = store.GetStatistics(t, {});
    ASSERT_EQ(stats.value.size(), 1u);
    EXPECT_EQ(stats.value[0].name, "level_classic_3");
    ASSERT_TRUE(store.UpdateStatistics(t, {{"online_normal", 5}}).Ok());
    // The new week starts from nothing: the board shows 5, with no trace of the 40 from the week
    // before.
    EXPECT_EQ(store.GetLeaderboard("online_normal", 0, 20).value.entries.at(0).value, 5);
}

// Two pairs of equal scores, 500 for players 1 and 4 and 300 for players 0 and 2, make the tie
// rule visible: the earlier score ranks higher.
TEST_F(BackendStoreTest, RanksOrderByValueThenByWhoGotThereFirst) {
    BackendStore store(Options());
    std::vector<std::string> tokens;
    const int values[] = {300, 500, 300, 100, 500};
    for (int i = 0; i < 5; ++i) {
        std::string email = "p" + std::to_string(i) + "@example.com";
        ASSERT_TRUE(store.Register(email, "right-password").Ok());
        tokens.push_back(store.LoginWithEmail(email, "right-password").value.sessionToken);
        ASSERT_TRUE(store.UpdateDisplayName(tokens.back(), "Player " + std::to_string(i)).Ok());
        ASSERT_TRUE(store.UpdateStatistics(tokens.back(), {{"level_classic_1", values[i]}}).Ok());
        // Puts a second between scores so that ties have different times. Player 1 reaches 500
        // three seconds before player 4 and must come first.
        now += 1000;
    }
    auto board = store.GetLeaderboard("level_classic_1", 0, 20).value.entries;
    std::vector<std::string> names;
    for (const auto& e : board) names.push_back(e.displayName + ":" + std::to_string(e.position));
    // Positions count from 0, and tied players get separate positions instead of sharing one.
    EXPECT_EQ(names, (std::vector<std::string>{"Player 1:0", "Player 4:1", "Player 0:2",
                                               "Player 2:3", "Player 3:4"}));
    // The second argument is the first position wanted. From 3 on a board of five, only positions
    // 3 and 4 are left, although 20 were asked for.
    auto page = store.GetLeaderboard("level_classic_1", 3, 20).value.entries;
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].position, 3);
    // With a count of 1 the window around the player is the player's own entry, which is how a
    // single rank is read.
    auto mine = store.GetLeaderboardAroundPlayer(tokens[2], "level_classic_1", 1).value.entries;
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].displayName, "Player 2");
    EXPECT_EQ(mine[0].position, 3);
    // A count of 3 puts the player in the middle: player 2 stands at position 3, so the window
    // runs from 2 to 4.
    auto around = store.GetLeaderboardAroundPlayer(tokens[2], "level_classic_1", 3).value.entries;
    ASSERT_EQ(around.size(), 3u);
    EXPECT_EQ(around[0].position, 2);
}

// A player's own entry is read while others score: another connection (a
// second server on the database) moves a rival below the reader just as the
// reader's rank is counted. The entry and its position are still the reader's.
TEST_F(BackendStoreTest, TheEntryAroundThePlayerIsTheirsWhileAnotherScores) {
    bool armed = false;
    std::function<void()> inTheMiddle;
    BackendStore::Options o = Options();
    // The hook runs in the middle of the read, on the reader's own thread, which makes the
    // interleaving exact and needs no timing. It disarms before calling on, so the rival's score
    // lands once and the later read goes undisturbed.
    o.onStatement = [&](const std::string& sql) {
        if (armed && sql.find("FROM board_buckets") != std::string::npos) {
            armed = false;
            inTheMiddle();
        }
    };
    BackendStore store(o);
    // A second connection to the same file, without the hook. Its write therefore can't set off
    // the hook again.
    BackendStore other(Options());
    std::vector<std::string> tokens;
    for (const char* name : {"Ana", "Beto"}) {
        std::string email = std::string(name) + "@example.com";
        ASSERT_TRUE(store.Register(email, "right-password").Ok());
        tokens.push_back(store.LoginWithEmail(email, "right-password").value.sessionToken);
        ASSERT_TRUE(store.UpdateDisplayName(tokens.back(), name).Ok());
    }
    ASSERT_TRUE(store.UpdateStatistics(tokens[0], {{"online_normal", 50}}).Ok());
    ASSERT_TRUE(store.UpdateStatistics(tokens[1], {{"online_normal", 30}}).Ok());
    // Set only now, when both accounts and scores exist; until then `armed` is false and the empty
    // function is not called. Ana falls from 50 to 10, below Beto's 30. The write has to succeed
    // while the read is still open, so a read that locked out writers would fail here.
    inTheMiddle = [&] { EXPECT_TRUE(other.UpdateStatistics(tokens[0], {{"online_normal", 10}}).Ok()); };
    armed = true;
    auto mine = store.GetLeaderboardAroundPlayer(tokens[1], "online_normal", 1);
    // The hook clears the flag when it fires. If it is still set, the statement's text no longer
    // matches the search and the checks below would prove nothing about the interleaving.
    EXPECT_FALSE(armed) << "the rank was not counted";
    ASSERT_TRUE(mine.Ok());
    ASSERT_EQ(mine.value.entries.size(), 1u);
    EXPECT_EQ(mine.value.entries[0].displayName, "Beto");
    EXPECT_EQ(mine.value.entries[0].value, 30);
    // The rank belongs to the same moment as the entry: Ana still counts with 50, so Beto is
    // second, at position 1. Mixing old and new data could give position 0, or Ana's entry in
    // place of Beto's.
    EXPECT_EQ(mine.value.entries[0].position, 1);
    // The next read sees the rival's new score.
    mine = store.GetLeaderboardAroundPlayer(tokens[1], "online_normal", 1);
    ASSERT_EQ(mine.value.entries.size(), 1u);
    EXPECT_EQ(mine.value.entries[0].displayName, "Beto");
    EXPECT_EQ(mine.value.entries[0].position, 0);
}

TEST_F(BackendStoreTest, ConcurrentConsumesNeverTakeMoreThanTheUses) {
    BackendStore store(Options());
    ASSERT_TRUE(
        store.SeedCatalogue(R"([{"itemId":"gems50","itemClass":"gems","customData":{"key":"50"}}])")
            .Ok());
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    std::string t = store.LoginWithEmail("ana@example.com", "right-password").value.sessionToken;
    // The value returned names this one grant, and it is what `ConsumeItem` takes, not the
    // catalogue's item id.
    std::string instance = store.GrantItem("ana@example.com", "gems50", 5).value;
    std::atomic<int> ok{0}, refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // Eight threads with two tries each make 16 attempts on 5 uses. If checking and
            // subtracting were separate steps, two threads could both see the last use and both
            // take it.
            for (int k = 0; k < 2; ++k) (store.ConsumeItem(t, instance, 1).Ok() ? ok : refused)++;
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(ok.load(), 5);
    // 16 attempts less 5 uses leaves 11 refusals, so no attempt is lost or counted twice.
    EXPECT_EQ(refused.load(), 11);
    // An item whose uses have run out leaves the inventory; it does not stay there with a count of
    // 0.
    EXPECT_TRUE(store.GetInventory(t).value.empty());
}

TEST_F(BackendStoreTest, InputsAreDataNeverSql) {
    // Every statement SQLite runs is seen as its text, before the bound values.
    std::mutex seenMutex;
    // Declared before the store, as is the mutex, so both are destroyed after it and the hook
    // stays valid if closing the store runs statements.
    std::vector<std::string> seen;
    BackendStore::Options o = Options();
    o.onStatement = [&](const std::string& sql) {
        std::lock_guard lock(seenMutex);
        seen.push_back(sql);
    };
    BackendStore store(o);
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    std::string t = store.LoginWithEmail("ana@example.com", "right-password").value.sessionToken;
    // The quote would end a string literal and the dashes would comment out the rest, if this were
    // ever pasted into a statement.
    std::string evil = "x'); DROP TABLE accounts; --";
    // Used as key and as value, so both columns are tried, and the next line shows that it comes
    // back unchanged.
    ASSERT_TRUE(store.UpdateUserData(t, {{evil, evil}}).Ok());
    EXPECT_EQ(store.GetUserData(t, {evil}).value.at(evil), evil);
    // A legal name: it has 24 characters of the 25 allowed and no markup. It is stored as it is,
    // while the e-mail and the statistic below are refused by their own format rules.
    EXPECT_EQ(store.UpdateDisplayName(t, "Bob; DROP TABLE stats --").code, C::Ok);
    EXPECT_EQ(store.LoginWithEmail("ana@example.com' OR '1'='1", "x").code, C::InvalidEmail);
    EXPECT_EQ(store.GetLeaderboard("level_classic_1' OR 1=1", 0, 20).code, C::InvalidStatistic);
    EXPECT_TRUE(store.GetAccountInfo(t).Ok());
    EXPECT_EQ(store.GetAccountInfo(t).value.displayName, "Bob; DROP TABLE stats --");
    ASSERT_TRUE(store.UpdateStatistics(t, {{"level_classic_1", 77}}).Ok());
    ASSERT_TRUE(store.GetLeaderboard("level_classic_1", 0, 20).Ok());

    // No input, nor any part of one, is in the text of a statement.
    std::lock_guard lock(seenMutex);
    // Guards against a hook that sees nothing, which would let the loop below pass without a
    // check. The lock is held from here to the end of the test, so a store call added below it
    // would block in the hook on the same mutex.
    ASSERT_GT(seen.size(), 10u);
    for (const std::string& sql : seen)
        for (const char* input : {"ana@example.com", "right-password", "DROP TABLE accounts",
                                  "DROP TABLE stats", "Bob", "OR '1'='1", "level_classic_1"})
            EXPECT_EQ(sql.find(input), std::string::npos) << input << " in: " << sql;
}

TEST_F(BackendStoreTest, OperatorCommandsCheckTheirInput) {
    BackendStore store(Options());
    EXPECT_FALSE(store.SeedCatalogue("not json").Ok());
    // A value in `customData` must be a string: the number 5 is refused, where the consume test
    // seeds the same shape with "50".
    EXPECT_FALSE(
        store.SeedCatalogue(R"([{"itemId":"a","itemClass":"gems","customData":{"key":5}}])").Ok());
    EXPECT_FALSE(store.SeedCatalogue(R"([{"itemClass":"gems"}])").Ok());
    // On success the value is the number of items seeded.
    EXPECT_EQ(store.SeedCatalogue(R"([{"itemId":"cup","itemClass":"trophy"}])").value, 1);
    EXPECT_EQ(store.GrantItem("nobody@example.com", "cup", 1).code, C::NotFound);
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    EXPECT_EQ(store.GrantItem("ana@example.com", "sword", 1).code, C::NotFound);
    // The account and the item both exist here, so the refusal is for the count: a grant needs at
    // least one use.
    EXPECT_EQ(store.GrantItem("ana@example.com", "cup", 0).code, C::InvalidRequest);
    // E-mails are matched without regard to case, so this finds the account registered in lower
    // case.
    EXPECT_TRUE(store.GrantItem("ANA@example.com", "cup", 1).Ok());
}

TEST_F(BackendStoreTest, RecoveryMailGoesOnlyToAnAccountWithASingleUseCode) {
    auto o = Options();
    // Mails are written as files into this directory, which lets the test count and read them.
    o.outbox = dir / "outbox";
    BackendStore store(o);
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    std::string t = store.LoginWithEmail("ana@example.com", "right-password").value.sessionToken;
    // Both addresses must get the same code and the same report. The difference shows only in the
    // outbox, where the unknown address leaves no file.
    auto known = store.SendRecoveryMail("ana@example.com");
    auto unknown = store.SendRecoveryMail("ghost@example.com");
    EXPECT_EQ(known.code, unknown.code);
    EXPECT_EQ(known.report, unknown.report);
    std::vector<std::filesystem::path> mails;
    for (const auto& e : std::filesystem::directory_iterator(o.outbox)) mails.push_back(e.path());
    ASSERT_EQ(mails.size(), 1u);
    // Zeroed first, so if `stat` fails the mode reads as 0 and the check below fails too.
    struct stat st {};
    ::stat(mails[0].c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string mail = FileText(mails[0]);
    // The code is the 32 characters after "hour: ", a marker 6 characters long. A change to the
    // mail's wording before the code has to be followed here.
    std::string code = mail.substr(mail.find("hour: ") + 6, 32);
    std::string disk = FileText(dir / "backend.db") + FileText(dir / "backend.db-wal");
    // Like tokens and passwords, the recovery code must not be readable in the database.
    EXPECT_EQ(disk.find(code), std::string::npos);
    // A reset does three things, checked in turn: it uses up the code, ends sessions opened before
    // it, and replaces the old password.
    EXPECT_TRUE(store.ResetPassword(code, "brand-new-pass").Ok());
    EXPECT_EQ(store.ResetPassword(code, "another-pass").code, C::NotFound);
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
    // Lengths run from 3 to 25 characters, so 25 digits pass and 26 don't. "ab\n" has three
    // characters and fails for its line break, and the last case has three bytes that are not
    // valid UTF-8.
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
    // This judges the form of a name, not whether the board exists: `challenge_reto_1` passes
    // here, yet a store given a list of boards refuses it. Levels count from 1, and a trailing
    // space is not trimmed away.
    for (auto c : std::vector<Case>{{"level_classic_1", true},
                                    {"level_classic_120", true},
                                    {"level_classic_0", false},
                                    {"challenge_reto_1", true},
                                    {"challenge_", false},
                                    {"online_normal", true},
                                    {"online_weekly", false},
                                    {"level_classic_1 ", false}})
        EXPECT_EQ(BackendStore::ValidStatisticName(c.text), c.valid) << c.text;
    // A leading dot, a slash or an empty name is refused, so a name can't point to another
    // directory.
    for (auto c : std::vector<Case>{{"SaveCloud.dat", true},
                                    {".hidden", false},
                                    {"a/b", false},
                                    {"..", false},
                                    {"", false}})
        EXPECT_EQ(BackendStore::ValidFileName(c.text), c.valid) << c.text;
}

}  // namespace

namespace {

// Accounts with display names, as the boards need them.
std::vector<std::string> NamedAccounts(BackendStore& store, int count, const std::string& prefix = "p") {
    // Tokens come back in the order the accounts are made, so index i belongs to "p player i" with
    // the default prefix.
    std::vector<std::string> tokens;
    for (int i = 0; i < count; ++i) {
        std::string email = prefix + std::to_string(i) + "@example.com";
        // `ASSERT_*` returns without a value and so can't be used in a function that returns one.
        // A failure here is recorded and the function goes on.
        EXPECT_TRUE(store.Register(email, "right-password").Ok());
        tokens.push_back(store.LoginWithEmail(email, "right-password").value.sessionToken);
        EXPECT_TRUE(store.UpdateDisplayName(tokens.back(), prefix + " player " + std::to_string(i)).Ok());
    }
    return tokens;
}

}  // namespace

// Guessers in parallel, on a known and on an unknown e-mail: whatever the
// interleaving, 5 passwords are checked in 5 minutes, and then not even the
// right one is looked at.
TEST_F(BackendStoreTest, ParallelGuessersGetFiveTriesInAllPerFiveMinutes) {
    BackendStore store(Options());
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    for (const char* email : {"ana@example.com", "ghost@example.com"}) {
        // `other` catches every remaining code, such as one from a busy database, so an error
        // can't pass as a refusal.
        std::atomic<int> checked{0}, refused{0}, other{0};
        std::vector<std::thread> guessers;
        for (int t = 0; t < 8; ++t)
            guessers.emplace_back([&, t] {
                for (int k = 0; k < 12; ++k) {
                    // Each guess is different: thread 3 at k = 4 sends "guess-304", and k stays
                    // below 100, so numbers of different threads never meet.
                    int code = store.LoginWithEmail(email, "guess-" + std::to_string(t * 100 + k)).code;
                    (code == C::InvalidCredentials ? checked : code == C::TooManyAttempts ? refused : other)++;
                }
            });
        for (auto& g : guessers) g.join();
        // Exactly 5, not about 5. If a try were counted only after its password had been checked,
        // several threads could pass the limit together and more than five would be checked.
        EXPECT_EQ(checked.load(), 5) << email;
        EXPECT_EQ(refused.load(), 8 * 12 - 5) << email;
        EXPECT_EQ(other.load(), 0) << email;
    }
    EXPECT_EQ(store.LoginWithEmail("ana@example.com", "right-password").code, C::TooManyAttempts);
    // All tries were made at one instant, so this is exactly five minutes later: the lock has
    // ended at the limit itself, not one step after it.
    now += 5 * kMinute;
    EXPECT_TRUE(store.LoginWithEmail("ana@example.com", "right-password").Ok());
}

TEST_F(BackendStoreTest, EachLimitRefusesWithItsCode) {
    auto o = Options();
    o.outbox = dir / "outbox";
    // Small limits let a few short files reach them.
    o.maxFilesPerAccount = 2;
    o.maxBytesPerAccount = 1000;
    std::string why;
    // The boards come from the game's own content in the source tree, so the good and bad names
    // below depend on what that content holds. `why` says what failed if it can't be read.
    auto boards = BackendStore::BoardsOfContent(std::filesystem::path(ZQ_SOURCE_DIR) / "content" / "data", why);
    ASSERT_TRUE(boards) << why;
    o.boards = *boards;
    BackendStore store(o);

    // Recovery mails: 3 an hour for one address, known or not.
    ASSERT_TRUE(store.Register("ana@example.com", "right-password").Ok());
    for (const char* email : {"ana@example.com", "ghost@example.com"}) {
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(store.SendRecoveryMail(email).Ok()) << email;
        EXPECT_EQ(store.SendRecoveryMail(email).code, C::TooManyRequests) << email;
    }
    // The limit is kept per address: two others have used theirs up and this one can still ask.
    EXPECT_TRUE(store.SendRecoveryMail("bo@example.com").Ok());
    std::size_t mails = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(o.outbox)) ++mails;
    // These are the three accepted for ana. The unregistered addresses used up their allowance, or
    // got an Ok, without a mail being written.
    EXPECT_EQ(mails, 3u);

    // Registrations: 10 an hour from one address; an IPv6 address counts by its /64.
    struct Origin {
        std::string address;
        int allowed;
    };
    // Numbers every new e-mail, so a refusal can't come from an address that is already
    // registered.
    int made = 0;
    // The order of rows matters. The third shares its /64 with the second, which has spent all
    // ten, so it gets none; the fourth differs in the fourth group and starts fresh. The fifth is
    // the first row's IPv4 address written as IPv6 and counts as the same. With no address there
    // is no limit, so 12 pass.
    for (const auto& [address, allowed] : std::vector<Origin>{{"203.0.113.7", 10},
                                                              {"2001:db8:1:2::1", 10},
                                                              {"2001:db8:1:2:ffff::9", 0},
                                                              {"2001:db8:1:3::1", 10},
                                                              {"::ffff:203.0.113.7", 0},
                                                              {"", 12}}) {
        for (int i = 0; i < allowed; ++i)
            EXPECT_TRUE(store.Register("n" + std::to_string(made++) + "@example.com", "right-password", address).Ok())
                << address << " " << i;
        if (!address.empty()) {
            EXPECT_EQ(store.Register("x" + std::to_string(made++) + "@example.com", "right-password", address).code,
                      C::TooManyRequests)
                << address;
        }
    }
    // One minute past the hour, which frees both the registrations and the recovery mails.
    now += 61 * kMinute;
    EXPECT_TRUE(store.Register("later@example.com", "right-password", "203.0.113.7").Ok());
    EXPECT_TRUE(store.SendRecoveryMail("ana@example.com").Ok());

    // Statistics: a display name first, and only the game's boards.
    std::string t = store.LoginWithEmail("ana@example.com", "right-password").value.sessionToken;
    EXPECT_EQ(store.UpdateStatistics(t, {{"level_classic_1", 5}}).code, C::NameNeeded);
    ASSERT_TRUE(store.UpdateDisplayName(t, "Ana").Ok());
    for (const char* good : {"level_classic_1", "level_classic_12", "challenge_tormenta",
                             "challenge_neon_nights", "online_normal"})
        EXPECT_TRUE(store.UpdateStatistics(t, {{good, 5}}).Ok()) << good;
    // Reading is refused as well as writing, so an unknown board gives an error and not an empty
    // list.
    for (const char* bad : {"level_classic_13", "challenge_x1", "challenge_reto_1"}) {
        EXPECT_EQ(store.UpdateStatistics(t, {{bad, 5}}).code, C::InvalidStatistic) << bad;
        EXPECT_EQ(store.GetLeaderboard(bad, 0, 20).code, C::InvalidStatistic) << bad;
    }
    // The five good names and nothing else: refused updates left no rows.
    EXPECT_EQ(store.GetStatistics(t, {}).value.size(), 5u);

    // Files: 2 per account, 1000 bytes in all, pending uploads included.
    auto put = [&](const std::string& name, std::size_t bytes) {
        // Goes through the three steps of an upload, begin, put and finalize, and returns the code
        // of the first that fails.
        auto slots = store.BeginUpload(t, {name});
        if (!slots.Ok()) return slots.code;
        auto r = store.PutFile(t, slots.value[0].uploadHandle, std::string(bytes, 'x'));
        if (!r.Ok()) {
            // Gives up the slot after a refused put. Left pending, it would make the next begin
            // for the same name answer `UploadPending`.
            store.AbortUpload(t, {name});
            return r.code;
        }
        return store.FinalizeUpload(t, {name}).code;
    };
    EXPECT_EQ(put("a.dat", 600), C::Ok);
    // The new 900 bytes take the place of the old 600. Adding them up would give 1500 and break
    // the limit of 1000.
    EXPECT_EQ(put("a.dat", 900), C::Ok);  // a replacement counts once
    // 900 and 200 make 1100, over the limit; the 100 tried next make exactly 1000, which is
    // allowed.
    EXPECT_EQ(put("b.dat", 200), C::QuotaExceeded);
    EXPECT_EQ(put("b.dat", 100), C::Ok);
    EXPECT_EQ(put("c.dat", 1), C::QuotaExceeded);
    // The limit on files already answers at the begin, before any bytes are sent.
    EXPECT_EQ(store.BeginUpload(t, {"c.dat"}).code, C::QuotaExceeded);
    auto files = store.ListFiles(t).value;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].size + files[1].size, 1000);
}

TEST_F(BackendStoreTest, AnUnfinishedUploadExpiresAndBlocksNothing) {
    auto o = Options();
    // Exactly one file's worth, so bytes still counted for the abandoned upload would make the
    // second one fail.
    o.maxBytesPerAccount = 100;
    BackendStore store(o);
    std::string t = NamedAccounts(store, 1)[0];
    auto slot = store.BeginUpload(t, {"SaveCloud.dat"});
    ASSERT_TRUE(slot.Ok());
    ASSERT_TRUE(store.PutFile(t, slot.value[0].uploadHandle, std::string(100, 'x')).Ok());
    // The game was killed here.
    EXPECT_EQ(store.BeginUpload(t, {"SaveCloud.dat"}).code, C::UploadPending);
    // Past the life of a pending upload. Its handle and its name are both dead now: a late put
    // finds no slot and a finalize finds nothing pending.
    now += 16 * kMinute;
    EXPECT_EQ(store.PutFile(t, slot.value[0].uploadHandle, "late").code, C::NotFound);
    EXPECT_EQ(store.FinalizeUpload(t, {"SaveCloud.dat"}).code, C::NoPendingUpload);
    auto again = store.BeginUpload(t, {"SaveCloud.dat"});
    ASSERT_TRUE(again.Ok());
    // Its bytes no longer count against the account.
    EXPECT_TRUE(store.PutFile(t, again.value[0].uploadHandle, std::string(100, 'y')).Ok());
    EXPECT_TRUE(store.FinalizeUpload(t, {"SaveCloud.dat"}).Ok());
    // The content is the second upload's; none of the abandoned bytes were kept.
    EXPECT_EQ(store.DownloadFile(t, "SaveCloud.dat").value, std::string(100, 'y'));
}

TEST_F(BackendStoreTest, NamesAreOneWhateverTheirCaseOrCompositionAndShowNothingHidden) {
    BackendStore store(Options());
    auto tokens = NamedAccounts(store, 2);
    ASSERT_TRUE(store.UpdateDisplayName(tokens[0], "Ñandú Zoë").Ok());
    // The same name in lower case, upper case, with combining accents, as first written, with a
    // no-break space, and in full-width letters. A second player may take none of them, as they
    // would look like the first player's name.
    for (const char* same : {"ñandú zoë", "ÑANDÚ ZOË", "N\u0303andu\u0301 Zoe\u0308", "Ñandú Zoë",
                             "Ñandú\u00a0Zoë", "ÑＡＮＤÚ ＺＯË"})
        EXPECT_EQ(store.UpdateDisplayName(tokens[1], same).code, C::NameTaken) << same;
    struct Case {
        const char* name;
        bool valid;
    };
    // A no-break space is fine between words but not at either end. The surrogate's literal is
    // split in two because `\x` takes every hex digit that follows, and the A of "Ana" would be
    // read as part of the escape.
    for (auto c : std::vector<Case>{{"Ana\u200bLuz", false},   // zero-width space
                                    {"\u202eAnaLuz", false},   // right-to-left override
                                    {"Ana\u2066Luz", false},   // isolate
                                    {"Ana\u00adLuz", false},   // soft hyphen
                                    {"Ana\u2028Luz", false},   // line separator
                                    {"Ana\ue000Luz", false},   // private use
                                    {"Ana\x7fLuz", false},
                                    {"Ana\u0085Luz", false},   // C1 control
                                    {"\xed\xa0\x80" "Ana", false},  // a surrogate in UTF-8
                                    {"Ana\u00a0Luz", true},
                                    {"\u00a0AnaLuz", false},  // a no-break space at an end
                                    {"AnaLuz\u3000", false},
                                    {"Ω Ελένη", true},
                                    {"山田 太郎", true}})
        EXPECT_EQ(BackendStore::ValidDisplayName(c.name), c.valid) << c.name;
    // The owner may change the case of their own name.
    EXPECT_TRUE(store.UpdateDisplayName(tokens[0], "ÑANDÚ ZOË").Ok());
}

// A database of the first schema opens with everything in it: accounts,
// sessions, names, scores with their ranks, files.
TEST_F(BackendStoreTest, AnOldDatabaseIsUpgradedWithNothingLost) {
    std::filesystem::create_directories(dir);
    // Works on a copy, since opening the store upgrades the file and the one in the source tree
    // must stay in the first schema.
    std::filesystem::copy_file(std::filesystem::path(ZQ_SOURCE_DIR) / "tests/platform/hosted/data/backend-v0.db",
                               dir / "backend.db");
    // Rebuilds the tokens used in the old database: the id in two digits, 32 times over, so id 1
    // gives "0101..." with 64 characters, the length of a real token.
    auto token = [](int id) {
        std::string t;
        for (int i = 0; i < 32; ++i) t += (id < 10 ? "0" : "") + std::to_string(id);
        return t;
    };
    // The first pass upgrades the database and the second opens it already upgraded. Both must
    // read the same, so upgrading again may not change anything.
    for (int open = 0; open < 2; ++open) {
        BackendStore store(Options());
        // Two accounts hold names that are the same once folded, which can no longer be created.
        // Both keep their names as they were, while a third account is refused the name.
        EXPECT_EQ(store.GetAccountInfo(token(1)).value.displayName, "Ñandú") << open;
        EXPECT_EQ(store.GetAccountInfo(token(2)).value.displayName, "ñandú") << open;
        auto board = store.GetLeaderboard("level_classic_1", 0, 20).value.entries;
        ASSERT_EQ(board.size(), 3u);
        EXPECT_EQ(board[0].displayName, "ñandú");
        EXPECT_EQ(board[1].displayName, "Cy");
        auto mine = store.GetLeaderboardAroundPlayer(token(1), "level_classic_1", 1).value.entries;
        ASSERT_EQ(mine.size(), 1u);
        EXPECT_EQ(mine[0].position, 2);
        EXPECT_EQ(store.DownloadFile(token(1), "SaveCloud.dat").value, R"({"saved":true})");
        // The name is still held by its first owner, folded now.
        EXPECT_EQ(store.UpdateDisplayName(token(3), "ÑANDÚ").code, C::NameTaken);
    }
    BackendStore store(Options());
    // The upgraded counts follow later scores.
    ASSERT_TRUE(store.UpdateStatistics(token(1), {{"level_classic_1", 1000}}).Ok());
    // 1000 lifts account 1 from last place to first, and the others move down one: account 3 is
    // now at position 2. The page read below must agree with these counted ranks.
    EXPECT_EQ(store.GetLeaderboardAroundPlayer(token(1), "level_classic_1", 1).value.entries.at(0).position, 0);
    EXPECT_EQ(store.GetLeaderboardAroundPlayer(token(3), "level_classic_1", 1).value.entries.at(0).position, 2);
    EXPECT_EQ(store.GetLeaderboard("level_classic_1", 2, 1).value.entries.at(0).displayName, "Cy");
}

TEST_F(BackendStoreTest, TheEmbeddedClockNeverAnswersATimeBeforeOneItAnswered) {
    auto o = Options();
    // With this set, the store answers the later of the computer's clock and the latest time it
    // has already given.
    o.clockNeverBack = true;
    {
        BackendStore store(o);
        EXPECT_EQ(store.GetTime().value, now);
        now += 86400 * 1000LL;  // the computer's clock a day forward
        EXPECT_EQ(store.GetTime().value, now);
        now -= 86400 * 1000LL;  // and back
        EXPECT_EQ(store.GetTime().value, now + 86400 * 1000LL);
    }
    // The latest answer has to be in the database, because the clock now reads a day less and a
    // store that remembered nothing would answer that.
    BackendStore store(o);  // a new start
    EXPECT_EQ(store.GetTime().value, now + 86400 * 1000LL);
    // The clock had been one day behind the last answer, so two days more put it one day ahead and
    // the answers follow it again.
    now += 2 * 86400 * 1000LL;
    EXPECT_EQ(store.GetTime().value, now);
    // The server's clock is the computer's as it is.
    BackendStore server(Options());
    // Without the option the answer goes back with the clock, even on a database where a later
    // time has been answered.
    now -= 3 * 86400 * 1000LL;
    EXPECT_EQ(server.GetTime().value, now);
}

// One slow read (held here inside its page) delays neither another read nor a
// score being written.
TEST_F(BackendStoreTest, ReadsWaitNeitherForEachOtherNorForWrites) {
    // Guards the three flags below, which the test's thread and the held reader pass between them.
    std::mutex m;
    std::condition_variable cv;
    bool armed = false, held = false, released = false;
    auto o = Options();
    o.onStatement = [&](const std::string& sql) {
        // Picks out the page's own statement. Others return before touching the mutex, so setup
        // and score writes are not slowed.
        if (sql.find("JOIN accounts") == std::string::npos) return;
        std::unique_lock<std::mutex> lock(m);
        // Only the first matching read is held. The page read on the test's thread later finds the
        // flag cleared and passes through.
        if (!armed) return;
        armed = false;
        held = true;
        cv.notify_all();
        // Waiting gives up the mutex, so the test's thread can go on. The ten seconds keep a store
        // that does block from hanging the test: the hold ends, `held` goes false and the last
        // check reports it.
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
        held = false;
    };
    BackendStore store(o);
    auto tokens = NamedAccounts(store, 3);
    for (std::size_t i = 0; i < tokens.size(); ++i)
        ASSERT_TRUE(store.UpdateStatistics(tokens[i], {{"level_classic_1", 100 * static_cast<int>(i)}}).Ok());
    {
        // Armed after the accounts and scores are in place, so nothing done in the setup can be
        // caught.
        std::lock_guard<std::mutex> lock(m);
        armed = true;
    }
    std::thread slow([&] { EXPECT_EQ(store.GetLeaderboard("level_classic_1", 0, 20).value.entries.size(), 3u); });
    {
        std::unique_lock<std::mutex> lock(m);
        // The calls below mean something only once the slow read is inside its page, so the test
        // waits for that.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return held; }));
    }
    // Scores are 0, 100 and 200, so the first player is last, at position 2. This call, the write
    // and the next read must all finish while the page is held.
    EXPECT_EQ(store.GetLeaderboardAroundPlayer(tokens[0], "level_classic_1", 1).value.entries.at(0).position, 2);
    EXPECT_TRUE(store.UpdateStatistics(tokens[0], {{"level_classic_1", 1000}}).Ok());
    EXPECT_EQ(store.GetLeaderboard("level_classic_1", 0, 1).value.entries.at(0).value, 1000);
    bool stillHeld;
    {
        std::lock_guard<std::mutex> lock(m);
        // Read before the release, because the held thread clears the flag when it wakes. Still
        // true means the calls above finished without waiting for it to time out.
        stillHeld = held;
        released = true;
    }
    cv.notify_all();
    slow.join();
    EXPECT_TRUE(stillHeld) << "the other calls waited for the slow read";
}
