#include "platform/audio/PullAudioDevice.h"

#include <algorithm>

#include "platform/audio/AudioMixer.h"

namespace platform {

PullAudioDevice::PullAudioDevice(int rate, int bufferFrames)
    : rate_(std::max(1, rate)),
      bufferFrames_(std::max(1, bufferFrames)),
      buffer_(2 * static_cast<size_t>(bufferFrames_)) {
    AudioMixer::Instance().SetDeviceRate(rate_);
    AudioMixer::Instance().SetDeviceAttached(true);
}

PullAudioDevice::~PullAudioDevice() { AudioMixer::Instance().SetDeviceAttached(false); }

const std::vector<float>& PullAudioDevice::Pull() {
    AudioMixer::Instance().Mix(buffer_.data(), bufferFrames_);
    pulled_ += bufferFrames_;
    return buffer_;
}

void PullAudioDevice::Play(double seconds) {
    owed_ += std::max(seconds, 0.0) * rate_;
    while (owed_ >= bufferFrames_) {
        Pull();
        owed_ -= bufferFrames_;
    }
}

}  // namespace platform
