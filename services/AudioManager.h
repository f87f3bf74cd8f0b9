#pragma once
// Sound effects and the menu theme by id, on a pool of players that grows on
// demand, under the player's sound-effects switch. Lives for the whole run.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "services/AudioDatabase.h"
#include "services/AudioPlayer.h"

namespace game {

class AudioManager : public platform::Component {
public:
    static inline const std::string KEY_SFX = "sfxVolume";
    static inline const std::string KEY_MUSIC = "musicVolume";

    static AudioManager* Instance() { return instance_; }

    AudioManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    void PlaySound(AudioId clipId);
    // Stops the first player in use with this id. Works whatever the switch
    // says, so a looping effect started before switching off can still end.
    void StopSound(AudioId clipId);
    void SetSfxState(int value);
    bool GetSfxState() const { return _sfxOn; }
    AudioPlayer* MainThemePlayer() const { return _mainThemePlayer.Get(); }
    void MainMenuOff(bool fade) {
        if (AudioPlayer* p = MainThemePlayer()) p->FadeAudio(fade);
    }

    // How many times each id was asked for, played or not.
    int TimesPlayed(AudioId id) const {
        int i = static_cast<int>(id);
        return i >= 0 && i < kAudioIdCount ? played[static_cast<size_t>(i)] : 0;
    }
    std::array<int, kAudioIdCount> played{};

    // Scene values.
    AudioDatabase _audioDatabases;
    int _initialSourcesAmount = 20;
    std::optional<AudioData> _mainTheme;
    // The random factor of a row's random volume or pitch, 0.95 .. 1.05.
    std::function<float()> jitter;

    const std::vector<platform::Ref<AudioPlayer>>& AudioSources() const { return _audioSources; }
    int SourcesAmount() const { return _sourcesAmount; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    AudioPlayer* CreatePlayer();
    AudioPlayer* FreePlayer();
    platform::Routine StopAfterClip(platform::Ref<AudioPlayer> player, int activation, double seconds);
    float Jitter();

    platform::Ref<AudioPlayer> _mainThemePlayer;
    std::vector<platform::Ref<AudioPlayer>> _audioSources;
    int _sourcesAmount = 0;
    bool _sfxOn = true;
    std::map<AudioId, AudioData> _audioLibrary;
    std::mt19937 rng_{std::random_device{}()};

    static inline AudioManager* instance_ = nullptr;
};

}  // namespace game
