#pragma once
// One pooled player of the sound service. It is free exactly when its object
// is inactive.
#include <optional>

#include "platform/anim/Tween.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "services/AudioDatabase.h"

namespace game {

class AudioPlayer : public platform::Component {
public:
    static constexpr float kFadeSeconds = 0.7f;

    AudioPlayer() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Plays a row; nothing when the player is already in use. `jitter` gives
    // the random factor for a row's random volume or pitch.
    void ActivateAudioPlayer(const AudioData& audioData, float volumeJitter = 1, float pitchJitter = 1);
    // Stops and frees the player.
    void Stop();
    void VolumeOff();
    void ToggleMute(bool mute);
    // True: down to silence in 0.7 s, then paused. False: up to the row's
    // volume in 0.7 s, then resumed. A new fade replaces one under way.
    void FadeAudio(bool fade);

    const std::optional<AudioData>& ActiveAudioData() const { return _activeAudioData; }
    bool InUse() const { return _inUse; }
    platform::AudioSource* Source() const { return _myAudioSource; }
    // Changes with every activation, so a timer for an earlier sound can tell
    // that the player has moved on.
    int Activation() const { return activation_; }

    platform::AudioSource* _myAudioSource = nullptr;
    std::optional<AudioData> _activeAudioData;
    bool _inUse = false;
    float _originalVolume = 1;

protected:
    void Awake() override;
    void OnDestroy() override { fade_.Kill(); }

private:
    int activation_ = 0;
    platform::Tween fade_;
};

}  // namespace game
