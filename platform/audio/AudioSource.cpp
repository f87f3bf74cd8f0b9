/*
 * Gives a component its play, pause, seek and volume controls over one mixer voice. The voice is
 * shared with the mixer from construction until destruction, and its fields are read and changed
 * here under the mixer's lock, so the audio thread cannot see half a change. Position is kept in
 * clip frames; the times in seconds are derived from it on request.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace platform {

namespace {
// The headless clock: one tween-phase hook per engine.
void BindHeadlessClock() {
    // Holds the generation of the engine last hooked, so many sources in one engine add one hook,
    // and a later engine gets its own.
    static int boundGeneration = 0;
    Engine* engine = Engine::CurrentOrNull();
    if (!engine || engine->Generation() == boundGeneration) return;
    boundGeneration = engine->Generation();
    engine->AddHook(FramePhase::Tweens, [] { AudioMixer::Instance().AdvanceHeadless(Time::deltaTime()); });
}
}  // namespace

AudioSource::AudioSource() : voice_(std::make_shared<detail::Voice>()) {
    wantsUpdate_ = false;
    wantsLateUpdate_ = false;
    BindHeadlessClock();
    AudioMixer::Instance().Add(voice_);
}

AudioSource::~AudioSource() { AudioMixer::Instance().Remove(voice_.get()); }

void AudioSource::OnEnable() {
    if (playOnAwake && clip()) Play();
}

void AudioSource::OnDisable() { Stop(); }

std::shared_ptr<const AudioClip> AudioSource::clip() const {
    return Locked([](detail::Voice& v) { return v.clip; });
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    Locked([&](detail::Voice& v) {
        v.clip = std::move(clip);
        // The old position counted frames of the old clip, so it goes back to 0; setting the same
        // clip again stops and rewinds too.
        v.playing = v.paused = false;
        v.position = 0;
    });
}

float AudioSource::volume() const {
    return Locked([](detail::Voice& v) { return v.volume; });
}
void AudioSource::SetVolume(float x) {
    Locked([x](detail::Voice& v) { v.volume = std::clamp(x, 0.0f, 1.0f); });
}
float AudioSource::pitch() const {
    return Locked([](detail::Voice& v) { return v.pitch; });
}
void AudioSource::SetPitch(float x) {
    Locked([x](detail::Voice& v) { v.pitch = std::clamp(x, 0.0f, 3.0f); });
}
bool AudioSource::loop() const {
    return Locked([](detail::Voice& v) { return v.loop; });
}
void AudioSource::SetLoop(bool x) {
    Locked([x](detail::Voice& v) { v.loop = x; });
}
bool AudioSource::mute() const {
    return Locked([](detail::Voice& v) { return v.mute; });
}
void AudioSource::SetMute(bool x) {
    Locked([x](detail::Voice& v) { v.mute = x; });
}

void AudioSource::Play() {
    Locked([](detail::Voice& v) {
        if (!v.clip) return;
        // Only a source that is running goes back to 0. A paused or stopped one keeps its
        // position, which is how SetTime before Play takes effect.
        if (v.playing && !v.paused) v.position = 0;
        v.playing = true;
        v.paused = false;
    });
}

void AudioSource::Stop() {
    Locked([](detail::Voice& v) {
        v.playing = v.paused = false;
        v.position = 0;
    });
}

void AudioSource::Pause() {
    Locked([](detail::Voice& v) {
        if (v.playing) v.paused = true;
    });
}

void AudioSource::UnPause() {
    Locked([](detail::Voice& v) { v.paused = false; });
}

bool AudioSource::isPlaying() const {
    return Locked([](detail::Voice& v) { return v.playing && !v.paused; });
}

bool AudioSource::isPaused() const {
    return Locked([](detail::Voice& v) { return v.playing && v.paused; });
}

void AudioSource::SetTime(float seconds) {
    Locked([seconds](detail::Voice& v) {
        if (!v.clip) return;
        // Lands on a whole frame inside the clip: 0.5 s at 44100 Hz is frame 22050, and a time
        // past the end gives the last frame. An empty clip gives 0.
        double frames = std::round(static_cast<double>(seconds) * v.clip->frequency());
        v.position = std::clamp(frames, 0.0, static_cast<double>(std::max(0, v.clip->samples() - 1)));
    });
}

int AudioSource::timeSamples() const {
    return Locked([](detail::Voice& v) { return static_cast<int>(v.position); });
}

void AudioSource::SetTimeSamples(int frame) {
    Locked([frame](detail::Voice& v) {
        if (!v.clip) return;
        v.position = std::clamp(frame, 0, std::max(0, v.clip->samples() - 1));
    });
}

double AudioSource::HeardLead() const {
    AudioMixer& mixer = AudioMixer::Instance();
    // The mutex is already held here, hence the Locked variant of the call. At pitch 2, 480
    // pending frames at 48000 Hz are 0.02 s of clip.
    return Locked([&](detail::Voice& v) { return v.pitch * mixer.PendingFramesLocked() / mixer.rateLocked(); });
}

double AudioSource::HeardTime() const {
    AudioMixer& mixer = AudioMixer::Instance();
    return Locked([&](detail::Voice& v) {
        if (!v.clip) return 0.0;
        // A stopped or paused source gets no lead taken off, so it reports its mixed position.
        double lead = v.playing && !v.paused ? v.pitch * mixer.PendingFramesLocked() / mixer.rateLocked() : 0.0;
        return std::max(0.0, v.position / v.clip->frequency() - lead);
    });
}

double AudioSource::DspTime() const {
    return Locked([](detail::Voice& v) { return v.clip ? v.position / v.clip->frequency() : 0.0; });
}

}  // namespace platform
