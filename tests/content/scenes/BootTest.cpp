// The boot road: "LoadScene" creates the long-lived services, the boot screen
// fades its logo, waits for the save and goes to "MenuScene" through the
// transition; a restart through "LoadScene" opens the menu after 2 s.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/scenes/LoadScene.h"
#include "content/scenes/Scenes.h"
#include "core/state/LoadScreen.h"
#include "core/state/MngCurrency.h"
#include "core/state/SaveManager.h"
#include "platform/engine/Log.h"
#include "platform/store/Files.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiDrawList.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"
#include "services/UISuperiorManager.h"
#include "tests/content/scenes/BootFixture.h"

namespace {

using namespace game;

// Keeps every scene load with the engine time it happened at, so a test can check the order of
// scenes and the time between them.
class BootTest : public boottest::BootFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates the harness whose engine is listened to
        // here. The listener is in place before a test loads its first scene, so that load is
        // recorded too.
        BootFixture::SetUp();
        h->engine().SceneLoaded().AddListener([this](const std::string& s) {
            loads.push_back({s, platform::Time::timeAsDouble()});
        });
    }
    // Gives the time of the first recorded load of the scene, or -1 if there is none, so "at least
    // 0" reads as "has been loaded". Later loads of the same scene are hidden by the first until
    // the list is cleared.
    double LoadedAt(const std::string& scene) const {
        for (const auto& l : loads)
            if (l.first == scene) return l.second;
        return -1;
    }
    std::vector<std::pair<std::string, double>> loads;
};

TEST_F(BootTest, FirstStartFadesTheLogoWaitsForTheSaveAndReachesTheMenuThroughTheTransition) {
    // The wallet as the save holds it, loaded by the hub before the menu shows it.
    SaveData tree;
    // Gold comes first, then gems. The fixture zeroes the wallet before each test, so 1250 and 37
    // on the bar can only have come from this file.
    tree.currencyData = {1250, 37};
    ASSERT_TRUE(platform::Files::WriteBytes(h->dataDir() / "save.dat", tree.ToNrbf()));
    ASSERT_TRUE(h->LoadNow(kFirstScene));
    bool started = false;
    // Stays -1 if no transition is ever seen, which also fails the 2.4 s check below.
    double startedAt = -1;
    h->engine().AddHook(platform::FramePhase::Draw, [&] {
        // Only the first blocked frame counts; later ones must not move the start time.
        if (!started && TransicionManager::bloqueada) {
            started = true;
            startedAt = platform::Time::timeAsDouble();
        }
    });
    ASSERT_TRUE(h->RunUntil([&] { return h->engine().ActiveSceneName() == "MenuScene"; }, 60 * 20));
    // The logo fade (in and out, 2.4 s) comes first.
    EXPECT_GE(startedAt, 2.4 - 1e-6);
    EXPECT_TRUE(LoadScreen::logosShowed);
    ASSERT_TRUE(h->RunUntil([] { return !TransicionManager::bloqueada; }, 60 * 5));
    UISuperiorManager* bar = UISuperiorManager::Instance();
    ASSERT_NE(bar, nullptr);
    h->Frames(1);
    EXPECT_TRUE(bar->Shown());
    EXPECT_EQ(bar->oroText->text, "1250");
    EXPECT_EQ(bar->gemasText->text, "37");
    EXPECT_NE(PopupsManager::Instance(), nullptr);
}

TEST_F(BootTest, ASlowSaveHoldsTheMenuUntilTheFrameAfterItIsReady) {
    ASSERT_TRUE(h->LoadNow(kFirstScene));
    // The save is not ready when the logo fade ends.
    SaveManager::initialized = false;
    h->Frames(1);
    // Cleared again because the frame just run may have finished loading the save and set the
    // flag.
    SaveManager::initialized = false;
    // Four seconds outlast the 2.4 s logo fade, so from then on only the missing save can hold the
    // boot screen.
    h->Seconds(4);
    EXPECT_FALSE(TransicionManager::bloqueada);
    EXPECT_FALSE(LoadScreen::logosShowed);
    SaveManager::initialized = true;
    h->Frames(1);
    EXPECT_TRUE(TransicionManager::bloqueada);
    ASSERT_TRUE(h->RunUntil([&] { return h->engine().ActiveSceneName() == "MenuScene"; }, 60 * 10));
}

// The texts a player sees this frame: drawn, not see-through, and not under an
// opaque picture drawn after them.
std::vector<const platform::GameObject*> TextsSeen() {
    const auto draw = platform::BuildUiDrawList();
    std::vector<const platform::GameObject*> seen;
    for (size_t i = 0; i < draw.size(); ++i) {
        const platform::UiDrawItem& d = draw[i];
        if (d.kind != platform::UiDrawItem::Kind::Text || d.runs.empty()) continue;
        float alpha = 0;
        // The most visible run decides, and a run without a colour of its own takes the item's.
        // Runs at alpha 0 and 0.6 give 0.6, so the text counts as seen.
        for (const auto& r : d.runs) alpha = std::max(alpha, r.hasColor ? r.color.a : d.color.a);
        if (alpha < 0.05f) continue;
        bool covered = false;
        // Only items later in the list can cover this one. A single image has to enclose the whole
        // text rectangle: partly covered text still counts as seen, and so does text under an
        // image still fading in at alpha 0.9.
        for (size_t j = i + 1; j < draw.size() && !covered; ++j) {
            const platform::UiDrawItem& o = draw[j];
            covered = o.kind == platform::UiDrawItem::Kind::Image && o.color.a > 0.97f && o.rect.xMin() <= d.rect.xMin() &&
                      o.rect.xMax() >= d.rect.xMax() && o.rect.yMin() <= d.rect.yMin() && o.rect.yMax() >= d.rect.yMax();
        }
        if (!covered) seen.push_back(d.source);
    }
    return seen;
}

TEST_F(BootTest, TheBootScreensLoadingTextAndTheTransitionsCaptionNeverShowTogether) {
    ASSERT_TRUE(h->LoadNow(kFirstScene));
    bool sawData = false, sawCaption = false;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        h->Frames(1);
        // Both objects are looked up afresh each frame, since either may not exist yet or may be
        // gone; a missing one counts as not seen.
        LoadScreen* screen = h->engine().FindObjectOfType<LoadScreen>();
        TransicionManager* transition = TransicionManager::Instance();
        const platform::GameObject* data = screen && screen->textLoading ? screen->textLoading->gameObject() : nullptr;
        const platform::GameObject* caption =
            transition && transition->loadingText ? transition->loadingText->gameObject() : nullptr;
        auto seen = TextsSeen();
        bool d = data && std::find(seen.begin(), seen.end(), data) != seen.end();
        bool c = caption && std::find(seen.begin(), seen.end(), caption) != seen.end();
        // Remembers that each text appeared at least once; otherwise the test would also pass if
        // neither was ever drawn.
        sawData |= d;
        sawCaption |= c;
        ASSERT_FALSE(d && c) << "frame " << frame << ": the boot screen's loading text beside the transition's";
    }
    EXPECT_TRUE(sawData);
    EXPECT_TRUE(sawCaption);
}

TEST_F(BootTest, ARestartThroughTheFirstSceneOpensTheMenuAfterTwoSecondsWithTheSameServices) {
    ASSERT_TRUE(h->LoadNow(kFirstScene));
    // Waiting for the transition to end as well lets the object count below be taken on a settled
    // menu.
    ASSERT_TRUE(h->RunUntil([&] { return h->engine().ActiveSceneName() == "MenuScene" && !TransicionManager::bloqueada; },
                            60 * 20));
    TransicionManager* transicion = TransicionManager::Instance();
    UISuperiorManager* bar = UISuperiorManager::Instance();
    size_t objects = h->engine().ObjectCount();

    // Without this, the lookups below would find the first start's loads and end their waits at
    // once.
    loads.clear();
    TransicionManager::IniciarTransicion(TransicionManager::LOAD_SCENE_NAME, 0, false);
    ASSERT_TRUE(h->RunUntil([&] { return LoadedAt("LoadScene") >= 0; }, 60 * 10));
    // The menu's load is measured from here with a tolerance of 2.5 frames at 60 per second, about
    // 0.042 s.
    double restartAt = LoadedAt("LoadScene");
    ASSERT_TRUE(h->RunUntil([&] { return LoadedAt("MenuScene") >= 0; }, 60 * 10));
    // No logo fade and no second transition: straight to the menu after 2 s.
    EXPECT_NEAR(LoadedAt("MenuScene") - restartAt, 2.0, 2.5 / 60);
    EXPECT_EQ(TransicionManager::Instance(), transicion);
    EXPECT_EQ(UISuperiorManager::Instance(), bar);
    h->Frames(2);
    // The managers were not built a second time.
    EXPECT_EQ(h->engine().ObjectCount(), objects);
}

}  // namespace
