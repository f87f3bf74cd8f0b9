#pragma once
// The game on an in-process room service with a bare room client beside it as
// the rival: what a second game would send, sent by hand.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/state/SaveData.h"
#include "menu/UnlockChecker.h"
#include "online/MatchmakingManager.h"
#include "online/NetworkingPlayer.h"
#include "platform/hosted/LocalRoomService.h"
#include "platform/store/Files.h"
#include "tests/content/scenes/AccountFixture.h"
#include "tests/platform/hosted/RoomTestSupport.h"

namespace boottest {

class RivalFixture : public AccountFixture {
protected:
    virtual platform::RoomHub::Options HubOptions() const { return platform::LocalRoomHub::DefaultOptions(); }
    void SetUp() override {
        AccountFixture::SetUp();
        hub = std::make_shared<platform::LocalRoomHub>(HubOptions());
        rooms = std::make_unique<platform::LocalRoomService>(hub);
        platform::RoomService::Install(rooms.get());
        peer = std::make_unique<platform::LocalRoomService>(hub);
        rival = std::make_unique<roomtest::Recorder>(*peer, std::vector<std::string>{game::NetworkingPlayer::kTemplate});
        rival->ListenTo(game::MatchmakingManager::kViewId);
        rival->ListenTo(2);
    }
    void TearDown() override {
        rival.reset();
        peer.reset();
        AccountFixture::TearDown();
        platform::RoomService::Install(nullptr);
        rooms.reset();
    }
    // Frames of the game, the rival's client pumped before each.
    bool Until(const std::function<bool()>& done, int frames) {
        return h->RunUntil([&] {
            peer->Pump();
            return done();
        }, frames);
    }
    bool RivalHeard(const std::string& method) {
        for (const auto& c : rival->calls)
            if (c.method == method) return true;
        return false;
    }
    // The menu, with the online mode unlocked, gold for the fee, and an
    // account registered and named from the settings dialog.
    void BootLoggedIn(int rankPoints = 0) {
        game::SaveData tree;
        tree.codesData.codesID = {game::UnlockChecker::kOnlineId};
        tree.globalData.rankPoints = rankPoints;
        ASSERT_TRUE(platform::Files::WriteBytes(h->dataDir() / "save.dat", tree.ToNrbf()));
        ASSERT_NE(Boot(), nullptr);
        ASSERT_NO_FATAL_FAILURE(RegisterFromMenu());
        ASSERT_NO_FATAL_FAILURE(NameFromSettings("Tester"));
        game::MngCurrency::monedas = 500;
    }
    platform::IRoomService* ps() { return peer.get(); }
    int RivalView() const { return peer->LocalActor() * platform::kViewIdsPerActor + 1; }

    std::shared_ptr<platform::LocalRoomHub> hub;
    std::unique_ptr<platform::LocalRoomService> rooms, peer;
    std::unique_ptr<roomtest::Recorder> rival;
};

}  // namespace boottest
