// Two game processes and one zunquenzo-server on a free loopback port: this
// process registers from the settings dialog, names the account and uploads
// its progress; a second process (this test program in a player's role, on a
// data folder of its own) logs in by e-mail through the account form and gets
// that progress and that name; then a token the server revoked at log-out is
// refused at the next start of that second device. A third process registers
// an account of its own: both players' scores come back on one leaderboard.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/content/scenes/AccountFixture.h"
#include "tests/server/ServerProgram.h"

#ifdef ZQ_HAVE_SERVER

namespace {

using namespace game;
using boottest::kEmail;
using boottest::kPassword;
namespace fs = std::filesystem;

using servertest::BinaryDir;

class AccountServerSmokeTest : public boottest::AccountFixture {
protected:
    void SetUp() override {
        const char* given = std::getenv("ZQ_SMOKE_URL");
        if (given) {
            url = given;
        } else {
            std::string pattern = (fs::temp_directory_path() / "zq-server-XXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            serverDir = pattern;
            server = std::make_unique<servertest::ServerProgram>((serverDir / "server.db").string());
            url = server->url();
            ASSERT_FALSE(url.empty()) << "the server named no address";
        }
        AccountFixture::SetUp();
    }
    void TearDown() override {
        AccountFixture::TearDown();
        server.reset();
        std::error_code ec;
        if (!serverDir.empty()) fs::remove_all(serverDir, ec);
    }
    std::unique_ptr<platform::IBackendService> MakeService() override {
        return std::make_unique<platform::HttpBackendService>(platform::HttpBackendService::Options{url, "", 15});
    }
    // This test program again, running one of the disabled tests below as the
    // player on another device.
    int RunPlayer(const std::string& role, const std::string& test) {
        std::string command = "ZQ_SMOKE_URL='" + url + "' ZQ_SMOKE_ROLE=" + role + " '" +
                              (BinaryDir() / "zq_tests").string() +
                              "' --gtest_also_run_disabled_tests --gtest_filter=AccountServerSmokeTest." + test +
                              " > '" + (serviceDir / (role + ".log")).string() + "' 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Passed(const std::string& role, const std::string& test) {
        return Log(role).find("[       OK ] AccountServerSmokeTest." + test) != std::string::npos;
    }
    // One score through the game's client, answered.
    void Submit(const std::string& board, int score) {
        Backend()->SubmitScore(board, score);
        ASSERT_TRUE(WaitReal([&] { return Backend()->RankingRequestDone; }));
        EXPECT_TRUE(Backend()->RankingSuccess);
    }
    std::string Log(const std::string& role) {
        std::ifstream in(serviceDir / (role + ".log"));
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    std::string url;
    fs::path serverDir;
    std::unique_ptr<servertest::ServerProgram> server;
};

TEST_F(AccountServerSmokeTest, AnAccountMadeInOneGameProcessIsLoggedIntoFromAnother) {
    ASSERT_NE(Boot(), nullptr);
    MngCurrency::AddMonedas(55, true);
    RegisterFromMenu();
    OpenSettings();
    Type(Options()->authorInput.Get(), "Ana Luz");
    Tap(In(Options(), "BtnNombre"));
    Yes();
    ASSERT_TRUE(WaitReal([&] { return Backend()->TitleDisplayName() == "Ana Luz"; }));
    ASSERT_EQ(CoinsIn(CloudCopy().value_or("")), 55);
    Submit("level_classic_1", 500);

    EXPECT_EQ(RunPlayer("login", "DISABLED_PlayerOnAnotherDevice"), 0) << Log("login");
    EXPECT_TRUE(Passed("login", "DISABLED_PlayerOnAnotherDevice")) << "the other device ran, not skipped";

    // A second player, in a process of its own, scores on the same board;
    // one read here gives both rows.
    EXPECT_EQ(RunPlayer("rival", "DISABLED_SecondPlayerScores"), 0) << Log("rival");
    EXPECT_TRUE(Passed("rival", "DISABLED_SecondPlayerScores")) << "the second player ran, not skipped";
    Backend()->RequestLeaderboard("level_classic_1", 20);
    ASSERT_TRUE(WaitReal([&] { return Backend()->RankingRequestDone; }));
    ASSERT_TRUE(Backend()->RankingSuccess);
    const auto& rows = Backend()->CurrentLeaderboard;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].displayName, "Beto Sol");
    EXPECT_EQ(rows[0].value, 700);
    EXPECT_EQ(rows[0].position, 0);
    EXPECT_EQ(rows[1].displayName, "Ana Luz");
    EXPECT_EQ(rows[1].value, 500);
    EXPECT_EQ(rows[1].position, 1);

    // The game program itself on a copy of this device's files, pointed at the
    // server: it logs in by the stored token, and deletes one the server refuses.
    auto runGame = [&](const fs::path& folder) {
        std::string command = "'" + (BinaryDir() / "zunquenzo").string() + "' --headless --frames 3000 --data-dir '" +
                              folder.string() + "' --backend '" + url + "' > /dev/null 2>&1";
        return std::system(command.c_str());
    };
    const fs::path copy = serviceDir / "game";
    fs::copy(h->dataDir(), copy, fs::copy_options::recursive);
    ASSERT_EQ(runGame(copy), 0);
    EXPECT_TRUE(fs::exists(copy / platform::CredentialStore::kFileName));
    std::ifstream log(copy / "log.txt");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_EQ(text.find("No se pudo iniciar sesion"), std::string::npos) << text;
    std::ofstream(copy / platform::CredentialStore::kFileName, std::ios::trunc)
        << platform::CredentialStore::Format({kEmail, std::string(64, 'f')});
    ASSERT_EQ(runGame(copy), 0);
    EXPECT_FALSE(fs::exists(copy / platform::CredentialStore::kFileName));
}

// Run only by the test above, in its own process: a second player registers,
// takes a name and scores on the first level's board.
TEST_F(AccountServerSmokeTest, DISABLED_SecondPlayerScores) {
    if (!std::getenv("ZQ_SMOKE_URL")) GTEST_SKIP() << "started by the two-process test";
    ASSERT_NE(Boot(), nullptr);
    RegisterFromMenu("beto@example.com", "otra clave 8");
    NameFromSettings("Beto Sol");
    Submit("level_classic_1", 700);
}

// Run only by the test above, in its own process.
TEST_F(AccountServerSmokeTest, DISABLED_PlayerOnAnotherDevice) {
    if (!std::getenv("ZQ_SMOKE_URL")) GTEST_SKIP() << "started by the two-process test";
    ASSERT_NE(Boot(), nullptr);
    EXPECT_EQ(MngCurrency::Monedas(), 0);
    LoginFromMenu(kEmail, kPassword);
    ASSERT_TRUE(WaitReal([&] { return Backend()->TitleDisplayName() == "Ana Luz"; }));
    EXPECT_EQ(MngCurrency::Monedas(), 55);
    EXPECT_EQ(GlobalData::AuthorName(), "Ana Luz");

    // Logged out here: the token kept on this device is revoked on the server,
    // so a copy of it put back is refused at the next start.
    std::optional<std::string> token = platform::CredentialStore::Load(kEmail);
    ASSERT_TRUE(token);
    OpenSettings();
    Tap(In(Options(), "DeslogueoThings/BtnCerrarSesion"));
    Yes();
    ASSERT_NE(ReachMenu(), nullptr);
    // One client carries requests in order: once a later one is answered, the
    // log-out has reached the server.
    bool answered = false;
    service->GetTime([&](const platform::BackendResult<std::int64_t>&) { answered = true; });
    ASSERT_TRUE(WaitReal([&] { return answered; }));
    platform::Preferences::SetString("Email", kEmail);
    ASSERT_TRUE(platform::CredentialStore::Save(kEmail, *token));
    NewRun(true);
    LoadFirstScene();
    ASSERT_TRUE(WaitReal([&] { return !platform::CredentialStore::Exists(); }));
    ASSERT_NE(ReachMenu(), nullptr);
    EXPECT_FALSE(Backend()->isLogged);
    ASSERT_FALSE(Popups()->abiertos.empty());
    EXPECT_EQ(Popups()->abiertos.front().text, LanguageManager::Trad("session_closed"));
}

}  // namespace

#endif
