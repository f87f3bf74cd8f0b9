#pragma once
// The process-wide mixer. It renders every playing source into stereo buffers
// at the device rate, resampling by pitch and the rate ratio (linear
// interpolation), and moves each source's position by exactly the frames it
// mixed, so a source's position is the audio actually played.
//
// The window's audio callback calls Mix on its own thread; sources change their
// state through the mixer's lock, held only briefly.
//
// What is mixed is heard later: a device keeps some frames queued after each
// buffer (that buffer, the ones before it, its output latency). A device that
// says how many lets sources tell the position heard, not only the one mixed. Without a device (headless,
// or when none opens), playing sources follow game time instead: the engine's
// tween phase moves them by Time::deltaTime() x pitch.
#include <cstdint>
#include <functional>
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
    // Device frames still to be heard right after each Mix (0: heard as mixed),
    // and the clock (seconds) the device's time runs on: the steady clock
    // unless set.
    void SetDeviceHold(double frames);
    void SetDeviceClock(std::function<double()> now);
    // Device frames mixed and not heard yet, now: the hold, less the time since
    // the last Mix; 0 without a device.
    double PendingFrames() const;
    // With the lock held (sources reading their voice).
    double PendingFramesLocked() const;
    int rateLocked() const { return rate_; }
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
    double Now() const;
    int rate_ = kDefaultRate;
    bool attached_ = false;
    double hold_ = 0;
    double lastMix_ = 0;
    std::function<double()> clock_;
    float master_ = 1;
};

}  // namespace platform
