// A match against a human rival played by a bare room client on the same
// in-process service: it joins the game's random room, makes its participant,
// and sends what a modified game could (a vote for a song not offered, a
// second vote, a pick while not the master, impossible scores, a bad outfit).
// Each is refused with a developer log line and the match goes on: the song,
// the verdict on both final scores, a rematch that takes the fee once, and
// the rival leaving during the new vote.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "core/state/SaveData.h"
#include "gameplay/PopOnlineWinner.h"
#include "menu/UnlockChecker.h"
#include "online/MatchmakingManager.h"
#include "online/PopupOnline.h"
#include "online/PuntosOnline.h"
#include "online/RechazosDeRival.h"
#include "online/RoomServiceManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/hosted/LocalRoomService.h"
#include "platform/hosted/NetRoomService.h"
#include "platform/store/Files.h"
#include "services/PopupMessage.h"
#if defined(ZQ_HAVE_SERVER)
#include "server/RoomServer.h"
#endif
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
    // The game's room client, the rival's, and what the rival hears: on the
    // in-process service here, on the room server below.
    virtual platform::IRoomService& Juego() { return *rooms; }
    virtual platform::IRoomService& Par() { return *peer; }
    virtual roomtest::Recorder& Oyente() { return *rival; }
    // Frames of the game, the rival's client pumped before each.
    virtual bool Esperar(const std::function<bool()>& done, int frames) { return Until(done, frames); }
    int Vista() { return Par().LocalActor() * platform::kViewIdsPerActor + 1; }
    bool Oyo(const std::string& method) {
        for (const auto& c : Oyente().calls)
            if (c.method == method) return true;
        return false;
    }
    void TearDown() override {
        RivalFixture::TearDown();
        GlobalData::rankPoints = 0;
    }
    // The match's vote opens, the player votes, then `rivalHace` (the rival
    // leaves, quits or keeps silent): the game ends up on a new menu, out of
    // the room, with the rival-gone notice on it.
    void VotoSinRival(const std::function<void()>& rivalHace) {
        ASSERT_NO_FATAL_FAILURE(Buscar());
        ASSERT_NO_FATAL_FAILURE(RivalEntra(false));
        platform::Ref<MatchmakingManager> lobby = MatchmakingManager::Instance();
        ASSERT_TRUE(Esperar([&] { return lobby->_voting; }, 60 * 10));
        Tap(lobby->_songVotingButtons[0]->gameObject());
        rivalHace();
        ASSERT_TRUE(Esperar([&] { return !lobby && Settled(TransicionManager::MENU_SCENE_NAME); }, 60 * 40));
        Esperar([] { return false; }, 60);
        auto* notice = PopupsManager::Instance()->Get<PopupMessage>(PopupName::MESSAGE);
        ASSERT_TRUE(notice && notice->isOpened) << "no notice on the menu";
        EXPECT_EQ(notice->menuText->text, LanguageManager::Trad("opponent_disconnect"));
        EXPECT_FALSE(Juego().InRoom());
        EXPECT_FALSE(RoomServiceManager::Instance()->otherPlayer);
    }
    // 20,100 refused calls from the rival during the vote: every one is
    // counted, in whole lines or in the summaries, and the lines stay within
    // a few a second; the rival's vote still counts after them.
    void Inundar() {
        ASSERT_NO_FATAL_FAILURE(Buscar());
        ASSERT_NO_FATAL_FAILURE(RivalEntra(false));
        MatchmakingManager* lobby = MatchmakingManager::Instance();
        ASSERT_TRUE(Esperar([&] { return lobby->_voting; }, 60 * 10));
        platform::LogCapture log;
        constexpr int kFlood = 20000, kVotos = 100;
        const int ronda = RoomServiceManager::Instance()->ronda;
        for (int i = 0; i < kFlood; ++i) Par().Call(Vista(), "SubmitScore", {5.0e8f}, platform::RoomCallTarget::All);
        for (int i = 0; i < kVotos; ++i)
            Par().Call(MatchmakingManager::kViewId, "SubmitVote", {std::int32_t{99}, std::int32_t{ronda}});
        const double desde = platform::Time::unscaledTimeAsDouble();
        int lineas = 0, contados = 0;
        auto contar = [&] {
            lineas = contados = 0;
            for (const auto& e : log.Entries()) {
                if (e.level != platform::LogLevel::Error) continue;
                ++lineas;
                const std::string resumen = "Rival: ";
                if (e.text.rfind(resumen, 0) == 0)
                    contados += std::stoi(e.text.substr(resumen.size()));
                else if (e.text.find("rechazado") != std::string::npos)
                    ++contados;
            }
            return contados;
        };
        EXPECT_TRUE(Esperar([&] { return contar() == kFlood + kVotos; }, 60 * 30)) << contados;
        const double segundos = platform::Time::unscaledTimeAsDouble() - desde;
        EXPECT_LE(lineas, (RechazosDeRival::kLineasPorSegundo + 1) * (static_cast<int>(segundos) + 2));
        EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "puntaje imposible"));
        Par().Call(MatchmakingManager::kViewId, "SubmitVote", {std::int32_t{1}, std::int32_t{ronda}});
        ASSERT_TRUE(Esperar([&] { return lobby->Votos().size() == 1; }, 60 * 2));
    }
    // The game's random search at Easy, paid; it waits in its own room.
    void Buscar() {
        ASSERT_NO_FATAL_FAILURE(BootLoggedIn(45));
        Tap(h->engine().FindObject("BtnOnline"));
        PopupsManager* popups = PopupsManager::Instance();
        Tap(popups->GetPopup(PopupName::ONLINE)->gameObject()->FindChild("Online/Aleatoria"));
        Tap(MatchmakingManager::Instance()->_difficultiesContainer->FindChild("Facil"));
        Tap(popups->GetPopup(PopupName::PAYMETHOD)->gameObject()->FindChild("Pagar"));
        ASSERT_TRUE(Esperar([&] { return Juego().InRoom(); }, 60 * 5));
    }
    // The rival joins it by the same properties and answers the master's call
    // for participants with its own; `malos` adds what a modified game sends.
    void RivalEntra(bool malos) {
        Par().SetNickname("Rival<b>Bold</b>");
        ASSERT_TRUE(Par().Connect());
        ASSERT_TRUE(roomtest::PumpUntil({&Par()}, [&] { return Oyente().Has("connected"); }));
        Par().JoinRandomRoom({{"RandomRoom", true}, {"Difficulty", std::int32_t{0}}}, 2);
        ASSERT_TRUE(Esperar([&] { return Oyo("InstantiatePlayerRPC"); }, 60 * 5));
        // Not the master: its own call for participants is refused by the game.
        if (malos) Par().Call(2, "InstantiatePlayerRPC", {});
        ASSERT_NE(Par().Instantiate(NetworkingPlayer::kTemplate), 0);
        ASSERT_TRUE(Esperar([&] { return Oyente().objects.size() == 2; }, 60 * 2));
        // A bad outfit first (six ids), then the real one.
        if (malos)
            Par().Call(Vista(), "SubmitSkin", {std::vector<std::string>(6, "top_basic"), std::int32_t{0}, false});
        Par().Call(Vista(), "SubmitSkin",
                   {std::vector<std::string>{"top_neon", "bot_neon", "feet_storm", "face_glasses", "hair_blue"},
                    std::int32_t{3}, false});
        Par().Call(Vista(), "SubmitLevelAmount", {std::int32_t{4}});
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
    ASSERT_TRUE(Esperar([&] { return lobby->_voting; }, 60 * 10));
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
    Par().Call(MatchmakingManager::kViewId, "SubmitVote", {std::int32_t{99}, std::int32_t{ronda}});
    Par().Call(MatchmakingManager::kViewId, "SubmitVote", {std::int32_t{1}, std::int32_t{ronda + 5}});
    Par().Call(MatchmakingManager::kViewId, "SubmitLevelToLoad", {std::int32_t{1}, std::int32_t{ronda}});
    Par().Call(Vista(), "SubmitScore", {5.0e8f});
    Par().Call(MatchmakingManager::kViewId, "SubmitVote", {std::int32_t{1}, std::int32_t{ronda}});
    Par().Call(MatchmakingManager::kViewId, "SubmitVote", {std::int32_t{2}, std::int32_t{ronda}});
    ASSERT_TRUE(Esperar([&] { return lobby->Votos().size() == 1; }, 60 * 2));
    Tap(lobby->_songVotingButtons[0]->gameObject());
    ASSERT_TRUE(Esperar([&] { return lobby->Votos().size() == 2; }, 60 * 2));
    for (int i = 0; i < 30; ++i) Esperar([] { return false; }, 1);
    EXPECT_EQ(lobby->Votos(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "la cancion 99 no se ofrece"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "voto rechazado del actor 2 (ronda"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "voto repetido del actor 2"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "eleccion rechazada del actor 2"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "puntaje imposible"));
    EXPECT_EQ(other->Score(), 0.f);

    // The master's pick reaches the rival; the song starts for the game with
    // the fee and the stake, and waits until the rival is ready.
    ASSERT_TRUE(Esperar([&] { return Oyo("SubmitLevelToLoad"); }, 60 * 5));
    ASSERT_TRUE(Esperar([&] { return MngGameplay::Singleton() && !TransicionManager::bloqueada; }, 60 * 30));
    MngGameplay* gp = MngGameplay::Singleton();
    EXPECT_EQ(MngCurrency::monedas, 500 - fee);
    ASSERT_TRUE(Esperar([&] { return Oyo("SetReady"); }, 60 * 5));
    h->Seconds(0.5);
    EXPECT_EQ(gp->Tiempo(), 0.0) << "the song waits for the rival";
    Par().Call(Vista(), "SetReady", {});
    ASSERT_TRUE(Esperar([&] { return gp->Tiempo() > 0; }, 60 * 2));
    MngVidaYPuntos* keeper = gp->GetMngVidaYPuntos();
    // Another player's participant is not the rival's to speak for.
    for (const auto& o : Oyente().objects)
        if (!o.isMine) {
            EXPECT_FALSE(Par().Call(o.viewId, "SubmitScore", {0.0f}));
        }

    // The level. The rival plays as well as the player, sending each running
    // score as it comes: every one is taken. A modified game's maximum two
    // seconds into the song, or twice the maximum, is not.
    platform::LogCapture scores;
    float enviado = 0;
    bool trampa = false;
    Play(gp, {}, 60 * 400, [&] {
        if (!trampa && gp->Tiempo() >= 2.0) {
            trampa = true;
            Par().Call(Vista(), "SubmitScore", {keeper->puntajeMaximo}, platform::RoomCallTarget::All);
            Par().Call(Vista(), "SubmitScore", {keeper->puntajeMaximo * 2}, platform::RoomCallTarget::All);
        } else if (keeper->puntos != enviado) {
            enviado = keeper->puntos;
            Par().Call(Vista(), "SubmitScore", {enviado}, platform::RoomCallTarget::All);
        }
        return false;
    });
    ASSERT_TRUE(gp->Ganaste());
    Esperar([] { return false; }, 3);
    EXPECT_GT(enviado, 0.f);
    EXPECT_EQ(room->otherPlayer->Score(), enviado);
    int imposibles = 0;
    for (const auto& e : scores.Entries()) imposibles += e.text.find("puntaje imposible") != std::string::npos;
    EXPECT_EQ(imposibles, 2);
    Par().Call(Vista(), "SetLevelComplete", {1000.0f});
    UIPuntajeFinal* results = gp->UiGameplay()->popupWin.Get();
    ASSERT_TRUE(Esperar([&] { return results->VeredictoOnline().has_value(); }, 60 * 30));
    EXPECT_EQ(*results->VeredictoOnline(), static_cast<int>(PuntosOnline::Veredicto::Gano));
    EXPECT_TRUE(Oyo("SetLevelComplete"));
    EXPECT_TRUE(Oyo("SubmitScore"));
    PopOnlineWinner* chest = results->popOnlineWinner.Get();
    ASSERT_TRUE(chest && chest->gameObject()->activeSelf());
    Tap(chest->gameObject());
    Tap(chest->gameObject());
    ASSERT_TRUE(Esperar([&] { return results->contBtnsOnline->activeSelf(); }, 60 * 15));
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
    ASSERT_TRUE(Esperar([&] { return Oyo("SelectContinuePlaying"); }, 60 * 2));
    EXPECT_NE(testsupport::Harness::WhyNotTappable(results->btnPlayAgainOnline->gameObject()), "");
    h->TapAt(*testsupport::Harness::ScreenCentre(results->btnPlayAgainOnline->gameObject()));
    EXPECT_FALSE(pay->isOpened) << "a second tap asks nothing";
    Par().Call(UIPuntajeFinal::kViewId, "SelectContinuePlaying", {std::int32_t{ronda - 1}});
    Esperar([] { return false; }, 10);
    EXPECT_EQ(results->continuePlaying.size(), 1u);
    EXPECT_EQ(MngCurrency::monedas, before);
    Par().Call(UIPuntajeFinal::kViewId, "SelectContinuePlaying", {std::int32_t{ronda}});
    // The rival's lobby opens first: its vote of the new round comes before
    // the game's lobby is there, and waits for it.
    Par().Call(MatchmakingManager::kViewId, "SubmitVote", {std::int32_t{1}, std::int32_t{ronda + 1}});
    ASSERT_TRUE(Esperar([&] { return h->engine().ActiveSceneName() == TransicionManager::MENU_SCENE_NAME &&
                                   MatchmakingManager::Instance() && MatchmakingManager::Instance()->_voting; },
                      60 * 20));
    EXPECT_EQ(MngCurrency::monedas, before - fee);
    EXPECT_EQ(room->ronda, ronda + 1);
    EXPECT_TRUE(room->otherPlayer);
    EXPECT_TRUE(Juego().InRoom());
    lobby = MatchmakingManager::Instance();
    EXPECT_EQ(lobby->Votos(), (std::vector<int>{1}));

    // The player votes too: the master's pick of the new round goes out.
    auto picks = [&] {
        return std::count_if(Oyente().calls.begin(), Oyente().calls.end(),
                             [](const auto& c) { return c.method == "SubmitLevelToLoad"; });
    };
    const auto antes = picks();
    Tap(lobby->_songVotingButtons[0]->gameObject());
    ASSERT_TRUE(Esperar([&] { return picks() == antes + 1; }, 60 * 5));
    EXPECT_EQ(lobby->Votos(), (std::vector<int>{1, 0}));
}

// A modified game floods the game with refused calls: each is counted, a
// few a second are logged whole, the rest as one summary line a second.
TEST_F(OnlineRivalTest, AFloodOfRefusedCallsCostsABoundedNumberOfLogLines) { Inundar(); }

// The rival leaves during the vote, or stays and never votes: the lobby
// leaves the room, and the player is told on the menu it goes back to.
TEST_F(OnlineRivalTest, ARivalThatLeavesOrNeverVotesEndsTheVoteWithANoticeOnTheMenu) {
    for (bool leaves : {true, false}) {
        SCOPED_TRACE(leaves ? "leaves" : "never votes");
        ASSERT_NO_FATAL_FAILURE(VotoSinRival([&] {
            if (leaves) Par().LeaveRoom();
        }));
        TearDown();
        SetUp();
    }
}

TEST_F(OnlineRivalTest, ARivalThatNeverGetsReadyCountsAsGoneAndThePlayerWins) {
    ASSERT_NO_FATAL_FAILURE(Buscar());
    ASSERT_NO_FATAL_FAILURE(RivalEntra(false));
    MatchmakingManager* lobby = MatchmakingManager::Instance();
    ASSERT_TRUE(Esperar([&] { return lobby->_voting; }, 60 * 10));
    Tap(lobby->_songVotingButtons[0]->gameObject());
    Par().Call(MatchmakingManager::kViewId, "SubmitVote", {std::int32_t{0}, std::int32_t{RoomServiceManager::Instance()->ronda}});
    ASSERT_TRUE(Esperar([&] { return MngGameplay::Singleton() && !TransicionManager::bloqueada; }, 60 * 30));
    MngGameplay* gp = MngGameplay::Singleton();
    // The rival stays in the room and never says it is ready: the song does
    // not start, and after the wait the room is left and the player told.
    ASSERT_TRUE(Esperar([&] {
        for (const auto& m : h->Notices())
            if (m.text == LanguageManager::Trad("opponent_disconnect")) return true;
        return false;
    }, 60 * 40));
    EXPECT_EQ(gp->Tiempo(), 0.0);
    EXPECT_FALSE(Juego().InRoom());
    // Its OK wins the level.
    AnswerNotice();
    UIPuntajeFinal* results = gp->UiGameplay()->popupWin.Get();
    ASSERT_TRUE(Esperar([&] { return results->VeredictoOnline().has_value(); }, 60 * 30));
    EXPECT_EQ(*results->VeredictoOnline(), static_cast<int>(PuntosOnline::Veredicto::Gano));
}

#if defined(ZQ_HAVE_SERVER)
// The same rival on the room server of zunquenzo-server: the game and the
// rival's client each talk to it over TCP, as two games on one server do.
class ServerRivalTest : public OnlineRivalTest {
protected:
    void SetUp() override {
        OnlineRivalTest::SetUp();
        server_ = std::make_unique<server::RoomServer>(server::RoomServer::Options{});
        const int port = server_->Start();
        ASSERT_GT(port, 0);
        platform::NetRoomService::Options at;
        at.port = port;
        net_ = std::make_unique<platform::NetRoomService>(at);
        platform::RoomService::Install(net_.get());
        netPeer_ = std::make_unique<platform::NetRoomService>(at);
        oyente_ = std::make_unique<roomtest::Recorder>(*netPeer_, std::vector<std::string>{NetworkingPlayer::kTemplate});
        for (int v : {MatchmakingManager::kViewId, 2, UIPuntajeFinal::kViewId}) oyente_->ListenTo(v);
    }
    void TearDown() override {
        oyente_.reset();
        netPeer_.reset();
        OnlineRivalTest::TearDown();
        net_.reset();
        if (server_) server_->Stop();
        server_.reset();
    }
    platform::IRoomService& Juego() override { return *net_; }
    platform::IRoomService& Par() override { return *netPeer_; }
    roomtest::Recorder& Oyente() override { return *oyente_; }
    // The network answers in real time: every frame gives it a moment.
    bool Esperar(const std::function<bool()>& done, int frames) override {
        return h->RunUntil([&] {
            netPeer_->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return done();
        }, frames);
    }

    std::unique_ptr<server::RoomServer> server_;
    std::unique_ptr<platform::NetRoomService> net_, netPeer_;
    std::unique_ptr<roomtest::Recorder> oyente_;
};

// The rival's game quits during the vote (its connection ends without a
// goodbye): the server tells the game, which is back on the menu with the notice.
TEST_F(ServerRivalTest, ARivalWhoseGameQuitsDuringTheVoteIsToldOnTheMenu) {
    ASSERT_NO_FATAL_FAILURE(VotoSinRival([&] { netPeer_->Vanish(); }));
}

// The flood through the server: its lines stay within a few a second.
TEST_F(ServerRivalTest, AFloodOfRefusedCallsThroughTheServerCostsABoundedNumberOfLogLines) { Inundar(); }
#endif

}  // namespace
}  // namespace boottest
