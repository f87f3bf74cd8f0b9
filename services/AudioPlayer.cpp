/*
 * Drives one audio source through activation, optional fading and release back to the pool.
 * Activation and Stop both cancel the running fade and advance the activation counter, so an old
 * fade cannot act on a later sound and an old timer can be told apart. Awake sets the source
 * pointer, and the other methods rely on it.
 */
#include "services/AudioPlayer.h"

namespace game {

void AudioPlayer::Awake() {
    _myAudioSource = GetComponent<platform::AudioSource>();
    if (!_myAudioSource) _myAudioSource = gameObject()->AddComponent<platform::AudioSource>();
}

void AudioPlayer::ActivateAudioPlayer(const AudioData& audioData, float volumeJitter, float pitchJitter) {
    if (_inUse) return;
    fade_.Kill();
    ++activation_;
    _activeAudioData = audioData;
    _inUse = true;
    // Comes before the source is used: an object hidden since its creation wakes only now, and
    // Awake sets the pointer read on the next line.
    gameObject()->SetActive(true);
    platform::AudioSource& s = *_myAudioSource;
    _originalVolume = audioData.audioVolume != 0 ? audioData.audioVolume : s.volume();
    s.SetClip(audioData.audioClip);
    s.SetMute(false);
    s.SetLoop(audioData.loop);
    // A row volume of 0.8 with a jitter of 1.05 plays at 0.84; without the row's flag the jitter
    // is ignored.
    s.SetVolume(audioData.audioVolume * (audioData.randomVolume ? volumeJitter : 1));
    s.SetPitch(audioData.audioPitch * (audioData.randomPitch ? pitchJitter : 1));
    s.Play();
}

void AudioPlayer::Stop() {
    fade_.Kill();
    ++activation_;
    platform::AudioSource& s = *_myAudioSource;
    s.Stop();
    s.SetMute(false);
    s.SetClip(nullptr);
    _activeAudioData.reset();
    _inUse = false;
    gameObject()->SetActive(false);
}

void AudioPlayer::VolumeOff() { _myAudioSource->SetVolume(0); }

void AudioPlayer::ToggleMute(bool mute) { _myAudioSource->SetMute(mute); }

void AudioPlayer::FadeAudio(bool fade) {
    fade_.Kill();
    // The tween callbacks hold a Ref, not the raw pointer, so a source destroyed during the fade
    // reads as 0 and is left alone.
    platform::Ref<platform::AudioSource> source(_myAudioSource);
    auto get = [source] { return source ? source->volume() : 0.0f; };
    auto set = [source](float v) {
        if (source) source->SetVolume(v);
    };
    // Real time: fades run across pauses and scene changes with the time scale at 0.
    if (fade) {
        fade_ = platform::Tweens::To(get, set, 0.0f, kFadeSeconds).SetUpdate(true).OnComplete([source] {
            if (source) source->Pause();
        });
    } else {
        // Up to the row's volume, then resumed: a paused source stays silent
        // for the fade and comes back at its volume.
        fade_ = platform::Tweens::To(get, set, _originalVolume, kFadeSeconds).SetUpdate(true).OnComplete([source] {
            if (source) source->UnPause();
        });
    }
}

}  // namespace game
