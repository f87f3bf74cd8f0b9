// Two game processes and one zunquenzo-server on a free loopback port: this
// process registers from the settings dialog, names the account and uploads
// its progress; a second process (this test program in a player's role, on a
// data folder of its own) logs in by e-mail through the account form and gets
// that progress and that name; then a token the server revoked at log-out is
// refused at the next start of that second device. The first level is won
// here, and by a third process on an account of its own: the rankings tab
// shows both players' scores on its board.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "menu/HighScoreManager.h"
#include "menu/RankPositionController.h"
#include "menu/RankingLevelSelector.h"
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
    // The carousel's first level played to a win, the notes in `skip` let
    // go, its score sent from the results to its board; back on the menu.
    // Returns the score.
    int WinFirstLevel(const std::set<size_t>& skip = {}) {
        ControlSliderNiveles* carrusel = ReachMenu();
        EXPECT_NE(carrusel, nullptr);
        if (!carrusel) return -1;
        CampaniaData::NivelDeCampania* nivel = Focused(carrusel)->Nivel();
        EXPECT_EQ(nivel->Indice(), 0);
        MngGameplay* gp = StartFocusedLevel(carrusel);
        if (!gp) return -1;
        Play(gp, skip);
        EXPECT_TRUE(gp->Ganaste());
        UIPuntajeFinal* results = gp->UiGameplay()->popupWin.Get();
        EXPECT_TRUE(WaitReal([&] { return nivel->EnNube(); })) << "sent from the results";
        AwaitResultsAnimation(results);
        const int score = results->resultado.puntajeFinal;
        EXPECT_NE(LeaveResults(results), nullptr);
        return score;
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
    NameFromSettings("Ana Luz");
    ASSERT_EQ(CoinsIn(CloudCopy().value_or("")), 55);

    EXPECT_EQ(RunPlayer("login", "DISABLED_PlayerOnAnotherDevice"), 0) << Log("login");
    EXPECT_TRUE(Passed("login", "DISABLED_PlayerOnAnotherDevice")) << "the other device ran, not skipped";

    // The first level won here, every note hit; a second player, in a process
    // of its own, wins it with notes let go. The rankings tab shows both rows.
    const int ana = WinFirstLevel();
    ASSERT_GT(ana, 0);
    EXPECT_EQ(RunPlayer("rival", "DISABLED_SecondPlayerScores"), 0) << Log("rival");
    EXPECT_TRUE(Passed("rival", "DISABLED_SecondPlayerScores")) << "the second player ran, not skipped";
    CloseDailyGift();
    Tap(h->engine().FindObject("Pestania_menu_tab_rankings"));
    HighScoreManager* m = HighScoreManager::Instance;
    ASSERT_TRUE(m && m->Initialized());
    ASSERT_TRUE(WaitReal([&] { return !m->Fetching(); }));
    // The carousel moved on to the second level; the strip's first button picks the first.
    RankingLevelSelector* first = nullptr;
    for (const auto& b : m->LevelSelectors())
        if (b.Get() && b->Index() == 0) first = b.Get();
    ASSERT_NE(first, nullptr);
    h->Seconds(1);  // the tab's page slides in
    if (m->ActiveSelector() != first) Tap(first->gameObject());
    ASSERT_TRUE(WaitReal([&] { return !m->Fetching() && m->_highScoreContainer->activeInHierarchy(); }));
    auto cell = [&](int row, const char* part) {
        platform::GameObject* r = m->_rankDisplays[static_cast<size_t>(row)]->gameObject();
        return r->FindChild(part)->GetComponent<platform::Text>()->text;
    };
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", ana);
    EXPECT_EQ(cell(0, "Rank"), "1");
    EXPECT_EQ(cell(0, "Nombre"), "Ana Luz");
    EXPECT_EQ(cell(0, "Puntaje"), digits);
    EXPECT_EQ(cell(1, "Rank"), "2");
    EXPECT_EQ(cell(1, "Nombre"), "Beto Sol");
    const int beto = std::atoi(cell(1, "Puntaje").c_str());
    EXPECT_GT(beto, 0);
    EXPECT_LT(beto, ana);
    EXPECT_EQ(cell(2, "Nombre"), "-----");
    EXPECT_EQ(m->_rankingPositionText->text, LanguageManager::TradFormat("rankings_your", 1));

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
// takes a name and wins the first level with two notes let go.
TEST_F(AccountServerSmokeTest, DISABLED_SecondPlayerScores) {
    if (!std::getenv("ZQ_SMOKE_URL")) GTEST_SKIP() << "started by the two-process test";
    ASSERT_NE(Boot(), nullptr);
    RegisterFromMenu("beto@example.com", "otra clave 8");
    NameFromSettings("Beto Sol");
    EXPECT_GT(WinFirstLevel({0, 1}), 0);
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
    ASSERT_FALSE(h->Notices().empty());
    EXPECT_EQ(h->Notices().front().text, LanguageManager::Trad("session_closed"));
}

}  // namespace

#endif
