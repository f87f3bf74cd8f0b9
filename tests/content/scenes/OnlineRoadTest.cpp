// The online road from the menu, by taps: the online dialog, a random match
// at Easy with its fee, a search that meets nobody, the bot, the vote, the
// song against the bot's score curve, the results and the rank points.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "core/content/RanksList.h"
#include "core/state/SaveData.h"
#include "core/state/SaveManager.h"
#include "gameplay/PopOnlineWinner.h"
#include "services/AudioManager.h"
#include "gameplay/RankUpdater.h"
#include "menu/MenuButtons.h"
#include "menu/RivalMeshManager.h"
#include "menu/UnlockChecker.h"
#include "online/MatchmakingManager.h"
#include "online/PopupOnline.h"
#include "online/PuntosOnline.h"
#include "online/RoomServiceManager.h"
#include "platform/engine/Log.h"
#include "platform/hosted/BackendClient.h"
#include "platform/hosted/LocalRoomService.h"
#include "platform/store/Files.h"
#include "services/PopupPaymethod.h"
#include "services/UISuperiorManager.h"
#include "tests/content/scenes/RoadFixture.h"
#include "tests/support/UiRects.h"

namespace boottest {
namespace {

using namespace game;
using testsupport::Describe;
using testsupport::InsideWindow;
using testsupport::Overlap;
using testsupport::ScreenRectOf;

// No two of the objects overlap on the screen, and each lies inside the window.
void ExpectApartInWindow(const std::vector<const platform::GameObject*>& objects) {
    for (size_t i = 0; i < objects.size(); ++i) {
        const platform::Rect a = ScreenRectOf(objects[i]);
        EXPECT_TRUE(InsideWindow(a)) << objects[i]->name() << " at " << Describe(a);
        for (size_t j = i + 1; j < objects.size(); ++j)
            EXPECT_FALSE(Overlap(a, ScreenRectOf(objects[j]))) << objects[i]->name() << " over " << objects[j]->name();
    }
}

class OnlineRoadTest : public RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        rooms = std::make_unique<platform::LocalRoomService>(std::make_shared<platform::LocalRoomHub>());
        platform::RoomService::Install(rooms.get());
        // The embedded back end in the test's data folder, for the weekly board.
        backend = std::make_unique<platform::LocalBackendService>();
        platform::Backend::Install(backend.get());
    }
    void TearDown() override {
        RoadFixture::TearDown();
        platform::RoomService::Install(nullptr);
        platform::Backend::Install(nullptr);
        rooms.reset();
        backend.reset();
        GlobalData::rankPoints = 0;
    }
    // The back end answers in real time.
    bool WaitReal(const std::function<bool()>& done) {
        for (int i = 0; i < 4000 && !done(); ++i) {
            h->Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // A player with the online mode unlocked, an account with a name and
    // gold for the fee.
    ControlSliderNiveles* BootOnline(int rankPoints) {
        SaveData tree;
        tree.codesData.codesID = {UnlockChecker::kOnlineId};
        tree.globalData.rankPoints = rankPoints;
        EXPECT_TRUE(platform::Files::WriteBytes(h->dataDir() / "save.dat", tree.ToNrbf()));
        ControlSliderNiveles* c = Boot();
        MngCurrency::monedas = 500;
        GlobalData::AuthorName("Tester");
        BackendManager* b = BackendManager::Instance;
        b->RegisterWithEmail("tester@example.com", "a-long-secret-1");
        EXPECT_TRUE(WaitReal([&] { return b->loggedWithMail; }));
        bool named = false;
        b->UpdateDisplayName("Tester", [&] { named = true; }, [] {});
        EXPECT_TRUE(WaitReal([&] { return named; }));
        // The account's notices are not this road's.
        for (int i = 0; i < 5 && PopupsManager::Instance()->AnyOpen(); ++i) {
            PopupsManager::Instance()->ForceCloseLastPopUp();
            h->Frames(1);
        }
        h->Seconds(PopupsManager::kCloseLockSeconds);
        return c;
    }
    bool NoticeSaid(const std::string& text) {
        for (const auto& m : h->Notices())
            if (m.text == text) return true;
        return false;
    }
    std::unique_ptr<platform::LocalRoomService> rooms;
    std::unique_ptr<platform::LocalBackendService> backend;
};

TEST_F(OnlineRoadTest, ARandomSearchThatMeetsNobodyPlaysTheBotAndSettlesTheRank) {
    ASSERT_NE(BootOnline(45), nullptr);
    RoomServiceManager* room = RoomServiceManager::Instance();
    ASSERT_NE(room, nullptr);
    const int fee = GlobalData::GetOnlineSongCost();
    ASSERT_GT(fee, 0);

    // The online dialog shows the online panel to a named account.
    Tap(h->engine().FindObject("BtnOnline"));
    PopupsManager* popups = PopupsManager::Instance();
    auto* dialog = popups->Get<PopupOnline>(PopupName::ONLINE);
    ASSERT_TRUE(dialog && dialog->isOpened);
    EXPECT_TRUE(dialog->onlineThings->activeSelf());
    EXPECT_FALSE(dialog->offlineThings->activeSelf());
    EXPECT_EQ(dialog->trophyCount->text, "x0");
    // Each info button says what it explains.
    std::set<std::string> rotulos;
    for (const char* info : {"Online/InfoOnline", "Online/InfoTrofeo", "Online/InfoRango"}) {
        platform::Text* t = dialog->gameObject()->FindChild(info)->GetComponentInChildren<platform::Text>(true);
        ASSERT_NE(t, nullptr);
        EXPECT_GT(t->text.size(), 2u) << info << ": " << t->text;
        rotulos.insert(t->text);
    }
    EXPECT_EQ(rotulos.size(), 3u);

    // Random match → difficulty → the fee dialog, which only checks the fee.
    Tap(dialog->gameObject()->FindChild("Online/Aleatoria"));
    MatchmakingManager* lobby = MatchmakingManager::Instance();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(lobby->_difficultiesContainer->activeSelf());
    // The difficulty panel covers neither its back button nor the home screen's buttons.
    ExpectApartInWindow({lobby->_difficultiesContainer.Get(), lobby->_back.Get(), h->engine().FindObject("BtnPowerUp"),
                         h->engine().FindObject("BtnOnline")});
    Tap(lobby->_difficultiesContainer->FindChild("Facil"));
    EXPECT_EQ(GlobalData::CurrentOnlineDifficulty(), OnlineDifficulty::Easy);
    auto* pay = popups->Get<PopupPaymethod>(PopupName::PAYMETHOD);
    ASSERT_TRUE(pay && pay->isOpened);
    Tap(pay->gameObject()->FindChild("Pagar"));
    EXPECT_EQ(MngCurrency::monedas, 500) << "the fee waits for the match";

    // Nobody comes: the wait of timeToStop + 1 s, then the bot.
    ASSERT_TRUE(h->RunUntil([&] { return NoticeSaid(LanguageManager::Trad("looking_another_player")); }, 60 * 5));
    const double joined = platform::Time::time();
    ASSERT_TRUE(h->RunUntil([&] { return room->otherPlayer && room->otherPlayer->IsBot(); }, 60 * 30));
    const double waited = platform::Time::time() - joined;
    EXPECT_GE(waited, room->timeToStop);
    EXPECT_LE(waited, room->timeToStop + 2.5);
    NetworkingPlayer* bot = room->otherPlayer.Get();
    EXPECT_FALSE(bot->PlayerName().empty());
    EXPECT_TRUE(NoticeSaid("Te conectaste con " + bot->PlayerName()));
    ASSERT_EQ(bot->MySkin().size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NE(GlobalData::RopaList()->Item(static_cast<RopaData::Categoria>(i)).end(),
                  std::find_if(GlobalData::RopaList()->Item(static_cast<RopaData::Categoria>(i)).begin(),
                               GlobalData::RopaList()->Item(static_cast<RopaData::Categoria>(i)).end(),
                               [&](const auto& r) { return r->ID() == bot->MySkin()[i]; }))
            << bot->MySkin()[i];
    EXPECT_EQ(room->currentConnectionStatus, RoomServiceManager::ConnectionStatus::WaitingForConnection);

    // The vote opens with every online song; the player votes, the bot 1-7 s after the opening.
    ASSERT_TRUE(h->RunUntil([&] { return lobby->_voting; }, 60 * 10));
    const double opened = platform::Time::time();
    ASSERT_EQ(static_cast<int>(lobby->_songVotingButtons.size()), GlobalData::GetOnlineSongList()->GetOnlineSongsAmount());
    EXPECT_EQ(lobby->rivalName->text, bot->PlayerName());
    // Both names on one line each, apart from the VS between them, in the window.
    EXPECT_FALSE(lobby->playerName->wrap);
    EXPECT_FALSE(lobby->rivalName->wrap);
    ExpectApartInWindow({lobby->playerName->gameObject(), lobby->rivalName->gameObject(),
                         lobby->_votingContainer->FindChild("VS")});
    // The song cards come in and the menu gives way to the vote.
    ASSERT_NE(lobby->_animator.Get(), nullptr);
    h->Frames(1);  // the trigger is taken at the animator's next update
    EXPECT_TRUE(lobby->_animator.Get()->GetCurrentAnimatorStateInfo().IsName("levelVote"));
    ASSERT_FALSE(lobby->_objectsToTurnOff.empty());
    for (const auto& o : lobby->_objectsToTurnOff) EXPECT_FALSE(o.Get()->activeSelf()) << o.Get()->name();
    // The rival's rig wears the bot's outfit.
    RivalMeshManager* rig = RivalMeshManager::Instance();
    ASSERT_NE(rig, nullptr);
    for (int c = 0; c < RopaData::kCategorias; ++c) {
        RopaData* prenda = rig->PrendaActual(static_cast<RopaData::Categoria>(c));
        ASSERT_NE(prenda, nullptr);
        EXPECT_EQ(prenda->ID(), bot->MySkin()[static_cast<size_t>(c)]);
    }
    Tap(lobby->_songVotingButtons[0]->gameObject());
    EXPECT_EQ(lobby->Votos(), std::vector<int>{0});
    ASSERT_TRUE(h->RunUntil([&] { return lobby->Votos().size() == 2; }, 60 * 8));
    const double botVoted = platform::Time::time() - opened;
    EXPECT_GE(botVoted, 1.0 - 1.0 / 60);
    EXPECT_LE(botVoted, 7.0 + 1.0 / 60);
    // A second tap is refused: one vote for the player.
    Tap(lobby->_songVotingButtons[1]->gameObject());
    EXPECT_EQ(lobby->Votos().size(), 2u);

    // The song of one of the two votes; the stake and the fee at its start.
    ASSERT_TRUE(h->RunUntil([&] { return MngGameplay::Singleton() && !TransicionManager::bloqueada; }, 60 * 30));
    EXPECT_EQ(GlobalData::ModoDeNivel(), LevelMode::Online);
    EXPECT_EQ(MngCurrency::monedas, 500 - fee);
    const RanksList& ranks = *GlobalData::GetRanksList();
    const int stake = PuntosOnline::Apuesta(ranks, 45);
    EXPECT_GT(stake, 0);
    EXPECT_EQ(GlobalData::rankPoints, 45 - stake);
    EXPECT_EQ(room->apuestaTomada, stake);
    ASSERT_TRUE(room->otherPlayer);
    EXPECT_GT(room->otherPlayer->CurrentCurve().length(), 0);

    // The level with the rival's name and its score growing on the versus bar.
    MngGameplay* gp = MngGameplay::Singleton();
    UIGameplay* hud = gp->UiGameplay();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->versusContainer->activeSelf());
    EXPECT_EQ(hud->player2Name->text, room->otherPlayer->PlayerName());
    Play(gp);
    EXPECT_TRUE(gp->Ganaste());
    // The bot's curve moved its score; it ends below a perfect play.
    EXPECT_NE(hud->player2Score->text, "000000");

    // The results: won on both final scores, the stake back, the chest.
    UIPuntajeFinal* results = hud->popupWin.Get();
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(h->RunUntil([&] { return results->VeredictoOnline().has_value(); }, 60 * 20));
    EXPECT_EQ(*results->VeredictoOnline(), static_cast<int>(PuntosOnline::Veredicto::Gano));
    EXPECT_EQ(results->textCompleted->text, LanguageManager::Trad("won"));
    EXPECT_NE(results->textNivelCancion->text.find(" VS "), std::string::npos);
    MngVidaYPuntos* keeper = gp->GetMngVidaYPuntos();
    const int won = PuntosOnline::PuntosDeVictoria(ranks, static_cast<float>(results->resultado.puntajeFinal),
                                                   keeper->puntajeMaximo, OnlineDifficulty::Easy);
    EXPECT_GT(won, 0);
    // Set and saved at once, whatever the animation shows later.
    EXPECT_EQ(GlobalData::rankPoints, 45 + won);
    EXPECT_EQ(SaveManager::save->globalData.rankPoints, 45 + won);
    PopOnlineWinner* chest = results->popOnlineWinner.Get();
    ASSERT_TRUE(chest && chest->gameObject()->activeSelf());
    // The closed chest sounds its loop once a turn; opened, it falls silent.
    ASSERT_NE(chest->anim.Get(), nullptr);
    EXPECT_TRUE(chest->anim->GetCurrentAnimatorStateInfo().IsName("pop_ranking"));
    AudioManager* audio = AudioManager::Instance();
    h->Frames(1);
    const int loops = audio->TimesPlayed(AudioId::CofreLoop);
    EXPECT_GE(loops, 1);
    h->Seconds(1.05);
    EXPECT_EQ(audio->TimesPlayed(AudioId::CofreLoop), loops + 1);
    Tap(chest->gameObject());
    EXPECT_TRUE(chest->anim->GetCurrentAnimatorStateInfo().IsName("cofre_reward_abierto"));
    const int loopsOpened = audio->TimesPlayed(AudioId::CofreLoop);
    Tap(chest->gameObject());
    h->Seconds(1);
    EXPECT_EQ(audio->TimesPlayed(AudioId::CofreLoop), loopsOpened);
    EXPECT_EQ(MngCurrency::monedas, 500 - fee + 2 * fee);
    ASSERT_TRUE(h->RunUntil([&] { return results->AnimacionIniciada(); }, 60 * 5));
    RankUpdater* widget = results->rankUpdater.Get();
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(h->RunUntil([&] { return widget->PuntosMostrados() == 45 + won; }, 60 * 10));
    EXPECT_TRUE(h->RunUntil([&] { return results->contBtnsOnline->activeSelf(); }, 60 * 2));
    EXPECT_EQ(results->textRivalPlayer->text, hud->player2Name->text);
    EXPECT_EQ(results->textScoreRivalPlayer->text, hud->player2Score->text);
    EXPECT_LT(std::stoi(hud->player2Score->text), results->resultado.puntajeFinal);
    EXPECT_EQ(results->textMyPlayer->text, "Tester");
    // Both scores read the same way, as the versus bars show them.
    EXPECT_EQ(results->textScoreMyPlayer->text,
              UIGameplay::FormatearPuntos(static_cast<float>(results->resultado.puntajeFinal), hud->formatPuntos));
    EXPECT_EQ(results->textScoreMyPlayer->text.size(), results->textScoreRivalPlayer->text.size());
    // The weekly board: read at the start (no entry yet: 0), 50 more for the
    // Easy win, uploaded, and counted up on the screen.
    EXPECT_TRUE(results->weeklyConocido);
    EXPECT_EQ(results->weeklyFinalScore, 50);
    EXPECT_TRUE(WaitReal([&] { return results->textRankingSemanal->text == "000050"; }));
    EXPECT_TRUE(WaitReal([&] { return results->textRankingPosition->text == "#1"; }));
    // The layout: the title on one line; names and scores apart; the position
    // just below the weekly score, in its column, so it reads as the weekly
    // board's; the versus bars clear of the wallet bar shown over the top right.
    EXPECT_FALSE(results->textNivelCancion->wrap);
    EXPECT_FALSE(results->textMyPlayer->wrap);
    EXPECT_FALSE(results->textRivalPlayer->wrap);
    ExpectApartInWindow({results->textMyPlayer->gameObject(), results->textScoreMyPlayer->gameObject(),
                         results->textRivalPlayer->gameObject(), results->textScoreRivalPlayer->gameObject(),
                         results->textRankingSemanalLabel->gameObject(), results->textRankingSemanal->gameObject(),
                         results->textRankingLabel->gameObject(), results->textRankingPosition->gameObject()});
    const platform::Rect semanal = ScreenRectOf(results->textRankingSemanalLabel->gameObject());
    const platform::Rect posicion = ScreenRectOf(results->textRankingLabel->gameObject());
    EXPECT_FLOAT_EQ(posicion.xMin(), semanal.xMin());
    EXPECT_LT(posicion.yMax(), semanal.yMin() + 1);
    EXPECT_GT(posicion.yMax(), semanal.yMin() - posicion.height);
    UISuperiorManager* bar = UISuperiorManager::Instance();
    ASSERT_TRUE(bar && bar->currencyObj && bar->currencyObj->activeInHierarchy()) << "the wallet shows on the results";
    EXPECT_FALSE(Overlap(ScreenRectOf(bar->currencyObj.Get()), ScreenRectOf(hud->versusContainer.Get())));
    BackendManager::Instance->RequestLeaderboardWithPlayer("online_normal");
    ASSERT_TRUE(WaitReal([&] { return BackendManager::Instance->RankingRequestDone; }));
    ASSERT_TRUE(BackendManager::Instance->CurrentPlayerLeaderBoard.has_value());
    EXPECT_EQ(BackendManager::Instance->CurrentPlayerLeaderBoard->value, 50);
}

}  // namespace
}  // namespace boottest
