// The game's sounds as a player hears them from the first scene on: the menu
// theme in the menu, silent in a level, and the buttons' click on every tap.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "services/AudioManager.h"
#include "services/AudioPlayer.h"
#include "tests/content/scenes/RoadFixture.h"

namespace {

using namespace game;

class SoundTableRoadTest : public boottest::RoadFixture {};

TEST_F(SoundTableRoadTest, TheThemePlaysInTheMenuFadesOutInALevelAndTapsClick) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    AudioPlayer* theme = audio->MainThemePlayer();
    ASSERT_NE(theme, nullptr);
    platform::AudioSource* music = theme->Source();
    h->Seconds(AudioPlayer::kFadeSeconds + 0.1);
    ASSERT_NE(music->clip(), nullptr) << "the menu has its theme";
    EXPECT_TRUE(music->isPlaying());
    EXPECT_GT(music->volume(), 0);

    // An effect sounding on a player of the pool.
    auto clicking = [&] {
        for (const auto& ref : audio->AudioSources())
            if (AudioPlayer* p = ref.Get(); p && p != theme && p->InUse() && p->Source()->clip()) return true;
        return false;
    };
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    h->Seconds(AudioPlayer::kFadeSeconds + 0.1);
    EXPECT_FALSE(music->isPlaying() && music->volume() > 0) << "the theme is not heard over the song";
    EXPECT_TRUE(gp->director->gameObject()->GetComponent<platform::AudioSource>()->isPlaying());

    Tap(gp->UiGameplay()->botonPausa->gameObject());
    EXPECT_TRUE(clicking()) << "the pause button's click and the dialog's sound";
}

}  // namespace
