// The rail-width setting reaches the level: the song scene maps the chosen
// entry to the width of its rail band when it starts.
#include <gtest/gtest.h>

#include "gameplay/GameplayFixture.h"
#include "platform/store/Preferences.h"
#include "services/AnchoRielesManager.h"
#include "services/ServicesTestSupport.h"
#include "platform/store/Files.h"

namespace {

using game::AnchoRielesManager;

// The stored choice lives in a fresh data folder.
class RailWidthLevelTest : public gameplaytest::GameplayTest {
protected:
    void SetUp() override { platform::DataFolder::SetRoot(data.path); }
    servicestest::ScratchFolder data;
};

TEST_F(RailWidthLevelTest, TheChosenWidthSetsTheLevelsBand) {
    struct Case {
        std::vector<std::string> values;
        int stored;
        float anchoTotal;
    };
    // The width does not simply grow with the entry: indices 0, 1 and 2 give 0.6, 0.7 and 0.8, but
    // index 3 drops to 0.5, the same band as a manager with no entries at all.
    for (const Case& c : {Case{{"1", "1.5", "2", "3"}, 0, 0.6f}, Case{{"1", "1.5", "2", "3"}, 1, 0.7f},
                          Case{{"1", "1.5", "2", "3"}, 2, 0.8f}, Case{{"1", "1.5", "2", "3"}, 3, 0.5f},
                          Case{{}, 0, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "entries " << c.values.size() << " index " << c.stored);
        // Clears what the previous case stored. The new index has to be written before Build,
        // because the level picks its width while starting.
        platform::Preferences::DeleteAll();
        platform::Preferences::SetInt(AnchoRielesManager::KEY_ANCHO, c.stored);
        gameplaytest::SceneOptions opt;
        opt.services = [&] {
            platform::GameObject::Create("Ancho")->AddComponentWith<AnchoRielesManager>(
                [&](AnchoRielesManager& a) { a.values = c.values; });
        };
        Build({{0, 2.0}}, opt);
        EXPECT_FLOAT_EQ(gp->anchoTotal, c.anchoTotal);
        // Ends this level so the next case can build its own. The framework calls TearDown once
        // more after the body, so it must tolerate running twice in a row.
        TearDown();
    }
}

TEST_F(RailWidthLevelTest, AToggleTakesEffectWhenTheNextLevelBuildsItsRails) {
    gameplaytest::SceneOptions opt;
    opt.services = [] { platform::GameObject::Create("Ancho")->AddComponent<AnchoRielesManager>(); };
    Build({{0, 2.0}}, opt);
    EXPECT_FLOAT_EQ(gp->anchoTotal, 0.7f);  // the default entry, "1.5"
    AnchoRielesManager::Instance()->OnToggle();
    // The toggle alone leaves the running level at 0.7; only another SetAnchoRieles call picks up
    // the next entry, "2", as 0.8.
    EXPECT_FLOAT_EQ(gp->anchoTotal, 0.7f);
    gp->SetAnchoRieles();
    EXPECT_FLOAT_EQ(gp->anchoTotal, 0.8f);
    TearDown();
    Build({{0, 2.0}}, opt);
    EXPECT_FLOAT_EQ(gp->anchoTotal, 0.8f);
}

}  // namespace
