/*
 * Sends haptics through a TzVibrationManager to a fake device and checks what reaches it. The
 * fixture installs that device globally, so each call goes from the manager through
 * platform::Haptics into the device's played list. The on/off setting is kept in Preferences and
 * therefore outlives the component. Despite its name, vibrationCooldownOn() is true when a haptic
 * may play and false while the cooldown runs.
 */
#include "services/TzVibrationManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/Time.h"
#include "platform/store/Preferences.h"
#include "support/Harness.h"

namespace {

using game::TzVibrationManager;
using platform::HapticKind;

// A device that refuses its first `failures` haptics.
class RefusingHaptics : public platform::IHaptics {
public:
    // A refused haptic throws before it is recorded, so played holds only those the device
    // accepted.
    void Play(HapticKind kind) override {
        if (failures > 0) {
            --failures;
            throw std::runtime_error("no haptics engine");
        }
        played.push_back(kind);
    }
    int failures = 0;
    std::vector<HapticKind> played;
};

class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Haptics::Install(&device); }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture and would dangle once the test
        // ends.
        platform::Haptics::Install(nullptr);
        platform::Time::SetTimeScale(1);
    }
    TzVibrationManager* Make() {
        auto* v = platform::GameObject::Create("Haptics")->AddComponent<TzVibrationManager>();
        h.Frames(1);
        return v;
    }
    testsupport::Harness h;
    RefusingHaptics device;
};

TEST_F(HapticsTest, OffUntilThePlayerTurnsItOnAndTheSettingIsKept) {
    TzVibrationManager* v = Make();
    EXPECT_FALSE(v->VibrationOn());
    v->Haptic(HapticKind::Selection);
    EXPECT_TRUE(device.played.empty());

    v->VibrationOn(true);
    EXPECT_EQ(platform::Preferences::GetInt(TzVibrationManager::KEY_VIBRATION), 1);
    v->Haptic(HapticKind::MediumImpact);
    EXPECT_EQ(device.played, std::vector<HapticKind>{HapticKind::MediumImpact});

    platform::Destroy(v->gameObject());
    h.Frames(1);
    EXPECT_TRUE(Make()->VibrationOn());
    TzVibrationManager::Instance()->VibrationOn(false);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(platform::Preferences::GetInt(TzVibrationManager::KEY_VIBRATION, -1), 0);
}

TEST_F(HapticsTest, ASecondHapticWithinTheCooldownIsDroppedEvenDuringAPause) {
    TzVibrationManager* v = Make();
    v->VibrationOn(true);
    // The second pass runs at scale 0, where a cooldown counted in scaled time would never end.
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        device.played.clear();
        platform::Time::SetTimeScale(scale);
        v->Haptic(HapticKind::Selection);
        EXPECT_FALSE(v->vibrationCooldownOn());
        h.Seconds(0.15);
        v->Haptic(HapticKind::MediumImpact);
        EXPECT_EQ(device.played.size(), 1u);
        // 0.15 s was too soon and 0.15 + 0.06 = 0.21 s is enough, so the cooldown ends between the
        // two.
        h.Seconds(0.06);
        EXPECT_TRUE(v->vibrationCooldownOn());
        v->Haptic(HapticKind::MediumImpact);
        EXPECT_EQ(device.played, (std::vector<HapticKind>{HapticKind::Selection, HapticKind::MediumImpact}));
        // Lets the second haptic's cooldown run out, so the next pass starts ready.
        h.Seconds(0.25);
    }
}

TEST_F(HapticsTest, ARefusedHapticIsIgnoredAndStartsNoCooldown) {
    TzVibrationManager* v = Make();
    v->VibrationOn(true);
    device.failures = 1;
    EXPECT_NO_THROW(v->Haptic(HapticKind::Selection));
    // True means ready: the failed attempt must not use up the player's next haptic.
    EXPECT_TRUE(v->vibrationCooldownOn());
    v->Haptic(HapticKind::Selection);
    EXPECT_EQ(device.played.size(), 1u);
}

TEST_F(HapticsTest, ASecondCopyRemovesOnlyItsComponent) {
    TzVibrationManager* first = Make();
    auto* o = platform::GameObject::Create("More");
    o->AddComponent<TzVibrationManager>();
    h.Frames(1);
    EXPECT_EQ(TzVibrationManager::Instance(), first);
    // The later copy removes itself within a frame, while its object, which may carry other
    // components, stays alive.
    EXPECT_EQ(o->GetComponent<TzVibrationManager>(), nullptr);
    EXPECT_TRUE(o->IsAlive());
}

}  // namespace
