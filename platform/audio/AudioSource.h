#pragma once
// A scene component that plays a clip through the mixer.
//
// Play() restarts a playing source from the beginning, resumes a paused one, and
// starts a stopped one from its position (0 after Stop or after the clip ended,
// or what SetTime put there). Disabling the component stops it.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/GameObject.h"

namespace platform {

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    bool playOnAwake = false;

    std::shared_ptr<const AudioClip> clip() const;
    // Changing the clip stops the source.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    float volume() const;
    void SetVolume(float v);  // 0..1
    float pitch() const;
    void SetPitch(float p);  // 0..3; backwards play is not offered
    bool loop() const;
    void SetLoop(bool v);
    bool mute() const;
    void SetMute(bool v);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    bool isPaused() const;

    // Position in the clip, exact to the sample.
    float time() const { return static_cast<float>(DspTime()); }
    void SetTime(float seconds);
    int timeSamples() const;
    void SetTimeSamples(int frame);
    // Position in seconds as of the last mixed buffer (or headless step).
    double DspTime() const;
    // Position in seconds being heard now: the mixed one less what the device
    // still holds (the same as DspTime when the device says nothing, or headless).
    // The clock a timeline follows.
    double HeardTime() const;
    // Seconds of the clip the device holds ahead of the ear at this pitch: a
    // source put at t + HeardLead() is heard at t from now on.
    double HeardLead() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    template <class F>
    auto Locked(F&& f) const {
        std::lock_guard<std::mutex> lock(AudioMixer::Instance().mutex());
        return f(*voice_);
    }
    std::shared_ptr<detail::Voice> voice_;
};

}  // namespace platform
