#pragma once
// The process-wide mixer. It renders every playing source into stereo buffers
// at the device rate, resampling by pitch and the rate ratio (linear
// interpolation), and moves each source's position by exactly the frames it
// mixed, so a source's position is the audio actually played.
//
// The window's audio callback calls Mix on its own thread; sources change their
// state through the mixer's lock, held only briefly. Without a device (headless,
// or when none opens), playing sources follow game time instead: the engine's
// tween phase moves them by Time::deltaTime() x pitch.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class AudioClip;

namespace detail {
// The mixer-side state of one source; guarded by the mixer's lock.
struct Voice {
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // in frames of the clip
    float volume = 1, pitch = 1;
    bool loop = false, mute = false;
    bool playing = false, paused = false;
};
}  // namespace detail

class AudioMixer {
public:
    static AudioMixer& Instance();

    static constexpr int kDefaultRate = 48000;
    void SetDeviceRate(int frequency);
    int deviceRate() const;
    // Set by the front end while a device pulls buffers.
    void SetDeviceAttached(bool attached);
    bool deviceAttached() const;
    void SetMasterVolume(float v);

    // Stereo interleaved, `frames` frames (2 x frames values), overwritten.
    void Mix(float* out, int frames);
    void Mix(int16_t* out, int frames);

    // Without a device: moves every playing source by `seconds` x pitch.
    void AdvanceHeadless(double seconds);

    // Sources register their voice while they live.
    void Add(std::shared_ptr<detail::Voice> voice);
    void Remove(const detail::Voice* voice);
    std::mutex& mutex() { return mutex_; }

private:
    AudioMixer() = default;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<detail::Voice>> voices_;
    std::vector<float> scratch_;
    int rate_ = kDefaultRate;
    bool attached_ = false;
    float master_ = 1;
};

}  // namespace platform
