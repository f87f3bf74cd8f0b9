// The "new" badge of the challenges tab in the running game: counted per version
// of the challenge catalogue, over real entries into the menu.
#include <gtest/gtest.h>

#include "menu/MainMenuManager.h"
#include "platform/store/Preferences.h"
#include "services/TransicionManager.h"
#include "tests/core/state/StateFixture.h"

namespace game::statetest {
namespace {

// Enters the menu through real transitions and reads the badge and its stored counter. Each entry
// creates a new menu instance, which is how the helpers tell one visit from the next.
class ChallengesBadgeTest : public StateTest {
protected:
    // The menu, once the transition into it has ended.
    void WaitForMenu(MainMenuManager* anterior) {
        // The previous instance can still be there while the transition runs, so the wait asks for
        // a different one and for the transition to have ended. A null anterior accepts the first
        // menu.
        ASSERT_TRUE(h->RunUntil(
            [anterior] {
                return MainMenuManager::Instance() && MainMenuManager::Instance() != anterior &&
                       !TransicionManager::Bloqueado();
            },
            900));
        h->Frames(2);
    }
    void EnterMenuAgain() {
        // Taken before the transition starts, or the old menu could be mistaken for the new one.
        MainMenuManager* anterior = MainMenuManager::Instance();
        TransicionManager::IniciarTransicion(TransicionManager::MENU_SCENE_NAME, 0, false);
        WaitForMenu(anterior);
    }
    bool BadgeShown() {
        platform::GameObject* badge = MainMenuManager::Instance()->challengeNew.Get();
        EXPECT_NE(badge, nullptr) << "the scene places the badge";
        return badge && badge->activeSelf();
    }
};

TEST_F(ChallengesBadgeTest, ShowsOnTheFirstFourEntriesOfEachCatalogueVersion) {
    Boot();
    WaitForMenu(nullptr);
    const int version = GlobalData::Challenges()->challengesVersion;
    ASSERT_NE(version, 0) << "the authored catalogue has a version";
    const std::string key = "challenge_" + std::to_string(version);
    // The counter is 1 after the first entry, reaches 4 at the fourth and stays there. The fifth
    // entry therefore reads 4 again, but with the badge hidden.
    EXPECT_EQ(platform::Preferences::GetInt(key, -1), 1);
    EXPECT_FALSE(platform::Preferences::HasKey("challenge_0"));
    EXPECT_TRUE(BadgeShown());
    for (int entrada = 2; entrada <= 4; ++entrada) {
        EnterMenuAgain();
        EXPECT_EQ(platform::Preferences::GetInt(key, -1), entrada);
        EXPECT_TRUE(BadgeShown()) << entrada;
    }
    EnterMenuAgain();
    EXPECT_EQ(platform::Preferences::GetInt(key, -1), 4);
    EXPECT_FALSE(BadgeShown()) << "hidden from the fifth entry on";

    // A new catalogue version counts afresh.
    GlobalData::Challenges()->challengesVersion = version + 1;
    EnterMenuAgain();
    EXPECT_EQ(platform::Preferences::GetInt("challenge_" + std::to_string(version + 1), -1), 1);
    EXPECT_TRUE(BadgeShown());
}

}  // namespace
}  // namespace game::statetest
