// The transition's sequence and timings, dropped requests, the time scale,
// and the faults that must never leave input blocked.
#include <gtest/gtest.h>

#include "content/scenes/CortinaDeTransicion.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "services/AudioManager.h"
#include "services/TransicionManager.h"
#include "tests/support/Harness.h"

namespace {

using namespace game;
using platform::Time;

// Length in seconds of both the entry and the exit state, so the timing checks can be written as
// sums.
constexpr float kAnim = 0.4f;

// The scene named Start builds the services, and the tests go on using the same component pointers
// after other scenes have loaded. Results are read from the two records of times, from the static
// bloqueada flag and from the components themselves.
class TransicionTest : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<testsupport::Harness>();
        h->Scene("A", [] { platform::GameObject::Create("EnA"); });
        h->Scene("Song", [] { platform::GameObject::Create("EnSong"); });
        h->Scene("MenuScene", [] { platform::GameObject::Create("EnMenu"); });
        h->Scene("Start", [this] { Build(); });
        // Times are stored by scene name, so loading a scene twice keeps only the later time, and
        // a name that is absent means the scene was never activated.
        h->engine().SceneLoaded().AddListener([this](const std::string& s) {
            activatedAt[s] = Time::timeAsDouble();
        });
        // A fatal failure here makes gtest skip the test body, which would otherwise use null
        // component pointers.
        ASSERT_TRUE(h->LoadNow("Start"));
        h->Frames(1);
    }
    void TearDown() override {
        h.reset();
        // The time scale is static and outlives the harness. Without this, a test that sets it to
        // 0 would leave the next test with time standing still.
        Time::SetTimeScale(1);
    }
    void Build() {
        auto* root = platform::GameObject::Create("Servicios");
        audio = root->AddComponentWith<AudioManager>([](AudioManager& a) {
            AudioData theme;
            theme.audioId = AudioId::MainMenu;
            theme.audioType = TypeOfAudio::Music;
            theme.loop = true;
            theme.audioVolume = 0.6f;
            // One second of a constant signal: 48000 samples, one channel, 48000 per second. It
            // has to loop to be still playing after transitions that last longer than that.
            theme.audioClip = platform::AudioClip::FromFloat("theme", std::vector<float>(48000, 0.1f), 1, 48000);
            a._mainTheme = theme;
        });
        auto* cover = platform::GameObject::Create("Cortina", root);
        // The blocking image sits on the root and not on the cover, because it has to work while
        // the cover's object is inactive, as it is during the delay.
        block = root->AddComponent<platform::Image>();
        block->SetEnabled(false);
        auto controller = std::make_shared<platform::AnimatorController>();
        controller->AddState("Idle", 1, true);
        controller->AddState("Entra", kAnim);
        controller->AddState("Sale", kAnim);
        anim = cover->AddComponent<platform::Animator>();
        anim->SetController(controller);
        cover->SetActive(false);
        transicion = root->AddComponentWith<TransicionManager>([&](TransicionManager& t) {
            // Only the names are emptied when animations are off. The animator and the cover stay
            // wired, so it is the empty name that makes the manager skip a step.
            t.animInicia = withAnimations ? "Entra" : "";
            t.animTermina = withAnimations ? "Sale" : "";
            t.animator = anim;
            t.contAnimation = cover;
            t.blockingImg = block;
        });
        transicion->alTerminarTransicion.AddListener([this] { endedAt.push_back(Time::timeAsDouble()); });
    }
    // Runs until the transition has ended; false if it hangs.
    bool RunToEnd(int maxFrames = 60 * 10) {
        // The limit counts frames, not seconds. A transition started from the end event sets the
        // flag again, so one call also waits for a chained transition.
        return h->RunUntil([] { return !TransicionManager::bloqueada; }, maxFrames);
    }

    bool withAnimations = true;
    std::unique_ptr<testsupport::Harness> h;
    TransicionManager* transicion = nullptr;
    AudioManager* audio = nullptr;
    platform::Animator* anim = nullptr;
    platform::Image* block = nullptr;
    std::map<std::string, double> activatedAt;
    std::vector<double> endedAt;
};

TEST_F(TransicionTest, TheWholeSequenceWithItsTimingsAndOneEndEvent) {
    Time::SetTimeScale(0);  // leaving a paused level
    const double t0 = Time::timeAsDouble();
    TransicionManager::IniciarTransicion("Song", 2.0f);
    // No frame has run since the request, so the call itself must restore the scale and block
    // input.
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(TransicionManager::bloqueada);
    EXPECT_TRUE(block->enabled());
    // Input is blocked during the delay; the entry animation starts after it.
    h->Seconds(1.9);
    EXPECT_FALSE(transicion->contAnimation->activeSelf());
    // 1.9 + 0.2 = 2.1 s, which is past the 2.0 s delay but still inside the 0.4 s entry animation.
    h->Seconds(0.2);
    EXPECT_TRUE(transicion->contAnimation->activeSelf());
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Entra"));
    EXPECT_EQ(audio->TimesPlayed(AudioId::TransicionIn), 1);
    // A second request, even to another scene, is dropped.
    TransicionManager::IniciarTransicion("A", 0);

    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(endedAt.size(), 1u);
    EXPECT_FALSE(activatedAt.count("A"));
    ASSERT_TRUE(activatedAt.count("Song"));
    // Entry animation, three frames of loading, 0.7 s held, activation.
    double loaded = activatedAt["Song"] - t0;
    // The lower bound is 2.0 + 0.4 + 0.7 = 3.1 s. The eight frames on top cover the three loading
    // frames and the waits that can end only on a frame.
    EXPECT_GT(loaded, 2.0 + kAnim + TransicionManager::kHoldSeconds);
    EXPECT_LT(loaded, 2.0 + kAnim + TransicionManager::kHoldSeconds + 8 * h->step());
    // Then the exit animation and 0.5 s before the end event.
    double end = endedAt[0] - activatedAt["Song"];
    // 0.4 + 0.5 = 0.9 s at least, counted from the activation and not from the request.
    EXPECT_GT(end, kAnim + TransicionManager::kEndSeconds);
    EXPECT_LT(end, kAnim + TransicionManager::kEndSeconds + 5 * h->step());
    EXPECT_EQ(audio->TimesPlayed(AudioId::TransicionOut), 1);
    // Going into a song fades the theme out and pauses it; the menu brings it back.
    platform::AudioSource* theme = audio->MainThemePlayer()->Source();
    EXPECT_FLOAT_EQ(theme->volume(), 0);
    EXPECT_FALSE(theme->isPlaying());
    EXPECT_FALSE(block->enabled());
    EXPECT_FALSE(transicion->contAnimation->activeSelf());

    TransicionManager::IniciarTransicion("MenuScene", 0);
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(theme->isPlaying());
    // Read as soon as input is free again, so the fade back to the 0.6 set in Build must be
    // finished by then.
    EXPECT_FLOAT_EQ(theme->volume(), 0.6f);
    EXPECT_EQ(endedAt.size(), 2u);
}

TEST_F(TransicionTest, AListenerOfTheEndEventMayStartTheNextTransition) {
    bool chained = false;
    transicion->alTerminarTransicion.AddListener([&] {
        // Without this guard every end would start another transition, and RunToEnd would never
        // find the flag clear.
        if (chained) return;
        chained = true;
        TransicionManager::IniciarTransicion("A", 0);
        // The first transition must release the block before it calls its listeners, or this
        // request would be dropped. It must not clear the flag afterwards either, or RunToEnd
        // would return before A is loaded.
        EXPECT_TRUE(TransicionManager::bloqueada);
    });
    TransicionManager::IniciarTransicion("Song", 0);
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(activatedAt.count("Song"));
    EXPECT_TRUE(activatedAt.count("A"));
    EXPECT_EQ(endedAt.size(), 2u);
}

TEST_F(TransicionTest, UnknownScenesAndAMissingInstanceEndWithAnErrorAndNothingBlocked) {
    platform::LogCapture log;
    TransicionManager::IniciarTransicion("NoSuchScene", 0);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "NoSuchScene"));
    EXPECT_FALSE(TransicionManager::bloqueada);
    EXPECT_FALSE(block->enabled());

    // This object also holds the audio manager, the image and the cover, so after the next frame
    // only the static members may be used.
    platform::Destroy(transicion->gameObject());
    h->Frames(1);
    log.Clear();
    // Shows that the scale is restored even when there is no instance to run the transition.
    Time::SetTimeScale(0);
    TransicionManager::IniciarTransicion("A", 0);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "TransicionManager"));
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(TransicionManager::bloqueada);
}

class TransicionSinAnimacionTest : public TransicionTest {
protected:
    void SetUp() override {
        // Must be set before the base SetUp, because Build reads it while that call loads the
        // Start scene.
        withAnimations = false;
        TransicionTest::SetUp();
    }
};

TEST_F(TransicionSinAnimacionTest, UnsetAnimationsSkipToTheLoadAndTheWaits) {
    const double t0 = Time::timeAsDouble();
    TransicionManager::IniciarTransicion("Song", 0);
    ASSERT_TRUE(RunToEnd(60 * 3));
    ASSERT_EQ(endedAt.size(), 1u);
    // Only the two waits remain, 0.7 + 0.5 = 1.2 s, plus ten frames of margin.
    EXPECT_LT(endedAt[0] - t0, TransicionManager::kHoldSeconds + TransicionManager::kEndSeconds + 10 * h->step());
    EXPECT_EQ(audio->TimesPlayed(AudioId::TransicionIn), 0);
    EXPECT_FALSE(block->enabled());
}

TEST_F(TransicionTest, AnAnimationThatNeverEndsIsGivenUpAfterItsTimeOut) {
    // At speed 0 the entry state makes no progress, so waiting for its end alone would block input
    // for good.
    anim->speed = 0;
    TransicionManager::IniciarTransicion("Song", 0);
    // The first 300 frames must pass with input still blocked. The second call carries on with the
    // same transition, which must then end by itself and raise its event once.
    EXPECT_FALSE(RunToEnd(60 * 5));
    ASSERT_TRUE(RunToEnd(60 * 30));
    EXPECT_EQ(endedAt.size(), 1u);
}

}  // namespace
