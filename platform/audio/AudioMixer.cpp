/*
 * Mixes the registered voices into interleaved stereo at the device rate and keeps each voice's
 * position in clip frames. With a device attached, Mix moves the voices on as it renders them;
 * without one, AdvanceHeadless moves them by elapsed time, so they still loop and end. The voice
 * list and the device settings are shared between threads under one mutex. Each mix also stamps
 * the time, from which PendingFrames estimates how much the device still has to play.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/audio/AudioClip.h"

namespace platform {

namespace {

// Brings a position past the clip's end back into it (looping) or stops the
// voice; false when it stopped.
bool WrapOrStop(detail::Voice& v, double& p) {
    // In a looping clip of 48000 frames, position 48010.5 wraps to 10.5, so no time is lost at the
    // seam. A stopped voice goes back to 0.
    double len = v.clip->samples();
    if (p < len) return true;
    if (v.loop && len > 0) {
        p = std::fmod(p, len);
        return true;
    }
    v.playing = false;
    v.paused = false;
    v.position = 0;
    return false;
}

void MixVoice(detail::Voice& v, float* out, int frames, int deviceRate, float master) {
    const AudioClip& clip = *v.clip;
    const int len = clip.samples();
    const int ch = clip.channels();
    // Clip frames per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz device moves by 0.5.
    const double step = static_cast<double>(v.pitch) * clip.frequency() / deviceRate;
    // Mute only zeroes the gain; the voice still moves on and is in the right place when unmuted.
    const float gain = v.mute ? 0.0f : v.volume * master;
    // Positions are base + step x (frames since the segment began), not a running
    // sum, so the end position is exact.
    double base = v.position;
    int segment = 0;
    for (int i = 0; i < frames; ++i) {
        double p = base + step * (i - segment);
        if (p >= len) {
            // The voice ended inside this buffer and is already reset, so the rest of the buffer
            // gets nothing from it.
            if (!WrapOrStop(v, p)) return;
            base = p;
            segment = i;
        }
        int i0 = static_cast<int>(p);
        float frac = static_cast<float>(p - i0);
        // The frame to blend towards. After the last frame a looping voice takes frame 0, which
        // smooths the seam, and a one-shot repeats its last frame.
        int i1 = i0 + 1 < len ? i0 + 1 : (v.loop ? 0 : i0);
        float l = clip.Sample(i0, 0) + (clip.Sample(i1, 0) - clip.Sample(i0, 0)) * frac;
        float r = ch == 2 ? clip.Sample(i0, 1) + (clip.Sample(i1, 1) - clip.Sample(i0, 1)) * frac : l;
        // Added, not assigned, so voices sum over the buffer that Mix cleared. The sum may pass 1
        // here; only the 16-bit output clamps it.
        out[2 * i] += l * gain;
        out[2 * i + 1] += r * gain;
    }
    double end = base + step * (frames - segment);
    // A voice that reaches its end exactly with the buffer stops now, not on the next mix.
    if (WrapOrStop(v, end)) v.position = end;
}

// Leaves out empty clips, which have no frame to read.
bool Audible(const detail::Voice& v) { return v.playing && !v.paused && v.clip && v.clip->samples() > 0; }

}  // namespace

AudioMixer& AudioMixer::Instance() {
    static AudioMixer mixer;
    return mixer;
}

void AudioMixer::SetDeviceRate(int frequency) {
    std::lock_guard<std::mutex> lock(mutex_);
    // At least 1, because MixVoice divides by it.
    rate_ = std::max(1, frequency);
}

int AudioMixer::deviceRate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rate_;
}

void AudioMixer::SetDeviceAttached(bool attached) {
    std::lock_guard<std::mutex> lock(mutex_);
    attached_ = attached;
}

bool AudioMixer::deviceAttached() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return attached_;
}

void AudioMixer::SetDeviceHold(double frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = std::max(frames, 0.0);
}

void AudioMixer::SetDeviceClock(std::function<double()> now) {
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = std::move(now);
    // Stamped anew because times from the old clock can't be compared with the new one.
    lastMix_ = Now();
}

double AudioMixer::Now() const {
    // Callers hold the mutex, which isn't recursive, so a custom clock must not call back into the
    // mixer's locking methods.
    if (clock_) return clock_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double AudioMixer::PendingFrames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return PendingFramesLocked();
}

double AudioMixer::PendingFramesLocked() const {
    if (!attached_ || hold_ <= 0) return 0;
    // The device plays on between its calls, at its rate.
    double played = (Now() - lastMix_) * rate_;
    // With 1024 frames held at 48000 Hz and 10 ms since the last mix, 480 have played and 544 are
    // pending. The clamp keeps a late device from going below 0.
    return std::clamp(hold_ - played, 0.0, hold_);
}

void AudioMixer::SetMasterVolume(float v) {
    std::lock_guard<std::mutex> lock(mutex_);
    master_ = std::clamp(v, 0.0f, 1.0f);
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& v : voices_)
        if (Audible(*v)) MixVoice(*v, out, frames, rate_, master_);
    // Stamped even when no voice was heard, as the device got a buffer all the same.
    lastMix_ = Now();
}

void AudioMixer::Mix(int16_t* out, int frames) {
    // Only the device thread mixes, so the scratch buffer needs no lock of its own.
    scratch_.resize(2 * static_cast<size_t>(std::max(frames, 0)));
    Mix(scratch_.data(), frames);
    for (size_t i = 0; i < scratch_.size(); ++i) out[i] = FloatToPcm16(scratch_[i]);
}

void AudioMixer::AdvanceHeadless(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    // With a device, Mix already moves the positions, and moving them here too would count the
    // time twice.
    if (attached_) return;
    for (auto& v : voices_) {
        if (!Audible(*v)) continue;
        // Positions are in clip frames, so the clip's own rate counts, not the device's: half a
        // second at 44100 Hz is 22050 frames.
        double p = v->position + seconds * v->pitch * v->clip->frequency();
        if (WrapOrStop(*v, p)) v->position = p;
    }
}

void AudioMixer::Add(std::shared_ptr<detail::Voice> voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.push_back(std::move(voice));
}

// The pointer is only compared, and an unknown one removes nothing. Mix holds the same lock
// throughout, so once this returns no mix is still using the voice.
void AudioMixer::Remove(const detail::Voice* voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [voice](const auto& v) { return v.get() == voice; }),
                  voices_.end());
}

}  // namespace platform
