#pragma once
// Haptics: one haptic of a kind. There is no device on this hosted build, so
// the embedded service records what was asked; tests install their own.
#include <vector>

namespace platform {

enum class HapticKind { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact };

class IHaptics {
public:
    virtual ~IHaptics() = default;
    // May throw when the device refuses.
    virtual void Play(HapticKind kind) = 0;
};

class RecordingHaptics : public IHaptics {
public:
    void Play(HapticKind kind) override { played.push_back(kind); }
    std::vector<HapticKind> played;
};

class Haptics {
public:
    // The service in use: the one installed, or the embedded recorder.
    static IHaptics& Current();
    // Null goes back to the embedded recorder (not owned).
    static void Install(IHaptics* service);
    static RecordingHaptics& Embedded();
};

}  // namespace platform
