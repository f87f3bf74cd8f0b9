// The rankings tab of the menu and the back-fill of unsent scores, headless
// from the first scene with the embedded back end: the account gate, the
// leaderboards of the three tabs with the player's own row and position, the
// strips, cached boards, an abandoned fetch, the failure states; the upload of
// results won before the log-in; the top-ten popup after a won level.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/BackendManager.h"
#include "core/content/ChallengeData.h"
#include "core/content/LevelResult.h"
#include "core/state/GlobalData.h"
#include "core/state/NetworkReachability.h"
#include "core/state/SaveData.h"
#include "core/state/SaveManager.h"
#include "gameplay/PopPremioExtra.h"
#include "gameplay/PopRanking.h"
#include "gameplay/UIPuntajeFinal.h"
#include "menu/HighScoreManager.h"
#include "menu/PopupLogin.h"
#include "menu/RankPositionController.h"
#include "menu/RankingLevelSelector.h"
#include "platform/hosted/BackendClient.h"
#include "platform/store/Files.h"
#include "services/LanguageManager.h"
#include "services/PopupMessage.h"
#include "services/PopupsManager.h"
#include "platform/ui/UiDrawList.h"
#include "tests/content/scenes/AccountFixture.h"

namespace {

using namespace game;
using platform::BackendResult;

const std::string kPass = "a long passphrase 9";
const std::string kZoe = "zoe@example.com";

// The embedded service, counting the top-list requests; a held request is
// sent only when released.
class CountingService : public platform::LocalBackendService {
public:
    using LocalBackendService::LocalBackendService;
    void GetLeaderboard(std::string statistic, int start, int count,
                        platform::BackendCallback<platform::BackendLeaderboard> done) override {
        asked.push_back(statistic);
        if (hold) {
            held.push_back([=, this] { LocalBackendService::GetLeaderboard(statistic, start, count, done); });
            return;
        }
        LocalBackendService::GetLeaderboard(statistic, start, count, done);
    }
    // Statistics updates that never get an answer (a service that hangs).
    void UpdateStatistics(std::vector<platform::BackendStatistic> stats,
                          platform::BackendCallback<platform::BackendNone> done) override {
        ++updates;
        if (!hangStatistics) LocalBackendService::UpdateStatistics(std::move(stats), std::move(done));
    }
    int updates = 0;
    bool hangStatistics = false;
    void Release() {
        auto all = std::move(held);
        held.clear();
        for (auto& f : all) f();
    }
    std::vector<std::string> asked;
    bool hold = false;
    std::vector<std::function<void()>> held;
};

class RankingsRoadTest : public boottest::AccountFixture {
protected:
    void TearDown() override {
        NetworkReachability::probe = nullptr;
        AccountFixture::TearDown();
    }
    std::unique_ptr<platform::IBackendService> MakeService() override {
        auto made = std::make_unique<CountingService>(platform::BackendStore::ForTests(serviceDir / "backend.db"));
        counting = made.get();
        return made;
    }
    platform::BackendStore& Store() { return counting->Store(); }
    template <class T>
    T Await(const std::function<void(platform::BackendCallback<T>)>& call) {
        bool done = false;
        T out{};
        call([&](const BackendResult<T>& r) {
            EXPECT_TRUE(r.Ok()) << r.report;
            out = r.value;
            done = true;
        });
        EXPECT_TRUE(WaitReal([&] { return done; }));
        return out;
    }
    // Another player, written straight into the service.
    void OtherPlayer(const std::string& email, const std::string& name,
                     const std::vector<platform::BackendStatistic>& stats) {
        ASSERT_TRUE(Store().Register(email, kPass).Ok());
        auto s = Store().LoginWithEmail(email, kPass);
        ASSERT_TRUE(s.Ok());
        ASSERT_TRUE(Store().UpdateDisplayName(s.value.sessionToken, name).Ok());
        ASSERT_TRUE(Store().UpdateStatistics(s.value.sessionToken, stats).Ok());
    }
    // The player's account, made on another device (named unless `name` is
    // empty), logged into from the settings dialog: the game starts again on
    // the account's copy, and the menu's carousel is returned, clear of the
    // daily gift.
    ControlSliderNiveles* LogIn(const std::string& name) {
        EXPECT_TRUE(Store().Register(kZoe, kPass).Ok());
        if (!name.empty()) {
            auto s = Store().LoginWithEmail(kZoe, kPass);
            EXPECT_TRUE(s.Ok() && Store().UpdateDisplayName(s.value.sessionToken, name).Ok());
        }
        LoginFromMenu(kZoe, kPass);
        EXPECT_TRUE(WaitReal([&] { return Backend()->isLogged && Backend()->TitleDisplayName() == name; }));
        CloseDailyGift();  // the menu's second entry shows it
        auto* carrusel = h->engine().FindObjectOfType<ControlSliderNiveles>();
        EXPECT_NE(carrusel, nullptr);
        return carrusel;
    }
    std::string PlayerToken() {
        auto s = Store().LoginWithEmail(kZoe, kPass);
        EXPECT_TRUE(s.Ok());
        return s.value.sessionToken;
    }
    HighScoreManager* OpenRankings() {
        CloseDailyGift();
        Tap(h->engine().FindObject("Pestania_menu_tab_rankings"));
        h->Seconds(0.3);
        HighScoreManager* m = HighScoreManager::Instance;
        EXPECT_TRUE(m && m->Initialized());
        return m;
    }
    bool Settle(HighScoreManager* m) { return WaitReal([&] { return !m->Fetching(); }); }
    static std::string Cell(HighScoreManager* m, int row, const char* part) {
        platform::GameObject* r = m->_rankDisplays[static_cast<size_t>(row)]->gameObject();
        return r->FindChild(part)->GetComponent<platform::Text>()->text;
    }
    static platform::Color RowColor(HighScoreManager* m, int row) {
        return m->_rankDisplays[static_cast<size_t>(row)]->_backgroundImage->color;
    }
    static bool Shown(const platform::Ref<platform::GameObject>& o) { return o.Get()->activeInHierarchy(); }
    std::string LastNotice() {
        const auto& all = h->Notices();
        return all.empty() ? std::string() : all.back().text;
    }
    // The player's value on a board, -1 without an entry.
    int OnBoard(const std::string& statistic) {
        auto b = Store().GetLeaderboard(statistic, 0, 20);
        EXPECT_TRUE(b.Ok());
        for (const auto& e : b.value.entries)
            if (e.displayName == "Zoe") return e.value;
        return -1;
    }
    PopupMessage* Notice() { return PopupsManager::Instance()->Get<PopupMessage>(PopupName::MESSAGE); }

    CountingService* counting = nullptr;
};

TEST_F(RankingsRoadTest, WithoutAnAccountOnlyTheRegisterAndLogInPanelShows) {
    ASSERT_NE(Boot(), nullptr);
    HighScoreManager* m = OpenRankings();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(Shown(m->_popupBack));
    EXPECT_FALSE(Shown(m->_highScore));
    EXPECT_TRUE(Shown(m->_createAccountPopup));
    EXPECT_FALSE(Shown(m->_displayNamePopup));
    EXPECT_EQ(m->_popupAccountText->text, LanguageManager::Trad("create_account_ranking"));
    EXPECT_EQ(m->_registerButtonText->text, LanguageManager::Trad("settings_register"));
    EXPECT_EQ(m->_logInButtonText->text, LanguageManager::Trad("settings_log"));

    // Its buttons open the account dialog to register or to log in.
    auto* login = PopupsManager::Instance()->Get<PopupLogin>(PopupName::LOGIN);
    ASSERT_NE(login, nullptr);
    Tap(m->_createAccountPopup->FindChild("Registrarse"));
    EXPECT_TRUE(login->isOpened);
    EXPECT_EQ(login->myAction, PopupLogin::Accion::REGISTER);
    PopupsManager::Instance()->ForceCloseLastPopUp();
    h->Seconds(1);
    Tap(m->_createAccountPopup->FindChild("Entrar"));
    EXPECT_TRUE(login->isOpened);
    EXPECT_EQ(login->myAction, PopupLogin::Accion::LOGIN);
}

TEST_F(RankingsRoadTest, TheTopListFillsTheTableHighlightsThePlayerAndShowsThePosition) {
    // Level 1's leaderboard: the player first with 1234, six others below.
    OtherPlayer("a@example.com", "Ana", {{"level_classic_1", 1200}});
    OtherPlayer("b@example.com", "Beto", {{"level_classic_1", 900}, {"level_classic_2", 50}});
    for (int i = 0; i < 3; ++i)
        OtherPlayer("p" + std::to_string(i) + "@example.com", "Jugador" + std::to_string(i),
                    {{"level_classic_1", 100 - i}});
    OtherPlayer("c@example.com", "Carla", {{"level_classic_1", 5}});
    ASSERT_NE(Boot(), nullptr);
    LogIn("Zoe");
    ASSERT_TRUE(Store().UpdateStatistics(PlayerToken(), {{"level_classic_1", 1234}}).Ok());

    HighScoreManager* m = OpenRankings();
    ASSERT_TRUE(Settle(m));
    EXPECT_TRUE(Shown(m->_highScore));
    EXPECT_FALSE(Shown(m->_popupBack));
    ASSERT_TRUE(Shown(m->_highScoreContainer));
    EXPECT_FALSE(m->_failureText->gameObject()->activeInHierarchy());
    EXPECT_EQ(m->_titleText->text, LanguageManager::Trad("level") + " 1: " + m->ActiveSelector()->RankingName());
    EXPECT_EQ(Cell(m, 0, "Rank"), "1");
    EXPECT_EQ(Cell(m, 0, "Nombre"), "Zoe");
    EXPECT_EQ(Cell(m, 0, "Puntaje"), "001234");
    EXPECT_EQ(RowColor(m, 0), m->_rankDisplays[0]->_playerColor);
    EXPECT_EQ(Cell(m, 1, "Nombre"), "Ana");
    EXPECT_EQ(RowColor(m, 1), m->_rankDisplays[1]->_defaultColor);
    // Other players' names show as typed, never as markup.
    EXPECT_EQ(Cell(m, 6, "Nombre"), "Carla");
    EXPECT_FALSE(m->_rankDisplays[6]->_nameText->supportRichText);
    // Seven entries: rows 8 to 20 are empty.
    for (int k = 7; k < HighScoreManager::kRows; ++k) {
        EXPECT_EQ(Cell(m, k, "Rank"), "#" + std::to_string(k + 1));
        EXPECT_EQ(Cell(m, k, "Nombre"), "-----");
        EXPECT_EQ(Cell(m, k, "Puntaje"), "000000");
    }
    EXPECT_EQ(m->_rankingPositionText->text, LanguageManager::TradFormat("rankings_your", 1));
    EXPECT_EQ(counting->asked, std::vector<std::string>{"level_classic_1"});
    EXPECT_EQ(m->_buttonClassicImage->color, m->_selected);
    EXPECT_EQ(m->_buttonOnlineImage->color, m->_deselected);

    // The same button again: nothing sent. Level 2 by its strip button, then
    // back to level 1: its board is kept, only level 2 is asked for.
    Tap(m->ActiveSelector()->gameObject());
    EXPECT_EQ(counting->asked.size(), 1u);
    Tap(m->LevelSelectors()[1]->gameObject());
    ASSERT_TRUE(Settle(m));
    EXPECT_EQ(Cell(m, 0, "Nombre"), "Beto");
    EXPECT_EQ(m->_rankingPositionText->text, LanguageManager::Trad("rankings_not_ranked"));
    Tap(m->LevelSelectors()[0]->gameObject());
    EXPECT_EQ(Cell(m, 0, "Nombre"), "Zoe");
    EXPECT_EQ(counting->asked, (std::vector<std::string>{"level_classic_1", "level_classic_2"}));

    // A language change re-shows the texts in the same forms.
    LanguageManager::ChangeLanguage();
    EXPECT_EQ(m->_rankingPositionText->text, LanguageManager::TradFormat("rankings_your", 1));
    EXPECT_EQ(Cell(m, 0, "Puntaje"), "001234");
    EXPECT_EQ(m->_buttonClassicText->text, LanguageManager::Trad("classics"));
    LanguageManager::ChangeLanguage();
}

TEST_F(RankingsRoadTest, TabsAskTheirOwnLeaderboardsAndStripsCentreTheChosenButton) {
    OtherPlayer("a@example.com", "Ana", {{"challenge_tormenta", 700}, {"online_normal", 30}, {"level_classic_7", 9}});
    ASSERT_NE(Boot(), nullptr);
    LogIn("Zoe");
    // A score of 0 counts as not ranked.
    ASSERT_TRUE(Store().UpdateStatistics(PlayerToken(), {{"challenge_tormenta", 0}}).Ok());
    HighScoreManager* m = OpenRankings();
    ASSERT_TRUE(Settle(m));

    // The classic strip: one button per level, each strip with its own width.
    const auto& levels = m->LevelSelectors();
    ASSERT_EQ(static_cast<int>(levels.size()), GlobalData::CampaniaCount());
    const float w = m->SelectorWidth(false);
    EXPECT_FLOAT_EQ(w, 100);  // the 80-unit template and the 20-unit spacing
    const int n = static_cast<int>(levels.size());
    EXPECT_FLOAT_EQ(m->_selectorsContainer->anchoredPosition.x, w * 0.5f + w * static_cast<float>(n / 2 - 0 - 1));
    // The strip follows the display order: place 6 is the seventh level of the list.
    m->DisplayLevelRanking(levels[5].Get(), true);
    ASSERT_TRUE(Settle(m));
    EXPECT_EQ(counting->asked.back(), "level_classic_" + std::to_string(GlobalData::GetIndiceReordenado(5) + 1));
    EXPECT_FLOAT_EQ(m->_selectorsContainer->anchoredPosition.x, w * 0.5f + w * static_cast<float>(n / 2 - 5 - 1));
    h->Seconds(0.2);
    EXPECT_FLOAT_EQ(levels[5]->transform().localScale.x, 1.3f);
    EXPECT_FLOAT_EQ(levels[0]->transform().localScale.x, 1.0f);

    // Challenges: the first challenge's board, then three buttons to come.
    Tap(h->engine().FindObject("TabDesafios"));
    ASSERT_TRUE(Settle(m));
    EXPECT_FALSE(m->classicScrollContainer->activeInHierarchy());
    EXPECT_TRUE(m->challengeScrollContainer->activeInHierarchy());
    EXPECT_EQ(m->_buttonChallengeImage->color, m->_selected);
    EXPECT_EQ(m->_buttonClassicImage->color, m->_deselected);
    EXPECT_EQ(counting->asked.back(), "challenge_tormenta");
    EXPECT_EQ(m->_titleText->text, LanguageManager::Trad("challenge") + " Tormenta");
    EXPECT_EQ(Cell(m, 0, "Nombre"), "Ana");
    EXPECT_EQ(m->_rankingPositionText->text, LanguageManager::Trad("rankings_not_ranked"));
    const auto& challenges = m->ChallengeSelectors();
    ASSERT_EQ(static_cast<int>(challenges.size()), GlobalData::ChallengeCount() + 3);
    const size_t asked = counting->asked.size();
    // The strip dragged to its end brings the buttons to come into its band.
    platform::Rect first = challenges[0]->RectTransform()->ScreenRect();
    platform::Vector2 at{first.x + first.width / 2, first.y + first.height / 2};
    h->DragAt(at, {at.x - 1200, at.y}, 20);
    for (size_t i = challenges.size() - 3; i < challenges.size(); ++i) {
        EXPECT_EQ(challenges[i]->_levelText->text, "???");
        Tap(challenges[i]->gameObject());
    }
    EXPECT_EQ(counting->asked.size(), asked);
    EXPECT_EQ(m->ActiveSelector(), challenges[0].Get());

    // Online: the weekly board, no strip.
    Tap(h->engine().FindObject("TabOnline"));
    ASSERT_TRUE(Settle(m));
    EXPECT_FALSE(m->classicScrollContainer->activeInHierarchy());
    EXPECT_FALSE(m->challengeScrollContainer->activeInHierarchy());
    EXPECT_EQ(counting->asked.back(), "online_normal");
    EXPECT_EQ(m->_titleText->text, "Ranking Semanal");
    EXPECT_EQ(Cell(m, 0, "Puntaje"), "000030");
}

TEST_F(RankingsRoadTest, AnAbandonedFetchNeverShowsAndFailuresShowTheErrorText) {
    OtherPlayer("a@example.com", "Ana", {{"level_classic_1", 10}, {"level_classic_2", 20}});
    ASSERT_NE(Boot(), nullptr);
    LogIn("Zoe");
    counting->hold = true;
    HighScoreManager* m = OpenRankings();
    EXPECT_TRUE(Shown(m->_loadingImage));
    EXPECT_EQ(m->_titleText->text, LanguageManager::Trad("loading") + "...");
    // Level 2 while level 1's answer is still out: level 1's answer, when it
    // comes, is dropped and level 1 keeps no board.
    counting->hold = false;
    Tap(m->LevelSelectors()[1]->gameObject());
    counting->Release();
    ASSERT_TRUE(Settle(m));
    h->Seconds(0.5);
    EXPECT_EQ(Cell(m, 0, "Puntaje"), "000020");
    EXPECT_FALSE(m->LevelSelectors()[0]->DataSet());
    EXPECT_TRUE(m->LevelSelectors()[1]->DataSet());

    // No answer within the wait: the failure text, no table.
    counting->hold = true;
    Tap(m->LevelSelectors()[2]->gameObject());
    h->Seconds(m->_maxTimeToWait + 0.5f);
    EXPECT_FALSE(m->Fetching());
    EXPECT_TRUE(m->_failureText->gameObject()->activeInHierarchy());
    EXPECT_EQ(m->_failureText->text, LanguageManager::Trad("rankings_error"));
    EXPECT_FALSE(Shown(m->_highScoreContainer));
    EXPECT_FALSE(Shown(m->_loadingImage));
    counting->hold = false;
    counting->held.clear();

    // Offline: refused at once, the same failure.
    NetworkReachability::probe = [] { return false; };
    Tap(m->LevelSelectors()[3]->gameObject());
    EXPECT_FALSE(m->Fetching());
    EXPECT_TRUE(m->_failureText->gameObject()->activeInHierarchy());
    EXPECT_FALSE(m->LevelSelectors()[3]->DataSet());
}

// The screen left while a board is fetched and entered again: the board, or
// the error when the answer does not come, never "Loading..." for good.
TEST_F(RankingsRoadTest, LeavingTheTabDuringAFetchAndComingBackShowsTheBoardOrItsError) {
    OtherPlayer("a@example.com", "Ana", {{"level_classic_1", 10}, {"challenge_tormenta", 30}});
    ASSERT_NE(Boot(), nullptr);
    LogIn("Zoe");
    struct Case {
        const char* what;
        const char* tab;  // null: the classic tab, where the screen opens
        bool answers;
    };
    // Each case on a board not fetched before.
    const Case cases[] = {
        {"classic, answered", nullptr, true},
        {"challenge, answered", "TabDesafios", true},
        {"online, never answered", "TabOnline", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        counting->hold = true;
        HighScoreManager* m = OpenRankings();
        ASSERT_NE(m, nullptr);
        if (c.tab) {
            Tap(h->engine().FindObject(c.tab));
        }
        ASSERT_TRUE(m->Fetching());
        ASSERT_EQ(m->_titleText->text, LanguageManager::Trad("loading") + "...");
        Tap(h->engine().FindObject("Pestania_menu_tab_home"));
        h->Seconds(0.3);
        counting->hold = !c.answers;
        counting->held.clear();  // the answer to the screen left behind never comes
        OpenRankings();
        if (c.answers) {
            ASSERT_TRUE(Settle(m));
            h->Frames(2);
            EXPECT_TRUE(Shown(m->_highScoreContainer));
            EXPECT_NE(m->_titleText->text, LanguageManager::Trad("loading") + "...");
            EXPECT_EQ(Cell(m, 0, "Puntaje"), c.tab ? "000030" : "000010");
        } else {
            h->Seconds(m->_maxTimeToWait + 0.5f);
            EXPECT_FALSE(m->Fetching());
            EXPECT_TRUE(m->_failureText->gameObject()->activeInHierarchy());
            EXPECT_FALSE(Shown(m->_loadingImage));
        }
        Tap(h->engine().FindObject("Pestania_menu_tab_home"));
        h->Seconds(0.3);
    }
}

TEST_F(RankingsRoadTest, ADisplayNameChosenHereOpensTheBoardsAndAnEmptyOneIsRefused) {
    OtherPlayer("a@example.com", "Ana", {{"level_classic_1", 10}});
    ASSERT_NE(Boot(), nullptr);
    LogIn("");
    HighScoreManager* m = OpenRankings();
    EXPECT_TRUE(Shown(m->_displayNamePopup));
    EXPECT_FALSE(Shown(m->_createAccountPopup));
    EXPECT_FALSE(Shown(m->_highScore));
    platform::GameObject* seguir = m->_displayNamePopup->FindChild("Continuar");
    Tap(seguir);
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("empty_username"));
    AnswerNotice();
    h->Seconds(1);

    // A name taken by another player: the service refuses it, the gate stays.
    m->inputText->SetText("Ana");
    Tap(seguir);
    Tap(PopupsManager::Instance()->LastOpenPopup()->gameObject()->FindChild("Si"));
    ASSERT_TRUE(WaitReal([&] { return LastNotice() == LanguageManager::Trad("user_already_exists"); }));
    EXPECT_TRUE(Shown(m->_displayNamePopup));
    AnswerNotice();
    h->Seconds(1);

    m->inputText->SetText("Zoe");
    Tap(seguir);
    Tap(PopupsManager::Instance()->LastOpenPopup()->gameObject()->FindChild("Si"));
    ASSERT_TRUE(WaitReal([&] { return Shown(m->_highScore); }));
    EXPECT_EQ(BackendManager::Instance->titleDisplayName, "Zoe");
    auto info = Await<platform::BackendAccountInfo>([&](auto cb) { counting->GetAccountInfo(cb); });
    EXPECT_EQ(info.displayName, "Zoe");
    // A new name also sends the unsent scores: none here.
    EXPECT_TRUE(WaitReal([&] { return LastNotice() == LanguageManager::Trad("rankings_submitted"); }));
}

// ---- the back-fill ----

class BackfillRoadTest : public RankingsRoadTest {
protected:
    SaveData OnDisk() {
        auto bytes = platform::Files::ReadBytes(h->dataDir() / "save.dat");
        EXPECT_TRUE(bytes.has_value());
        std::optional<SaveData> tree = bytes ? SaveData::FromNrbf(*bytes, nullptr) : std::nullopt;
        EXPECT_TRUE(tree.has_value());
        return tree ? *tree : SaveData{};
    }
    // A result stored as a win made before the log-in.
    static void StoreWin(int indice, int score, bool enNube) {
        LevelResult r;
        r.completado = true;
        r.puntajeFinal = score;
        r.enNube = enNube;
        GlobalData::GetNivelDeCampania(indice)->GuardarResultados(r);
    }
};

TEST_F(BackfillRoadTest, ALevelWonLoggedOutIsUploadedFromTheRankingsTabAndMarkedInTheSave) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    const int indice = Focused(carrusel)->Nivel()->Indice();
    // Won while logged out: kept with its "not yet on the leaderboard" mark.
    UIPuntajeFinal* results = WinFocusedLevel(carrusel);
    ASSERT_NE(results, nullptr);
    const int score = results->resultado.puntajeFinal;
    ASSERT_GT(score, 0);
    carrusel = LeaveResults(results);
    ASSERT_NE(carrusel, nullptr);
    EXPECT_FALSE(GlobalData::GetNivelDeCampania(indice)->EnNube());
    // A won challenge not on its board, and a level already on it (not sent again).
    ChallengeData* tormenta = GlobalData::GetChallenge(0).get();
    tormenta->_timesWon = 1;
    tormenta->_highScore = 4321;
    tormenta->_enNube = false;
    StoreWin(6, 777, true);

    // An account registered now keeps this progress. Its name is chosen while
    // the service takes statistics without answering, so the back-fill that
    // the name starts ends within its wait with nothing sent.
    RegisterFromMenu(kZoe, kPass);
    counting->hangStatistics = true;
    NameFromSettings("Zoe");
    counting->hangStatistics = false;
    EXPECT_FALSE(GlobalData::GetNivelDeCampania(indice)->EnNube());
    HighScoreManager* m = OpenRankings();
    ASSERT_TRUE(Settle(m));
    EXPECT_TRUE(m->HasToUpload());
    EXPECT_TRUE(Shown(m->_uploadImage));
    EXPECT_EQ(m->_rankingPositionText->text, LanguageManager::Trad("rankings_must_upload"));

    Tap(m->_positionBg->gameObject());
    EXPECT_FALSE(Shown(m->_uploadImage));
    EXPECT_FALSE(m->HasToUpload());
    ASSERT_NE(h->Notices().size(), 0u);
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("rankings_submitting"));
    EXPECT_FALSE(h->Notices().back().canClose);
    ASSERT_TRUE(WaitReal([&] { return LastNotice() == LanguageManager::Trad("rankings_submitted"); }));
    EXPECT_TRUE(Notice()->isOpened);
    EXPECT_TRUE(Notice()->canBeClosed);

    // On the boards under the campaign list index + 1, and marked, also on disk.
    EXPECT_EQ(OnBoard("level_classic_" + std::to_string(indice + 1)), score);
    EXPECT_EQ(OnBoard("challenge_tormenta"), 4321);
    EXPECT_EQ(OnBoard("level_classic_7"), -1);
    EXPECT_TRUE(GlobalData::GetNivelDeCampania(indice)->EnNube());
    EXPECT_TRUE(tormenta->EnNube());
    SaveData disk = OnDisk();
    EXPECT_TRUE(LevelResult::FromJsonText(disk.levelData.levelsResults.at(static_cast<size_t>(indice))).enNube);
    AnswerNotice();
    h->Seconds(1);
    EXPECT_FALSE(PopupsManager::Instance()->AnyOpen());
}

TEST_F(BackfillRoadTest, OfflineNothingIsMarkedAndThePassesStillEnd) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NE(LogIn("Zoe"), nullptr);
    StoreWin(0, 500, false);
    StoreWin(5, 600, false);
    NetworkReachability::probe = [] { return false; };
    GlobalData::Singleton()->CheckForLevelsOnCloud();
    h->Frames(3);
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("rankings_submitted"));
    EXPECT_FALSE(GlobalData::GetNivelDeCampania(0)->EnNube());
    EXPECT_FALSE(GlobalData::GetNivelDeCampania(5)->EnNube());
    EXPECT_FALSE(GlobalData::Singleton()->SubiendoPuntajes());

    // Back online, the next back-fill sends both, under their list indices.
    NetworkReachability::probe = nullptr;
    AnswerNotice();
    h->Seconds(1);
    GlobalData::Singleton()->CheckForLevelsOnCloud();
    // A second call while it runs starts nothing more.
    GlobalData::Singleton()->CheckForLevelsOnCloud();
    ASSERT_TRUE(WaitReal([&] { return !GlobalData::Singleton()->SubiendoPuntajes(); }));
    EXPECT_EQ(OnBoard("level_classic_1"), 500);
    EXPECT_EQ(OnBoard("level_classic_6"), 600);
    EXPECT_TRUE(GlobalData::GetNivelDeCampania(5)->EnNube());
}

TEST_F(BackfillRoadTest, ASubmissionWithoutAnswerEndsTheBackfillWithinOneTimeOut) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NE(LogIn("Zoe"), nullptr);
    StoreWin(0, 500, false);
    StoreWin(1, 600, false);
    counting->hangStatistics = true;
    GlobalData::Singleton()->CheckForLevelsOnCloud();
    h->Seconds(platform::BackendAnswers::kDefaultTimeoutSeconds - 1);
    EXPECT_TRUE(GlobalData::Singleton()->SubiendoPuntajes());
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("rankings_submitting"));
    h->Seconds(2);
    EXPECT_FALSE(GlobalData::Singleton()->SubiendoPuntajes());
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("rankings_submitted"));
    EXPECT_TRUE(Notice()->canBeClosed);
    EXPECT_EQ(counting->updates, 1);
    EXPECT_FALSE(GlobalData::GetNivelDeCampania(0)->EnNube());
    EXPECT_FALSE(GlobalData::GetNivelDeCampania(1)->EnNube());
}

TEST_F(BackfillRoadTest, LoggedOutItDoesNothing) {
    ASSERT_NE(Boot(), nullptr);
    StoreWin(0, 500, false);
    const size_t notices = h->Notices().size();
    GlobalData::Singleton()->CheckForLevelsOnCloud();
    h->Frames(3);
    EXPECT_EQ(h->Notices().size(), notices);
    EXPECT_FALSE(GlobalData::GetNivelDeCampania(0)->EnNube());
}

// ---- the top-ten popup of a won level ----

class TopTenRoadTest : public RankingsRoadTest {
protected:
    // Two players above anything a play can score on the focused level.
    void TwoAbove(int indice) {
        const std::string board = "level_classic_" + std::to_string(indice + 1);
        OtherPlayer("a@example.com", "Ana", {{board, 90000000}});
        OtherPlayer("b@example.com", "Beto", {{board, 80000000}});
    }
    bool PositionShown(UIPuntajeFinal* r) {
        return WaitReal([&] { return r->textRankingPosition.Get() && r->textRankingPosition->text == "#3"; }, 60 * 20);
    }
};

TEST_F(TopTenRoadTest, ATopTenPositionShowsThePopupOnceTheChestCloses) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    const int indice = Focused(carrusel)->Nivel()->Indice();
    ASSERT_TRUE(Focused(carrusel)->Nivel()->HasPremios());
    TwoAbove(indice);
    carrusel = LogIn("Zoe");
    ASSERT_NE(carrusel, nullptr);
    ASSERT_EQ(Focused(carrusel)->Nivel()->Indice(), indice);
    UIPuntajeFinal* results = PlayFocusedLevelToResults(carrusel);
    ASSERT_NE(results, nullptr);
    PopPremioExtra* chest = results->popPremioExtra.Get();
    PopRanking* top = results->popRanking.Get();
    ASSERT_TRUE(chest && top);
    ASSERT_TRUE(h->RunUntil([&] { return chest->isActiveAndEnabled(); }, 60 * 10));
    // The position arrives under the chest: the popup waits for it.
    ASSERT_TRUE(PositionShown(results));
    EXPECT_FALSE(top->gameObject()->activeSelf());
    EXPECT_EQ(OnBoard("level_classic_" + std::to_string(indice + 1)), results->resultado.puntajeFinal);
    Tap(chest->skipButtons[0].Get());
    ASSERT_TRUE(top->gameObject()->activeSelf());
    EXPECT_EQ(top->textTitle->text, LanguageManager::Trad("score_new_highscore"));
    EXPECT_EQ(top->textRanking->text, LanguageManager::Trad("score_third"));
    EXPECT_TRUE(top->thumbMedal->gameObject()->activeSelf());
    EXPECT_FALSE(results->AnimacionIniciada());
    Tap(top->gameObject());
    EXPECT_FALSE(top->gameObject()->activeSelf());
    EXPECT_TRUE(h->RunUntil([&] { return results->AnimacionIniciada(); }, 60 * 5));
    // Sent from the results: on the board and marked.
    EXPECT_TRUE(GlobalData::GetNivelDeCampania(indice)->EnNube());
}

TEST_F(TopTenRoadTest, WithoutAChestThePopupShowsWhenThePositionArrives) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    const int indice = Focused(carrusel)->Nivel()->Indice();
    TwoAbove(indice);
    carrusel = LogIn("Zoe");
    ASSERT_NE(carrusel, nullptr);
    CampaniaData::NivelDeCampania* nivel = Focused(carrusel)->Nivel();
    ASSERT_EQ(nivel->Indice(), indice);
    // Its chest was opened on an earlier win (with a lower score).
    LevelResult before;
    before.completado = true;
    before.chestOpened = true;
    before.puntajeFinal = 1;
    nivel->GuardarResultados(before);
    UIPuntajeFinal* results = PlayFocusedLevelToResults(carrusel);
    ASSERT_NE(results, nullptr);
    PopRanking* top = results->popRanking.Get();
    ASSERT_TRUE(PositionShown(results));
    h->Frames(1);
    EXPECT_FALSE(results->popPremioExtra->gameObject()->activeSelf());
    ASSERT_TRUE(top->gameObject()->activeSelf());
    EXPECT_EQ(top->textRanking->text, LanguageManager::Trad("score_third"));
    Tap(top->gameObject());
    EXPECT_TRUE(h->RunUntil([&] { return results->AnimacionIniciada(); }, 60 * 5));
}

}  // namespace

namespace {

// Whether `o` is drawn this frame (the strip's band shows only the buttons
// wholly inside it).
bool Drawn(const platform::GameObject* o) {
    for (const auto& d : platform::BuildUiDrawList())
        if (d.source == o) return true;
    return false;
}

TEST_F(RankingsRoadTest, TheLevelStripShowsTheButtonsInsideItsBandAndADragBringsTheOthersIn) {
    ASSERT_NE(Boot(), nullptr);
    LogIn("Zoe");
    HighScoreManager* m = OpenRankings();
    ASSERT_TRUE(Settle(m));
    const auto& tabs = m->LevelSelectors();
    ASSERT_GE(tabs.size(), 12u);
    platform::GameObject* first = tabs.front()->gameObject();
    platform::GameObject* last = tabs.back()->gameObject();
    EXPECT_TRUE(Drawn(first));
    EXPECT_FALSE(Drawn(last)) << "the last level's button lies past the band, not across the window's edge";
    const float width = platform::Canvas::ScreenSize().x;
    for (const auto& t : tabs)
        if (Drawn(t->gameObject())) {
            platform::Rect r = t->RectTransform()->ScreenRect();
            EXPECT_GE(r.xMin(), 0);
            EXPECT_LE(r.xMax(), width);
        }

    // A finger drags the strip to the left, as far as it goes.
    platform::Rect r = first->GetComponent<platform::RectTransform>()->ScreenRect();
    platform::Vector2 at{width * 0.8f, r.y + r.height / 2};
    h->DragAt(at, {at.x - 1800, at.y}, 30);
    EXPECT_FALSE(Drawn(first));
    ASSERT_TRUE(Drawn(last));
    platform::Rect lr = last->GetComponent<platform::RectTransform>()->ScreenRect();
    EXPECT_NEAR(lr.x + lr.width / 2, width / 2, lr.width) << "dragged no further than puts the last button in the middle";

    Tap(last);
    ASSERT_TRUE(Settle(m));
    EXPECT_EQ(m->ActiveSelector(), tabs.back().Get());
    EXPECT_EQ(m->_titleText->text,
              LanguageManager::Trad("level") + " " + std::to_string(tabs.size()) + ": " + tabs.back()->RankingName());
}

}  // namespace
