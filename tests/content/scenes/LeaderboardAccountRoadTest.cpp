// Leaderboards and prizes for a player with an account, from the first scene
// on by taps, with the embedded back end: a challenge's score already on its
// board stays there after the game starts again; a campaign win reaches the
// rankings tab with the player's own row and position; a prize the operator
// grants with zunquenzo-server arrives once, at the log-in, and never again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/content/ChallengeData.h"
#include "menu/HighScoreManager.h"
#include "menu/RankPositionController.h"
#include "menu/RankingLevelSelector.h"
#include "platform/store/Files.h"
#include "tests/content/scenes/AccountFixture.h"
#include "tests/content/scenes/ChallengeSteps.h"

namespace {

using namespace game;
namespace fs = std::filesystem;
using boottest::kEmail;
using boottest::kPassword;

// The embedded service, counting the statistics updates sent to it.
class CountingService : public platform::LocalBackendService {
public:
    using LocalBackendService::LocalBackendService;
    void UpdateStatistics(std::vector<platform::BackendStatistic> stats,
                          platform::BackendCallback<platform::BackendNone> done) override {
        for (const auto& s : stats) sent.push_back(s.name);
        LocalBackendService::UpdateStatistics(std::move(stats), std::move(done));
    }
    std::vector<std::string> sent;
};

class LeaderboardAccountRoadTest : public boottest::ChallengeSteps<boottest::AccountFixture> {
protected:
    std::unique_ptr<platform::IBackendService> MakeService() override {
        return std::make_unique<CountingService>(platform::BackendStore::ForTests(serviceDir / "backend.db"));
    }
    CountingService& Counting() { return static_cast<CountingService&>(*service); }
    platform::BackendStore& Store() { return Counting().Store(); }
    HighScoreManager* OpenRankings() {
        CloseDailyGift();
        Tap(h->engine().FindObject("Pestania_menu_tab_rankings"));
        h->Seconds(0.3);
        HighScoreManager* m = HighScoreManager::Instance;
        EXPECT_TRUE(m && m->Initialized());
        if (m) {
            EXPECT_TRUE(WaitReal([&] { return !m->Fetching(); }));
        }
        return m;
    }
    static std::string Cell(HighScoreManager* m, int row, const char* part) {
        platform::GameObject* r = m->_rankDisplays[static_cast<size_t>(row)]->gameObject();
        return r->FindChild(part)->GetComponent<platform::Text>()->text;
    }
    static bool IsPlayerRow(HighScoreManager* m, int row) {
        const RankPositionController& r = *m->_rankDisplays[static_cast<size_t>(row)];
        return r._backgroundImage->color == r._playerColor;
    }
    SaveData OnDisk() {
        auto bytes = platform::Files::ReadBytes(h->dataDir() / "save.dat");
        std::optional<SaveData> tree = bytes ? SaveData::FromNrbf(*bytes, nullptr) : std::nullopt;
        EXPECT_TRUE(tree.has_value());
        return tree.value_or(SaveData{});
    }
    // Started again on the same files, logged in by the stored token.
    void RestartLoggedIn() {
        NewRun(true);
        LoadFirstScene();
        ASSERT_TRUE(WaitReal([&] { return Backend() && Backend()->isLogged && Backend()->itemsChecked; }));
        ASSERT_NE(ReachMenu(), nullptr);
    }
};

TEST_F(LeaderboardAccountRoadTest, AChallengeOnItsBoardIsNotOfferedForUploadAfterARestart) {
    ASSERT_NE(Boot(), nullptr);
    RegisterFromMenu();
    // The challenge entered on its card and won by playing its stages; with
    // no display name yet its score is not on its board.
    MngCurrency::monedas = 300;
    ChallengesManager* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    ChallengeData& tormenta = *GlobalData::GetChallenge(0);
    ASSERT_EQ(Centre(screen)->MyChallenge(), &tormenta);
    PayEntry(screen, "300");
    WinEveryStage(&tormenta);
    ASSERT_NE(ReachMenu(), nullptr);
    EXPECT_EQ(tormenta.TimesWon(), 1);
    ASSERT_FALSE(tormenta.EnNube());
    EXPECT_TRUE(Counting().sent.empty());
    // Back on the menu the screen shows again, under the daily gift of the
    // menu's second entry: the gift closed, then the screen by its button.
    screen = WaitScreenOpen();  // the menu scene's own, built again
    ASSERT_NE(screen, nullptr);
    CloseDailyGift();
    Tap(screen->_backButton.Get()->gameObject());
    h->Seconds(0.5);

    // The name sends it; the mark is kept in the save.
    NameFromSettings("Ana Luz");
    EXPECT_EQ(Counting().sent, std::vector<std::string>{"challenge_tormenta"});
    EXPECT_TRUE(tormenta.EnNube());

    ForgetScreen();
    RestartLoggedIn();
    ChallengeData& again = *GlobalData::GetChallenge(0);
    EXPECT_EQ(again.TimesWon(), 1);
    EXPECT_TRUE(again.EnNube());
    HighScoreManager* m = OpenRankings();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->HasToUpload());
    EXPECT_FALSE(m->_uploadImage->activeInHierarchy());
    EXPECT_NE(m->_rankingPositionText->text, LanguageManager::Trad("rankings_must_upload"));
    // A back-fill finds nothing to send.
    GlobalData::Singleton()->CheckForLevelsOnCloud();
    ASSERT_TRUE(WaitReal([&] { return NoticeShown("rankings_submitted"); }));
    EXPECT_TRUE(Counting().sent.empty());
}

TEST_F(LeaderboardAccountRoadTest, ACampaignWinLoggedInShowsThePlayersRowAndPositionInTheRankingsTab) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    const int indice = Focused(carrusel)->Nivel()->Indice();
    const int lugar = GlobalData::nivelDeCampaniaActualIndex;  // its place in the carousel
    const std::string board = "level_classic_" + std::to_string(indice + 1);
    // Another player above anything a play can score.
    ASSERT_TRUE(Store().Register("beto@example.com", kPassword).Ok());
    auto beto = Store().LoginWithEmail("beto@example.com", kPassword);
    ASSERT_TRUE(beto.Ok());
    ASSERT_TRUE(Store().UpdateDisplayName(beto.value.sessionToken, "Beto").Ok());
    ASSERT_TRUE(Store().UpdateStatistics(beto.value.sessionToken, {{board, 90000000}}).Ok());
    RegisterFromMenu();
    NameFromSettings("Ana Luz");

    carrusel = ReachMenu();
    ASSERT_NE(carrusel, nullptr);
    UIPuntajeFinal* results = WinFocusedLevel(carrusel);
    ASSERT_NE(results, nullptr);
    const int score = results->resultado.puntajeFinal;
    ASSERT_GT(score, 0);
    ASSERT_NE(LeaveResults(results), nullptr);
    EXPECT_TRUE(GlobalData::GetNivelDeCampania(indice)->EnNube()) << "sent from the results";

    // The carousel moved on to the next level; its button in the strip picks the won one.
    HighScoreManager* m = OpenRankings();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->HasToUpload());
    RankingLevelSelector* won = nullptr;
    for (const auto& b : m->LevelSelectors())
        if (b.Get() && b->Index() == lugar) won = b.Get();
    ASSERT_NE(won, nullptr);
    if (m->ActiveSelector() != won) Tap(won->gameObject());
    ASSERT_TRUE(WaitReal([&] { return !m->Fetching(); }));
    EXPECT_EQ(m->ActiveSelector(), won);
    ASSERT_TRUE(m->_highScoreContainer->activeInHierarchy());
    EXPECT_EQ(m->_rankingPositionText->text, LanguageManager::TradFormat("rankings_your", 2));
    EXPECT_EQ(Cell(m, 0, "Nombre"), "Beto");
    EXPECT_FALSE(IsPlayerRow(m, 0));
    EXPECT_EQ(Cell(m, 1, "Rank"), "2");
    EXPECT_EQ(Cell(m, 1, "Nombre"), "Ana Luz");
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", score);
    EXPECT_EQ(Cell(m, 1, "Puntaje"), digits);
    EXPECT_TRUE(IsPlayerRow(m, 1));
    EXPECT_EQ(Cell(m, 2, "Nombre"), "-----");
}

#ifdef ZQ_HAVE_SERVER

fs::path BinaryDir() {
    const char* dir = std::getenv("ZQ_TEST_BINARY_DIR");
    return dir ? dir : ZQ_BUILD_DIR;
}

TEST_F(LeaderboardAccountRoadTest, APrizeTheOperatorGrantsArrivesOnceAtTheMenuLogIn) {
    ASSERT_TRUE(Store().Register(kEmail, kPassword).Ok());
    // The operator's commands, on the service's database.
    const std::string exe = "'" + (BinaryDir() / "zunquenzo-server").string() + "'";
    const std::string db = " --db '" + (serviceDir / "backend.db").string() + "' >/dev/null 2>&1";
    const fs::path catalogue = serviceDir / "catalogue.json";
    ASSERT_TRUE(platform::Files::WriteText(
        catalogue, R"([{"itemId":"gems50","itemClass":"gems","customData":{"key":"50"}}])"));
    ASSERT_EQ(std::system((exe + " seed-catalogue '" + catalogue.string() + "'" + db).c_str()), 0);
    ASSERT_EQ(std::system((exe + " grant " + kEmail + " gems50" + db).c_str()), 0);

    ASSERT_NE(Boot(), nullptr);
    const int gems = MngCurrency::Gemas();
    // The log-in restarts the game on the account's tree; the prize follows.
    LoginFromMenu(kEmail, kPassword);
    ASSERT_TRUE(WaitReal([&] { return MngCurrency::Gemas() == gems + 50; }));
    h->Seconds(1);
    EXPECT_EQ(MngCurrency::Gemas(), gems + 50) << "granted once";
    EXPECT_EQ(OnDisk().currencyData.gemas, gems + 50);
    auto session = Store().LoginWithEmail(kEmail, kPassword);
    ASSERT_TRUE(session.Ok());
    auto held = Store().GetInventory(session.value.sessionToken);
    ASSERT_TRUE(held.Ok());
    EXPECT_TRUE(held.value.empty()) << "its one use consumed on the service";

    // The next start logs in by the token and finds the prize used up.
    RestartLoggedIn();
    h->Seconds(1);
    EXPECT_EQ(MngCurrency::Gemas(), gems + 50);
    EXPECT_EQ(OnDisk().currencyData.gemas, gems + 50);
}

#endif

}  // namespace
