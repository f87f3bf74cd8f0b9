#pragma once
// A sound device inside the process: it takes the mixer as a hardware device's
// callback does, one buffer of a set size at a time, on a time of its own that
// Play moves on. Where no hardware plays (tests, benchmarks) it puts the mixer
// on the same path as in the window: sources move by the frames mixed, not by
// game time, and the position heard lags the one mixed as a real device's does.
//
// Its model of a device: two buffers queued ahead of the speaker, a new one
// taken each time the speaker finishes one, and `latency` seconds from the
// queue to the ear. It keeps the left channel of all it took, so a test can
// read what is being heard at any moment.
#include <vector>

namespace platform {

class PullAudioDevice {
public:
    explicit PullAudioDevice(int rate = 48000, int bufferFrames = 256, double latencySeconds = 0);
    ~PullAudioDevice();
    PullAudioDevice(const PullAudioDevice&) = delete;
    PullAudioDevice& operator=(const PullAudioDevice&) = delete;

    int rate() const { return rate_; }
    int bufferFrames() const { return bufferFrames_; }
    // Frames queued ahead of the ear right after each buffer is taken.
    double holdFrames() const { return 2.0 * bufferFrames_ + latency_ * rate_; }

    // Moves the device's time on by `seconds`, taking buffers as the speaker
    // needs them.
    void Play(double seconds);
    double time() const { return time_; }
    long framesPulled() const { return static_cast<long>(heard_.size()); }
    // Frames the ear has heard by now, and the last of them (left channel;
    // 0 before anything was heard).
    double heardFrames() const;
    float HeardSample() const;

private:
    void Pull();
    int rate_, bufferFrames_;
    double latency_;
    double time_ = 0;
    std::vector<float> buffer_;
    std::vector<float> heard_;  // left channel of every frame taken
};

}  // namespace platform
