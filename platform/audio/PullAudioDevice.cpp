/*
 * Stands in for sound hardware by pulling mixer buffers on a simulated clock. Construction hands
 * the mixer its rate, clock and hold, then fills two buffers; Play pulls more as they run out.
 */
#include "platform/audio/PullAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"

namespace platform {

PullAudioDevice::PullAudioDevice(int rate, int bufferFrames, double latencySeconds)
    : rate_(std::max(1, rate)),
      bufferFrames_(std::max(1, bufferFrames)),
      latency_(std::max(latencySeconds, 0.0)),
      buffer_(2 * static_cast<size_t>(bufferFrames_)) {
    AudioMixer& mixer = AudioMixer::Instance();
    mixer.SetDeviceRate(rate_);
    mixer.SetDeviceClock([this] { return time_; });
    mixer.SetDeviceHold(holdFrames());
    mixer.SetDeviceAttached(true);
    // Two buffers queued before the speaker starts.
    Pull();
    Pull();
}

PullAudioDevice::~PullAudioDevice() {
    AudioMixer& mixer = AudioMixer::Instance();
    // Detached first; the clock goes too, because its lambda reads this object's time_.
    mixer.SetDeviceAttached(false);
    mixer.SetDeviceHold(0);
    mixer.SetDeviceClock(nullptr);
}

void PullAudioDevice::Pull() {
    AudioMixer::Instance().Mix(buffer_.data(), bufferFrames_);
    for (int i = 0; i < bufferFrames_; ++i) heard_.push_back(buffer_[2 * static_cast<size_t>(i)]);
}

void PullAudioDevice::Play(double seconds) {
    const double end = time_ + std::max(seconds, 0.0);
    for (;;) {
        // The speaker is a buffer short of two queued when it has played all but one.
        double due = (static_cast<double>(heard_.size()) - bufferFrames_) / rate_;
        // At 48000 Hz with 256-frame buffers, 512 queued frames make the next pull due at 5.33 ms;
        // after it, at 10.67 ms.
        if (due > end) break;
        // The mixer reads this clock, so time must stand at the due moment before the pull.
        time_ = std::max(time_, due);
        Pull();
    }
    time_ = end;
}

double PullAudioDevice::heardFrames() const { return std::max(0.0, (time_ - latency_) * rate_); }

float PullAudioDevice::HeardSample() const {
    auto n = static_cast<size_t>(std::floor(heardFrames()));
    if (n == 0 || heard_.empty()) return 0;
    return heard_[std::min(n, heard_.size()) - 1];
}

}  // namespace platform
