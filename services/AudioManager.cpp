#include "services/AudioManager.h"

#include <algorithm>
#include <string>

#include "platform/store/Preferences.h"
#include "services/TzVibrationManager.h"

namespace game {

void AudioManager::Awake() {
    if (!platform::ClaimSingleton(instance_, this, false)) {
        // The component goes now; its object shortly after, as the first copy
        // may still be settling in.
        platform::Destroy(gameObject(), 0.25f);
        return;
    }
    if (!gameObject()->parent()) platform::DontDestroyOnLoad(gameObject());
    for (int i = 0; i < _initialSourcesAmount; ++i) CreatePlayer();
    for (const AudioData& row : _audioDatabases.audioLibrary) _audioLibrary.emplace(row.audioId, row);
    if (!platform::Preferences::HasKey(KEY_SFX)) platform::Preferences::SetInt(KEY_SFX, 1);
    if (!platform::Preferences::HasKey(KEY_MUSIC)) platform::Preferences::SetInt(KEY_MUSIC, 1);
    _sfxOn = platform::Preferences::GetInt(KEY_SFX, 1) == 1;
    if (!_mainTheme) _mainTheme = _audioDatabases.mainTheme;
    // The theme runs silent until the first transition to the menu fades it in.
    AudioPlayer* theme = FreePlayer();
    _mainThemePlayer = theme;
    theme->ActivateAudioPlayer(_mainTheme.value_or(AudioData{}));
    theme->VolumeOff();
}

void AudioManager::OnDestroy() { platform::ReleaseSingleton(instance_, this); }

AudioPlayer* AudioManager::CreatePlayer() {
    auto* o = platform::GameObject::Create("Source_" + std::to_string(_sourcesAmount), gameObject());
    o->AddComponent<platform::AudioSource>();
    AudioPlayer* p = o->AddComponent<AudioPlayer>();
    o->SetActive(false);
    _audioSources.emplace_back(p);
    ++_sourcesAmount;
    return p;
}

AudioPlayer* AudioManager::FreePlayer() {
    for (const platform::Ref<AudioPlayer>& ref : _audioSources)
        if (AudioPlayer* p = ref.Get(); p && !p->gameObject()->activeSelf()) return p;
    return CreatePlayer();
}

float AudioManager::Jitter() {
    if (jitter) return jitter();
    return std::uniform_real_distribution<float>(0.95f, 1.05f)(rng_);
}

void AudioManager::PlaySound(AudioId clipId) {
    int i = static_cast<int>(clipId);
    if (i >= 0 && i < kAudioIdCount) ++played[static_cast<size_t>(i)];
    if (clipId == AudioId::SettingsButton)
        if (TzVibrationManager* h = TzVibrationManager::Instance()) h->Haptic(platform::HapticKind::Selection);
    auto found = _audioLibrary.find(clipId);
    if (found == _audioLibrary.end()) return;
    const AudioData& row = found->second;
    if (row.audioType == TypeOfAudio::Music) {
        if (AudioPlayer* theme = MainThemePlayer()) {
            theme->Stop();
            theme->ActivateAudioPlayer(row, Jitter(), Jitter());
        }
        return;
    }
    // A row without a clip (missing from the build) stays silent.
    if (!_sfxOn || !row.audioClip) return;
    AudioPlayer* player = FreePlayer();
    player->ActivateAudioPlayer(row, Jitter(), Jitter());
    if (row.loop) return;
    // Real time and the pitch: the clip plays out at its pitch whatever the
    // time scale, so a pause does not hold players.
    float pitch = std::max(player->Source()->pitch(), 0.01f);
    StartCoroutine(StopAfterClip(player, player->Activation(), row.audioClip->length() / pitch));
}

platform::Routine AudioManager::StopAfterClip(platform::Ref<AudioPlayer> player, int activation, double seconds) {
    co_await platform::WaitForSecondsRealtime{seconds};
    // Only this sound's own play: the player may have been stopped and reused since.
    if (AudioPlayer* p = player.Get(); p && p->Activation() == activation) p->Stop();
}

void AudioManager::StopSound(AudioId clipId) {
    if (!_audioLibrary.count(clipId)) return;
    for (const platform::Ref<AudioPlayer>& ref : _audioSources) {
        AudioPlayer* p = ref.Get();
        if (p && p->InUse() && p->ActiveAudioData() && p->ActiveAudioData()->audioId == clipId) {
            p->Stop();
            return;
        }
    }
}

void AudioManager::SetSfxState(int value) {
    _sfxOn = value == 1;
    platform::Preferences::SetInt(KEY_SFX, value);
}

}  // namespace game
