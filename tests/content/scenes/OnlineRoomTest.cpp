// Named rooms and the ends of a search, from the menu by taps: the player
// creates a room that a bare client on the same in-process service joins, or
// joins one the bare client made; empty and unknown names; a search cancelled
// or cut off by the service.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/state/SaveData.h"
#include "menu/UnlockChecker.h"
#include "online/MatchmakingManager.h"
#include "online/NetworkPlayerCreator.h"
#include "online/PopupOnline.h"
#include "online/RoomServiceManager.h"
#include "platform/hosted/LocalRoomService.h"
#include "platform/store/Files.h"
#include "services/PopupMessage.h"
#include "services/PopupPaymethod.h"
#include "tests/content/scenes/RivalFixture.h"

namespace boottest {
namespace {

using namespace game;

class OnlineRoomTest : public RivalFixture {
protected:
    // A short time-out, so that a game that stops being heard is dropped.
    platform::RoomHub::Options HubOptions() const override {
        platform::RoomHub::Options o = platform::LocalRoomHub::DefaultOptions();
        o.timeoutSeconds = 1.0;
        return o;
    }
    PopupsManager* Popups() { return PopupsManager::Instance(); }
    PopupOnline* Dialog() { return Popups()->Get<PopupOnline>(PopupName::ONLINE); }
    // The notice on the screen now.
    bool Shown(const std::string& key) {
        auto* msg = Popups()->Get<PopupMessage>(PopupName::MESSAGE);
        return msg && msg->isOpened && msg->menuText->text == LanguageManager::Trad(key);
    }
    bool Idle() { return !Popups()->AnyOpen() && !rooms->InRoom() && rooms->State() == platform::RoomClientState::Disconnected; }

    // The online dialog's room panel for "Crear" or "Unirse", the name typed
    // and its button tapped.
    void RoomButton(const char* option, const std::string& name) {
        Tap(h->engine().FindObject("BtnOnline"));
        ASSERT_TRUE(Dialog() && Dialog()->isOpened);
        Tap(Dialog()->gameObject()->FindChild(std::string("Online/") + option));
        platform::InputField* in = Dialog()->inputRoom.Get();
        ASSERT_NE(in, nullptr);
        Tap(in->gameObject());
        in->TypeText(name);
        Tap(Dialog()->gameObject()->FindChild("Sala/Accion"));
    }
    // The bare client's participant, with what the game's own sends.
    void RivalParticipant() {
        ASSERT_NE(peer->Instantiate(NetworkingPlayer::kTemplate), 0);
        ASSERT_TRUE(Until([&] { return rival->objects.size() == 2; }, 60 * 3));
        peer->Call(RivalView(), "SubmitSkin",
                   {std::vector<std::string>{"top_neon", "bot_neon", "feet_storm", "face_glasses", "hair_blue"},
                    std::int32_t{1}, false});
        peer->Call(RivalView(), "SubmitLevelAmount", {std::int32_t{4}});
    }
    void ExpectHumanMatch(RoomServiceManager::ConnectionType type) {
        MatchmakingManager* lobby = MatchmakingManager::Instance();
        ASSERT_TRUE(Until([&] { return lobby->_voting; }, 60 * 10));
        RoomServiceManager* room = RoomServiceManager::Instance();
        EXPECT_EQ(room->currentType, type);
        EXPECT_EQ(room->currentConnectionStatus, RoomServiceManager::ConnectionStatus::ConnectedWithRealPlayer);
        ASSERT_TRUE(room->otherPlayer);
        EXPECT_FALSE(room->otherPlayer->IsBot());
        EXPECT_EQ(room->otherPlayer->PlayerName(), "Rival");
        EXPECT_EQ(rooms->Room().name, peer->Room().name);
        EXPECT_EQ(MngCurrency::monedas, 500) << "a named room has no entry fee";
    }
};

TEST_F(OnlineRoomTest, ThePlayerCreatesARoomByNameAndARivalJoinsItInAnyCase) {
    ASSERT_NO_FATAL_FAILURE(BootLoggedIn());
    // Only letters and digits reach the field.
    ASSERT_NO_FATAL_FAILURE(RoomButton("Crear", "a-b c"));
    EXPECT_EQ(Dialog()->inputRoom->text(), "abc");
    // A difficulty, then the search without a fee dialog.
    MatchmakingManager* lobby = MatchmakingManager::Instance();
    ASSERT_TRUE(lobby->_difficultiesContainer->activeSelf());
    Tap(lobby->_difficultiesContainer->FindChild("Normal"));
    EXPECT_FALSE(Popups()->Get<PopupPaymethod>(PopupName::PAYMETHOD)->isOpened);
    ASSERT_TRUE(Until([&] { return rooms->InRoom(); }, 60 * 5));
    EXPECT_EQ(rooms->Room().name, "ABC");
    EXPECT_TRUE(Shown("waiting_other_player"));
    // Nobody comes for longer than a random search waits: a created room waits on.
    h->Seconds(RoomServiceManager::Instance()->timeToStop + 3.0);
    EXPECT_TRUE(rooms->InRoom());
    EXPECT_FALSE(RoomServiceManager::Instance()->otherPlayer);

    peer->SetNickname("Rival");
    ASSERT_TRUE(peer->Connect());
    ASSERT_TRUE(roomtest::PumpUntil({peer.get()}, [&] { return rival->Has("connected"); }));
    peer->JoinRoom("ABC");
    ASSERT_TRUE(Until([&] { return RivalHeard("InstantiatePlayerRPC"); }, 60 * 5));
    ASSERT_NO_FATAL_FAILURE(RivalParticipant());
    ASSERT_NO_FATAL_FAILURE(ExpectHumanMatch(RoomServiceManager::ConnectionType::CreateRoom));
    // The creator tells the joiner the room's difficulty.
    EXPECT_TRUE(Until([&] { return RivalHeard("SubmitDifficulty"); }, 60 * 2));
}

TEST_F(OnlineRoomTest, ThePlayerJoinsARivalsRoomByName) {
    ASSERT_NO_FATAL_FAILURE(BootLoggedIn());
    peer->SetNickname("Rival");
    ASSERT_TRUE(peer->Connect());
    ASSERT_TRUE(roomtest::PumpUntil({peer.get()}, [&] { return rival->Has("connected"); }));
    platform::RoomOptions o;
    o.maxPlayers = 2;
    peer->CreateRoom("XYZ9", o);
    ASSERT_TRUE(roomtest::PumpUntil({peer.get()}, [&] { return peer->InRoom(); }));

    ASSERT_NO_FATAL_FAILURE(RoomButton("Unirse", "xyz9"));
    // No difficulty and no fee: straight to the room.
    EXPECT_FALSE(MatchmakingManager::Instance()->_difficultiesContainer->activeSelf());
    ASSERT_TRUE(Until([&] { return rooms->InRoom(); }, 60 * 5));
    EXPECT_TRUE(Shown("entering_room"));
    // The rival's game, as master, asks both for their participants.
    ASSERT_TRUE(Until([&] { return peer->Players().size() == 2; }, 60 * 2));
    peer->Call(NetworkPlayerCreator::kViewId, "InstantiatePlayerRPC", {});
    ASSERT_TRUE(Until([&] { return !rival->objects.empty(); }, 60 * 3));
    ASSERT_NO_FATAL_FAILURE(RivalParticipant());
    ASSERT_NO_FATAL_FAILURE(ExpectHumanMatch(RoomServiceManager::ConnectionType::JoinRoom));
}

TEST_F(OnlineRoomTest, EmptyAndUnknownRoomNamesAreRefusedWithANotice) {
    ASSERT_NO_FATAL_FAILURE(BootLoggedIn());
    // Create with no name: refused before any connection; OK reopens the dialog.
    ASSERT_NO_FATAL_FAILURE(RoomButton("Crear", ""));
    Tap(MatchmakingManager::Instance()->_difficultiesContainer->FindChild("Facil"));
    EXPECT_TRUE(Shown("room_musthave_name"));
    EXPECT_EQ(rooms->State(), platform::RoomClientState::Disconnected);
    AnswerNotice();
    h->Frames(5);
    EXPECT_TRUE(Dialog()->isOpened);
    Popups()->ForceCloseLastPopUp();
    h->Frames(5);

    // Join with no name: the same, as an invalid name.
    ASSERT_NO_FATAL_FAILURE(RoomButton("Unirse", ""));
    EXPECT_TRUE(Shown("room_name_invalid"));
    EXPECT_EQ(rooms->State(), platform::RoomClientState::Disconnected);
    AnswerNotice();
    h->Frames(5);
    ASSERT_TRUE(Until([&] { return Idle(); }, 60 * 2));

    // A name nobody made: the service refuses the join; its OK ends the search.
    ASSERT_NO_FATAL_FAILURE(RoomButton("Unirse", "nope"));
    ASSERT_TRUE(Until([&] { return Shown("room_name_invalid"); }, 60 * 5));
    AnswerNotice();
    ASSERT_TRUE(Until([&] { return rooms->State() == platform::RoomClientState::Disconnected; }, 60 * 5));
    EXPECT_FALSE(RoomServiceManager::Instance()->otherPlayer);
    EXPECT_EQ(MngCurrency::monedas, 500);
}

// The random search, paid, waiting in its own room for a rival.
TEST_F(OnlineRoomTest, ACancelledOrCutSearchTakesNoFeeAndEndsIdle) {
    ASSERT_NO_FATAL_FAILURE(BootLoggedIn());
    auto buscar = [&] {
        Tap(h->engine().FindObject("BtnOnline"));
        Tap(Dialog()->gameObject()->FindChild("Online/Aleatoria"));
        Tap(MatchmakingManager::Instance()->_difficultiesContainer->FindChild("Facil"));
        Tap(Popups()->GetPopup(PopupName::PAYMETHOD)->gameObject()->FindChild("Pagar"));
        ASSERT_TRUE(Until([&] { return rooms->InRoom(); }, 60 * 5));
        ASSERT_TRUE(Shown("looking_another_player"));
    };

    // Cancel: the waiting notice's button.
    ASSERT_NO_FATAL_FAILURE(buscar());
    AnswerNotice();
    ASSERT_TRUE(Until([&] { return Shown("cancel_search"); }, 60 * 5));
    EXPECT_FALSE(Shown("looking_another_player"));
    EXPECT_EQ(MngCurrency::monedas, 500);
    AnswerNotice();
    ASSERT_TRUE(Until([&] { return Idle(); }, 60 * 2));
    // No bot turns up later for the cancelled search.
    h->Seconds(RoomServiceManager::Instance()->timeToStop + 25.0);
    EXPECT_FALSE(RoomServiceManager::Instance()->otherPlayer);
    EXPECT_FALSE(Popups()->AnyOpen());

    // The service stops hearing the game and drops it: the waiting notice
    // goes, a closable "connection_lost" comes, and nothing else follows.
    ASSERT_NO_FATAL_FAILURE(buscar());
    rooms->SetSilent(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_TRUE(Until([&] { return Shown("connection_lost"); }, 60 * 5));
    rooms->SetSilent(false);
    EXPECT_FALSE(Shown("looking_another_player"));
    EXPECT_FALSE(rooms->InRoom());
    AnswerNotice();
    ASSERT_TRUE(Until([&] { return Idle(); }, 60 * 2));
    h->Seconds(RoomServiceManager::Instance()->timeToStop + 25.0);
    EXPECT_FALSE(RoomServiceManager::Instance()->otherPlayer);
    EXPECT_FALSE(Popups()->AnyOpen());
    EXPECT_EQ(MngCurrency::monedas, 500);
    EXPECT_EQ(h->engine().ActiveSceneName(), TransicionManager::MENU_SCENE_NAME);
}

}  // namespace
}  // namespace boottest

namespace boottest {
namespace {

using namespace game;

// A room service that checks sessions and turns the player down: the search
// ends at once with a notice that says why, and nothing is charged.
class OnlineRefusedAccountTest : public OnlineRoomTest {
protected:
    platform::RoomHub::Options HubOptions() const override {
        platform::RoomHub::Options o = OnlineRoomTest::HubOptions();
        o.checkSession = [this](int peer, const std::string&) {
            platform::RoomHub::Account refused;
            refused.refusal = refusal;
            hub->hub().SessionChecked(peer, refused);
        };
        return o;
    }
    platform::RoomDisconnectCause refusal = platform::RoomDisconnectCause::SessionRejected;
};

TEST_F(OnlineRefusedAccountTest, ASearchTurnedDownForTheAccountSaysWhyAndEndsIdle) {
    ASSERT_NO_FATAL_FAILURE(BootLoggedIn());
    struct Case {
        platform::RoomDisconnectCause cause;
        const char* notice;
    } cases[] = {
        {platform::RoomDisconnectCause::SessionRejected, "session_closed"},
        {platform::RoomDisconnectCause::NoDisplayName, "online_choose_name"},
    };
    for (const auto& c : cases) {
        refusal = c.cause;
        Tap(h->engine().FindObject("BtnOnline"));
        Tap(Dialog()->gameObject()->FindChild("Online/Aleatoria"));
        Tap(MatchmakingManager::Instance()->_difficultiesContainer->FindChild("Facil"));
        Tap(Popups()->GetPopup(PopupName::PAYMETHOD)->gameObject()->FindChild("Pagar"));
        ASSERT_TRUE(Until([&] { return Shown(c.notice); }, 60 * 5)) << c.notice;
        EXPECT_FALSE(RoomServiceManager::Instance()->Buscando());
        AnswerNotice();
        ASSERT_TRUE(Until([&] { return Idle(); }, 60 * 2)) << c.notice;
        // No bot turns up later for the refused search.
        h->Seconds(RoomServiceManager::Instance()->timeToStop + 25.0);
        EXPECT_FALSE(RoomServiceManager::Instance()->otherPlayer);
        EXPECT_FALSE(Popups()->AnyOpen());
        EXPECT_EQ(MngCurrency::monedas, 500);
    }
}

}  // namespace
}  // namespace boottest
