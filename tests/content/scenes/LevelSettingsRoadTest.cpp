// Display settings in a level as a player meets them, from the first scene
// on: the rail width changed in the pause dialog holds at once and in the next
// level; a loss greys the picture out (the profile the window draws) and
// blurs it, and the revive brings the colour back.
#include <gtest/gtest.h>

#include "backend/AdManager.h"
#include "backend/UIBannerHeightAdapter.h"
#include "gameplay/GameRielesRenderer.h"
#include "gameplay/UIPopLose.h"
#include "gameplay/UiPopPause.h"
#include "platform/input/Input.h"
#include "platform/render/Quality.h"
#include "platform/store/Preferences.h"
#include "services/AnchoRielesManager.h"
#include "services/LanguageManager.h"
#include "tests/content/scenes/RoadFixture.h"

namespace {

using namespace game;

class LevelSettingsRoadTest : public boottest::RoadFixture {};

TEST_F(LevelSettingsRoadTest, RailWidthChangedInThePauseDialogHoldsInTheNextLevel) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    // The default entry, "1.5".
    EXPECT_FLOAT_EQ(gp->anchoTotal, 0.7f);

    h->Seconds(0.5);
    h->TapKey(platform::KeyCode::Escape);
    UiPopPause* pause = gp->UiGameplay()->popUpPausa.Get();
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(h->RunUntil([&] { return pause->isOpened; }, 60 * 2));
    h->Seconds(0.3);
    const std::string label = LanguageManager::Trad("width_button") + ": x";
    EXPECT_EQ(pause->anchoText->text, label + "1.5");
    Tap(pause->btnAncho->gameObject());
    EXPECT_EQ(pause->anchoText->text, label + "2");
    EXPECT_FLOAT_EQ(gp->anchoTotal, 0.8f);
    EXPECT_FLOAT_EQ(gp->GetGameRielesRenderer()->AnchoTotal(), 0.8f);
    EXPECT_EQ(platform::Preferences::GetInt("AnchoIndex", -1), 2);

    // Out through the dialog's menu button, and into the level again.
    Tap(pause->btnMenu->gameObject()->activeInHierarchy() ? pause->btnMenu->gameObject()
                                                          : pause->btnMenuCentrado->gameObject());
    carrusel = ReachMenu();
    ASSERT_NE(carrusel, nullptr);
    gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    EXPECT_FLOAT_EQ(gp->anchoTotal, 0.8f);
    EXPECT_EQ(AnchoRielesManager::Instance()->GetCurrent(), "2");
}

// The pause dialog's banner room: nothing moves while the banner is not
// measured (the ads client never measures it); once a height is known the
// black filler takes it and the dialog's buttons move down under it.
TEST_F(LevelSettingsRoadTest, ThePauseDialogMakesRoomForABannerOnlyOnceItsHeightIsKnown) {
    struct Restore {
        ~Restore() {
            AdManager::bannerHeightWasAssigned = false;
            AdManager::bannerHeight = 0;
        }
    } restore;
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    h->Seconds(0.5);
    h->TapKey(platform::KeyCode::Escape);
    UiPopPause* pause = gp->UiGameplay()->popUpPausa.Get();
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(h->RunUntil([&] { return pause->isOpened; }, 60 * 2));
    EXPECT_NE(AdManager::Instance()->banner, 0) << "the pause dialog asks for its banner";

    platform::GameObject* filler = pause->gameObject()->FindChild("BannerRelleno");
    platform::GameObject* buttons = pause->gameObject()->FindChild("Jugando");
    ASSERT_TRUE(filler && buttons);
    ASSERT_NE(filler->GetComponent<UIBannerHeightAdapter>(), nullptr);
    EXPECT_TRUE(filler->GetComponent<UIBannerHeightAdapter>()->isBlackFiller);
    ASSERT_NE(buttons->GetComponent<UIBannerHeightAdapter>(), nullptr);
    platform::RectTransform* f = platform::RectTransform::Of(filler);
    platform::RectTransform* b = platform::RectTransform::Of(buttons);
    const platform::Vector2 fillerSize = f->sizeDelta;
    const float top = b->offsetMax().y;
    AdManager::bannerHeight = 90;
    h->Seconds(0.2);
    EXPECT_EQ(f->sizeDelta, fillerSize);
    EXPECT_EQ(b->offsetMax().y, top);

    AdManager::bannerHeightWasAssigned = true;
    h->Frames(1);
    EXPECT_EQ(f->sizeDelta, (platform::Vector2{720, 90}));
    EXPECT_FLOAT_EQ(b->offsetMax().y, -90);
    EXPECT_FLOAT_EQ(b->offsetMin().y, 0) << "only the top edge moves";
}

TEST_F(LevelSettingsRoadTest, ALossGreysAndBlursThePictureAndTheReviveBringsItBack) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    platform::PostProcessProfile& profile = platform::PostProcessProfile::Main();
    EXPECT_FLOAT_EQ(profile.saturation, 0);
    EXPECT_FALSE(profile.depthOfField);

    UIPopLose* lose = LoseLevel(gp);
    ASSERT_TRUE(lose && lose->isOpened);
    h->Seconds(1.6);
    EXPECT_TRUE(profile.colorAdjustments);
    EXPECT_NEAR(profile.saturation, -100, 1e-3);
    EXPECT_TRUE(profile.depthOfField);

    Tap(lose->btnRevivir->gameObject());
    AnswerNotice();
    ASSERT_FALSE(gp->Perdiste());
    h->Seconds(1.6);
    EXPECT_NEAR(profile.saturation, 0, 1e-3);
    EXPECT_FALSE(profile.depthOfField);
}

}  // namespace
