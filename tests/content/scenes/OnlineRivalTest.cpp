// A match against a human rival played by a bare room client on the same
// in-process service: it joins the game's random room, makes its participant,
// and sends what a modified game could (a vote for a song not offered, a
// second vote, a pick while not the master, impossible scores, a bad outfit).
// Each is refused with a developer log line and the match goes on: the song,
// the verdict on both final scores, a rematch that takes the fee once, and
// the rival leaving during the new vote.
#include <gtest/gtest.h>

#include <memory>

#include "core/state/SaveData.h"
#include "gameplay/PopOnlineWinner.h"
#include "menu/UnlockChecker.h"
#include "online/MatchmakingManager.h"
#include "online/PopupOnline.h"
#include "online/PuntosOnline.h"
#include "online/RoomServiceManager.h"
#include "platform/engine/Log.h"
#include "platform/hosted/LocalRoomService.h"
#include "platform/store/Files.h"
#include "services/PopupPaymethod.h"
#include "tests/content/scenes/RivalFixture.h"

namespace boottest {
namespace {

using namespace game;
using platform::RoomArgs;

class OnlineRivalTest : public RivalFixture {
protected:
    void SetUp() override {
        RivalFixture::SetUp();
        rival->ListenTo(UIPuntajeFinal::kViewId);
    }
    void TearDown() override {
        RivalFixture::TearDown();
        GlobalData::rankPoints = 0;
    }
    // The game's random search at Easy, paid; it waits in its own room.
    void Buscar() {
        ASSERT_NO_FATAL_FAILURE(BootLoggedIn(45));
        Tap(h->engine().FindObject("BtnOnline"));
        PopupsManager* popups = PopupsManager::Instance();
        Tap(popups->GetPopup(PopupName::ONLINE)->gameObject()->FindChild("Online/Aleatoria"));
        Tap(MatchmakingManager::Instance()->_difficultiesContainer->FindChild("Facil"));
        Tap(popups->GetPopup(PopupName::PAYMETHOD)->gameObject()->FindChild("Pagar"));
        ASSERT_TRUE(Until([&] { return rooms->InRoom(); }, 60 * 5));
    }
    // The rival joins it by the same properties and answers the master's call
    // for participants with its own; `malos` adds what a modified game sends.
    void RivalEntra(bool malos) {
        peer->SetNickname("Rival<b>Bold</b>");
        ASSERT_TRUE(peer->Connect());
        ASSERT_TRUE(roomtest::PumpUntil({peer.get()}, [&] { return rival->Has("connected"); }));
        peer->JoinRandomRoom({{"RandomRoom", true}, {"Difficulty", std::int32_t{0}}}, 2);
        ASSERT_TRUE(Until([&] { return RivalHeard("InstantiatePlayerRPC"); }, 60 * 5));
        // Not the master: its own call for participants is refused by the game.
        if (malos) ps()->Call(2, "InstantiatePlayerRPC", {});
        ASSERT_NE(ps()->Instantiate(NetworkingPlayer::kTemplate), 0);
        ASSERT_TRUE(Until([&] { return rival->objects.size() == 2; }, 60 * 2));
        // A bad outfit first (six ids), then the real one.
        if (malos)
            ps()->Call(RivalView(), "SubmitSkin", {std::vector<std::string>(6, "top_basic"), std::int32_t{0}, false});
        ps()->Call(RivalView(), "SubmitSkin",
                   {std::vector<std::string>{"top_neon", "bot_neon", "feet_storm", "face_glasses", "hair_blue"},
                    std::int32_t{3}, false});
        ps()->Call(RivalView(), "SubmitLevelAmount", {std::int32_t{4}});
    }
};

TEST_F(OnlineRivalTest, APeersBadMessagesAreRefusedAndTheMatchGoesOnToTheRematch) {
    platform::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(Buscar());
    ASSERT_NO_FATAL_FAILURE(RivalEntra(true));
    const int fee = GlobalData::GetOnlineSongCost();
    RoomServiceManager* room = RoomServiceManager::Instance();
    PopupsManager* popups = PopupsManager::Instance();
    MatchmakingManager* lobby = MatchmakingManager::Instance();

    // The match: the game's rival is the peer's participant, its name cleaned.
    ASSERT_TRUE(Until([&] { return lobby->_voting; }, 60 * 10));
    EXPECT_EQ(room->currentConnectionStatus, RoomServiceManager::ConnectionStatus::ConnectedWithRealPlayer);
    NetworkingPlayer* other = room->otherPlayer.Get();
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->IsBot());
    EXPECT_EQ(other->PlayerName(), "RivalBold");
    EXPECT_EQ(other->MySkin()[0], "top_neon");
    EXPECT_TRUE(other->Trophy());
    EXPECT_EQ(lobby->_songVotingButtons.size(), std::min<size_t>(4, GlobalData::GetOnlineSongList()->GetOnlineSongsAmount()));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "InstantiatePlayerRPC rechazado"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "SubmitSkin rechazado"));

    // Bad votes and picks, then a good vote; the player taps song 0.
    const int ronda = room->ronda;
    ps()->Call(MatchmakingManager::kViewId, "SubmitVote", {std::int32_t{99}, std::int32_t{ronda}});
    ps()->Call(MatchmakingManager::kViewId, "SubmitVote", {std::int32_t{1}, std::int32_t{ronda + 5}});
    ps()->Call(MatchmakingManager::kViewId, "SubmitLevelToLoad", {std::int32_t{1}, std::int32_t{ronda}});
    ps()->Call(RivalView(), "SubmitScore", {5.0e8f});
    ps()->Call(MatchmakingManager::kViewId, "SubmitVote", {std::int32_t{1}, std::int32_t{ronda}});
    ps()->Call(MatchmakingManager::kViewId, "SubmitVote", {std::int32_t{2}, std::int32_t{ronda}});
    ASSERT_TRUE(Until([&] { return lobby->Votos().size() == 1; }, 60 * 2));
    Tap(lobby->_songVotingButtons[0]->gameObject());
    ASSERT_TRUE(Until([&] { return lobby->Votos().size() == 2; }, 60 * 2));
    for (int i = 0; i < 30; ++i) Until([] { return false; }, 1);
    EXPECT_EQ(lobby->Votos(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "la cancion 99 no se ofrece"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "voto rechazado del actor 2 (ronda"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "voto repetido del actor 2"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "eleccion rechazada del actor 2"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "puntaje imposible"));
    EXPECT_EQ(other->Score(), 0.f);

    // The master's pick reaches the rival; the song starts for the game with
    // the fee and the stake, and waits until the rival is ready.
    ASSERT_TRUE(Until([&] { return RivalHeard("SubmitLevelToLoad"); }, 60 * 5));
    ASSERT_TRUE(Until([&] { return MngGameplay::Singleton() && !TransicionManager::bloqueada; }, 60 * 30));
    MngGameplay* gp = MngGameplay::Singleton();
    EXPECT_EQ(MngCurrency::monedas, 500 - fee);
    ASSERT_TRUE(Until([&] { return RivalHeard("SetReady"); }, 60 * 5));
    h->Seconds(0.5);
    EXPECT_EQ(gp->Tiempo(), 0.0) << "the song waits for the rival";
    ps()->Call(RivalView(), "SetReady", {});
    ASSERT_TRUE(Until([&] { return gp->Tiempo() > 0; }, 60 * 2));
    MngVidaYPuntos* keeper = gp->GetMngVidaYPuntos();
    ps()->Call(RivalView(), "SubmitScore", {1000.0f});
    ps()->Call(RivalView(), "SubmitScore", {keeper->puntajeMaximo * 2});
    Until([] { return false; }, 5);
    EXPECT_EQ(room->otherPlayer->Score(), 1000.0f);
    // Another player's participant is not the rival's to speak for.
    for (const auto& o : rival->objects)
        if (!o.isMine) {
            EXPECT_FALSE(ps()->Call(o.viewId, "SubmitScore", {0.0f}));
        }

    // The level, the rival's final score, the verdict.
    h->Seconds(0.1);
    Play(gp);
    ASSERT_TRUE(gp->Ganaste());
    ps()->Call(RivalView(), "SetLevelComplete", {1000.0f});
    UIPuntajeFinal* results = gp->UiGameplay()->popupWin.Get();
    ASSERT_TRUE(Until([&] { return results->VeredictoOnline().has_value(); }, 60 * 30));
    EXPECT_EQ(*results->VeredictoOnline(), static_cast<int>(PuntosOnline::Veredicto::Gano));
    EXPECT_TRUE(RivalHeard("SetLevelComplete"));
    EXPECT_TRUE(RivalHeard("SubmitScore"));
    PopOnlineWinner* chest = results->popOnlineWinner.Get();
    ASSERT_TRUE(chest && chest->gameObject()->activeSelf());
    Tap(chest->gameObject());
    Tap(chest->gameObject());
    ASSERT_TRUE(Until([&] { return results->contBtnsOnline->activeSelf(); }, 60 * 15));
    const int before = MngCurrency::monedas;
    EXPECT_EQ(before, 500 - fee + 2 * fee);

    // The rematch: paid, a second tap adds nothing, a stale acceptance of
    // another round is refused; the rival's acceptance takes both back to
    // the lobby with the fee taken once.
    popups = PopupsManager::Instance();
    ASSERT_FALSE(popups->AnyOpen()) << popups->LastOpenPopup()->gameObject()->name();
    Tap(results->btnPlayAgainOnline->gameObject());
    auto* pay = popups->Get<PopupPaymethod>(PopupName::PAYMETHOD);
    ASSERT_TRUE(pay && pay->isOpened);
    Tap(pay->gameObject()->FindChild("Pagar"));
    ASSERT_TRUE(Until([&] { return RivalHeard("SelectContinuePlaying"); }, 60 * 2));
    EXPECT_NE(testsupport::Harness::WhyNotTappable(results->btnPlayAgainOnline->gameObject()), "");
    h->TapAt(*testsupport::Harness::ScreenCentre(results->btnPlayAgainOnline->gameObject()));
    EXPECT_FALSE(pay->isOpened) << "a second tap asks nothing";
    ps()->Call(UIPuntajeFinal::kViewId, "SelectContinuePlaying", {std::int32_t{ronda - 1}});
    Until([] { return false; }, 10);
    EXPECT_EQ(results->continuePlaying.size(), 1u);
    EXPECT_EQ(MngCurrency::monedas, before);
    ps()->Call(UIPuntajeFinal::kViewId, "SelectContinuePlaying", {std::int32_t{ronda}});
    ASSERT_TRUE(Until([&] { return h->engine().ActiveSceneName() == TransicionManager::MENU_SCENE_NAME &&
                                   MatchmakingManager::Instance() && MatchmakingManager::Instance()->_voting; },
                      60 * 20));
    EXPECT_EQ(MngCurrency::monedas, before - fee);
    EXPECT_EQ(room->ronda, ronda + 1);
    EXPECT_TRUE(room->otherPlayer);
    EXPECT_TRUE(rooms->InRoom());

    // The rival leaves during the new vote: the lobby leaves the room too and
    // the player is told.
    peer->LeaveRoom();
    ASSERT_TRUE(Until([&] {
        for (const auto& m : PopupsManager::Instance()->abiertos)
            if (m.text == LanguageManager::Trad("opponent_disconnect")) return true;
        return false;
    }, 60 * 10));
    EXPECT_FALSE(rooms->InRoom());
    EXPECT_FALSE(room->otherPlayer);
}

TEST_F(OnlineRivalTest, ARivalThatNeverGetsReadyCountsAsGoneAndThePlayerWins) {
    ASSERT_NO_FATAL_FAILURE(Buscar());
    ASSERT_NO_FATAL_FAILURE(RivalEntra(false));
    MatchmakingManager* lobby = MatchmakingManager::Instance();
    ASSERT_TRUE(Until([&] { return lobby->_voting; }, 60 * 10));
    Tap(lobby->_songVotingButtons[0]->gameObject());
    ps()->Call(MatchmakingManager::kViewId, "SubmitVote", {std::int32_t{0}, std::int32_t{RoomServiceManager::Instance()->ronda}});
    ASSERT_TRUE(Until([&] { return MngGameplay::Singleton() && !TransicionManager::bloqueada; }, 60 * 30));
    MngGameplay* gp = MngGameplay::Singleton();
    // The rival stays in the room and never says it is ready: the song does
    // not start, and after the wait the room is left and the player told.
    ASSERT_TRUE(Until([&] {
        for (const auto& m : PopupsManager::Instance()->abiertos)
            if (m.text == LanguageManager::Trad("opponent_disconnect")) return true;
        return false;
    }, 60 * 40));
    EXPECT_EQ(gp->Tiempo(), 0.0);
    EXPECT_FALSE(rooms->InRoom());
    // Its OK wins the level.
    AnswerNotice();
    UIPuntajeFinal* results = gp->UiGameplay()->popupWin.Get();
    ASSERT_TRUE(Until([&] { return results->VeredictoOnline().has_value(); }, 60 * 30));
    EXPECT_EQ(*results->VeredictoOnline(), static_cast<int>(PuntosOnline::Veredicto::Gano));
}

}  // namespace
}  // namespace boottest
