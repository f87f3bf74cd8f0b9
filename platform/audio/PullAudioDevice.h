#pragma once
// A sound device inside the process: it takes the mixer as a hardware device's
// callback does, one buffer of a set size at a time, and keeps what it took.
// Where no hardware plays (tests, benchmarks) it puts the mixer on the same path
// as in the window: sources move by the frames mixed, not by game time.
#include <vector>

namespace platform {

class PullAudioDevice {
public:
    explicit PullAudioDevice(int rate = 48000, int bufferFrames = 256);
    ~PullAudioDevice();
    PullAudioDevice(const PullAudioDevice&) = delete;
    PullAudioDevice& operator=(const PullAudioDevice&) = delete;

    int rate() const { return rate_; }
    int bufferFrames() const { return bufferFrames_; }
    // Mixes one buffer; the stereo frames it got.
    const std::vector<float>& Pull();
    // Pulls whole buffers for `seconds` of playback; the part of a buffer left
    // over is carried to the next call, so the frames pulled follow the time given.
    void Play(double seconds);
    long framesPulled() const { return pulled_; }

private:
    int rate_, bufferFrames_;
    std::vector<float> buffer_;
    long pulled_ = 0;
    double owed_ = 0;  // frames of playback not yet pulled
};

}  // namespace platform
