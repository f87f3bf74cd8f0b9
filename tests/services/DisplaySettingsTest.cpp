/*
 * Checks the services that hold display choices: graphics quality with haptics, post-processing,
 * and rail width. Quality and rail width go through Preferences, so their tests store a value,
 * start the service, run a frame and compare the live state with what is stored afterwards.
 * Post-processing is checked on the profile that its manager writes to. Preferences and some
 * service state outlive a single object, which is why looped cases delete the preferences and
 * destroy their objects before the next one.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/engine/Log.h"
#include "platform/hosted/DeviceInfo.h"
#include "platform/render/Quality.h"
#include "platform/store/Preferences.h"
#include "services/AnchoRielesManager.h"
#include "services/PostProcessManager.h"
#include "services/QualityManager.h"
#include "services/TzVibrationManager.h"
#include "support/Harness.h"

namespace {

using game::AnchoRielesManager;
using game::GraphicsQuality;
using game::PostProcessManager;
using game::QualityManager;
using game::TzVibrationManager;
using platform::Preferences;

class QualityTest : public ::testing::Test {
protected:
    // Both the processor override and currentSettings are static and would carry over into the
    // next test.
    void TearDown() override {
        platform::DeviceInfo::SetProcessorFrequencyMHz(std::nullopt);
        QualityManager::currentSettings = GraphicsQuality::Low;
    }
    // One run's start: the long-lived services on a device of `mhz`.
    QualityManager* Start(int mhz) {
        // The frequency has to be in place before the manager starts, because a first run derives
        // the level from it.
        platform::DeviceInfo::SetProcessorFrequencyMHz(mhz);
        auto* root = platform::GameObject::Create("SingletonObject");
        vibration = root->AddComponent<TzVibrationManager>();
        auto* q = root->AddComponent<QualityManager>();
        changes = 0;
        // The listener is attached after the component is added but before the frame, so the count
        // covers what is raised while that frame runs.
        listener = platform::ScopedListener<>(q->onChangeQuality, [this] { ++changes; });
        h.Frames(1);
        return q;
    }
    // Ends a run while keeping Preferences, so another Start acts as the next launch. The listener
    // lets go first, as the manager whose event it follows is about to be destroyed, and the frame
    // lets the destruction finish.
    void EndRun() {
        listener.Reset();
        for (auto* o : h.engine().RootObjects()) platform::Destroy(o);
        h.Frames(1);
    }
    testsupport::Harness h;
    TzVibrationManager* vibration = nullptr;
    platform::ScopedListener<> listener;
    int changes = 0;
};

TEST_F(QualityTest, TheFirstRunPicksTheLevelFromTheProcessorAndTurnsHapticsOff) {
    struct Case {
        int mhz;
        GraphicsQuality level;
    };
    // Each step is tested on both sides: 1299 gives Low and 1300 Medium, 1599 Medium and 1600
    // High, 2399 High and 2400 Ultra. A reading of 0 also ends up as Low.
    for (Case c : {Case{0, GraphicsQuality::Low}, Case{1299, GraphicsQuality::Low}, Case{1300, GraphicsQuality::Medium},
                   Case{1599, GraphicsQuality::Medium}, Case{1600, GraphicsQuality::High},
                   Case{2399, GraphicsQuality::High}, Case{2400, GraphicsQuality::Ultra}}) {
        SCOPED_TRACE(c.mhz);
        // Each case stores a level, so without this the next one would count as a later run and
        // ignore the processor.
        Preferences::DeleteAll();
        // Haptics start out stored as on, so the 0 expected below must have been written by the
        // first run.
        Preferences::SetInt(TzVibrationManager::KEY_VIBRATION, 1);
        platform::LogCapture log;
        QualityManager* q = Start(c.mhz);
        EXPECT_TRUE(log.Contains(platform::LogLevel::Message, "Setting defaults"));
        EXPECT_EQ(q->GetGraphicsSettings(), c.level);
        // The fallback of -1 tells a missing key from Low, whose value is 0.
        EXPECT_EQ(Preferences::GetInt(QualityManager::KEY_QUALITY, -1), static_cast<int>(c.level));
        EXPECT_EQ(platform::QualitySettings::GetQualityLevel(), static_cast<int>(c.level));
        EXPECT_EQ(Preferences::GetInt(TzVibrationManager::KEY_VIBRATION, -1), 0);
        EXPECT_FALSE(vibration->VibrationOn());
        EXPECT_EQ(changes, 1);
        EndRun();
    }
}

TEST_F(QualityTest, LaterRunsKeepThePlayersChoices) {
    Start(1600);
    EndRun();
    Preferences::SetInt(QualityManager::KEY_QUALITY, 0);
    Preferences::SetInt(TzVibrationManager::KEY_VIBRATION, 1);
    // At 3000 MHz a first run would choose Ultra; getting Low shows that the stored 0 wins over
    // the processor.
    QualityManager* q = Start(3000);
    EXPECT_EQ(q->GetGraphicsSettings(), GraphicsQuality::Low);
    EXPECT_EQ(platform::QualitySettings::GetQualityLevel(), 0);
    EXPECT_TRUE(vibration->VibrationOn());
}

// A stored 7 is neither applied nor corrected, and raises no event. Because the key exists this is
// no first run either, so haptics stay on.
TEST_F(QualityTest, AStoredLevelOutOfRangeChangesNothing) {
    platform::QualitySettings::SetQualityLevel(2);
    Preferences::SetInt(QualityManager::KEY_QUALITY, 7);
    Preferences::SetInt(TzVibrationManager::KEY_VIBRATION, 1);
    QualityManager* q = Start(3000);
    EXPECT_EQ(q->GetGraphicsSettings(), GraphicsQuality::Low);
    EXPECT_EQ(platform::QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(Preferences::GetInt(QualityManager::KEY_QUALITY), 7);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(vibration->VibrationOn());
}

// Starting at Medium, four steps pass through High and Ultra, wrap to Low and return to Medium.
// Every step must update the static level, the stored value and the platform level together.
TEST_F(QualityTest, TheQualityButtonStepsRoundWithOneEventEachTime) {
    Preferences::SetInt(QualityManager::KEY_QUALITY, 1);
    QualityManager* q = Start(1000);
    // Drops any event raised during the start, so only the button's own are counted.
    changes = 0;
    for (GraphicsQuality want : {GraphicsQuality::High, GraphicsQuality::Ultra, GraphicsQuality::Low,
                                 GraphicsQuality::Medium}) {
        int before = changes;
        q->StepGraphicsSettings();
        EXPECT_EQ(changes, before + 1);
        EXPECT_EQ(QualityManager::currentSettings, want);
        EXPECT_EQ(Preferences::GetInt(QualityManager::KEY_QUALITY), static_cast<int>(want));
        EXPECT_EQ(platform::QualitySettings::GetQualityLevel(), static_cast<int>(want));
    }
}

class PostProcessTest : public ::testing::Test {
protected:
    // The two flags tell the manager which settings the profile offers; turning them off makes it
    // ignore the matching setters.
    PostProcessManager* Make(platform::PostProcessProfile* p, bool grading = true, bool dof = true) {
        auto* m = platform::GameObject::Create("PostProcess")->AddComponentWith<PostProcessManager>(
            [&](PostProcessManager& pp) {
                pp._profile = p;
                pp.profileHasGrading = grading;
                pp.profileHasDepthOfField = dof;
            });
        h.Frames(1);
        return m;
    }
    testsupport::Harness h;
    platform::PostProcessProfile profile;
};

// Blur switches at once, while greying is a fade: partway after 0.75 s and exactly at its goal by
// 1.55 s.
TEST_F(PostProcessTest, BlurAndGreyingReachTheProfile) {
    PostProcessManager* pp = Make(&profile);
    pp->SetDepthOfField(true);
    EXPECT_TRUE(profile.depthOfField);
    pp->SetGradient(-100);
    h.Seconds(0.75);
    EXPECT_LT(profile.saturation, -10);
    EXPECT_GT(profile.saturation, -100);
    h.Seconds(0.8);
    EXPECT_FLOAT_EQ(profile.saturation, -100);
    pp->SetDepthOfField(false);
    EXPECT_FALSE(profile.depthOfField);
}

// If the first fade kept running beside the second, saturation would drop below mid in some frame.
// The small margin only absorbs rounding.
TEST_F(PostProcessTest, ANewGradientTakesOverFromTheOneUnderWay) {
    PostProcessManager* pp = Make(&profile);
    pp->SetGradient(-100);
    h.Seconds(0.5);
    float mid = profile.saturation;
    pp->SetGradient(0);
    // From where the greying had got to, never further down.
    for (int i = 0; i < 100; ++i) {
        h.Frames(1);
        EXPECT_GE(profile.saturation, mid - 1e-3f);
    }
    EXPECT_FLOAT_EQ(profile.saturation, 0);
}

TEST_F(PostProcessTest, AProfileWithoutTheSettingsIgnoresThem) {
    PostProcessManager* pp = Make(&profile, false, false);
    pp->SetDepthOfField(true);
    pp->SetGradient(-100);
    h.Seconds(2);
    EXPECT_FALSE(profile.depthOfField);
    EXPECT_EQ(profile.saturation, 0);
    // There is nothing to compare here; the call just has to return normally when the profile has
    // neither setting.
    pp->CheckPostProcessState();
}

// Both managers share the Main profile and overlap for a while, as in a scene change. When the old
// one goes it must clear its effects but leave Instance alone, since that already points to its
// successor; only the current manager's end resets it to null.
TEST_F(PostProcessTest, TheNextScenesManagerStaysCurrentWhenTheOldOneGoesAfterIt) {
    PostProcessManager* old = Make(&platform::PostProcessProfile::Main());
    old->SetDepthOfField(true);
    old->SetGradient(-100);
    h.Seconds(2);
    PostProcessManager* next = Make(&platform::PostProcessProfile::Main());
    EXPECT_EQ(PostProcessManager::Instance(), next);
    platform::Destroy(old->gameObject());
    h.Frames(1);
    EXPECT_EQ(PostProcessManager::Instance(), next);
    // The old one leaves the picture clear.
    EXPECT_FALSE(platform::PostProcessProfile::Main().depthOfField);
    EXPECT_EQ(platform::PostProcessProfile::Main().saturation, 0);
    platform::Destroy(next->gameObject());
    h.Frames(1);
    EXPECT_EQ(PostProcessManager::Instance(), nullptr);
}

class RailWidthTest : public ::testing::Test {
protected:
    AnchoRielesManager* Make(std::vector<std::string> values) {
        auto* m = platform::GameObject::Create("Ancho")->AddComponentWith<AnchoRielesManager>(
            [&](AnchoRielesManager& a) { a.values = std::move(values); });
        h.Frames(1);
        return m;
    }
    testsupport::Harness h;
};

// With nothing stored the second entry is used, or the first if there is only one. An index past
// the end, such as 9, also reads as the first. Toggling moves on by one and wraps, so 2 of three
// entries becomes 0. An empty list gives an empty text, and toggling it stores nothing.
TEST_F(RailWidthTest, TheStoredChoiceIsReadAndTogglingWrapsAndStores) {
    struct Case {
        std::optional<int> stored;
        std::vector<std::string> values;
        std::string current, afterToggle;
        std::optional<int> storedAfter;
    };
    const std::vector<std::string> three = {"1", "1.5", "2"};
    for (const Case& c : {Case{std::nullopt, three, "1.5", "2", 2}, Case{2, three, "2", "1", 0},
                          Case{0, three, "1", "1.5", 1}, Case{9, three, "1", "1.5", 1},
                          Case{std::nullopt, {"1"}, "1", "1", 0}, Case{std::nullopt, {}, "", "", std::nullopt}}) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored.value_or(-1) << " entries " << c.values.size());
        // The previous case's toggle may have stored an index, which would spoil the cases that
        // expect none.
        Preferences::DeleteAll();
        if (c.stored) Preferences::SetInt(AnchoRielesManager::KEY_ANCHO, *c.stored);
        AnchoRielesManager* m = Make(c.values);
        EXPECT_EQ(m->GetCurrent(), c.current);
        m->OnToggle();
        EXPECT_EQ(m->GetCurrent(), c.afterToggle);
        if (c.storedAfter)
            EXPECT_EQ(Preferences::GetInt(AnchoRielesManager::KEY_ANCHO, -1), *c.storedAfter);
        else
            EXPECT_FALSE(Preferences::HasKey(AnchoRielesManager::KEY_ANCHO));
        platform::Destroy(m->gameObject());
        h.Frames(1);
    }
}

}  // namespace
