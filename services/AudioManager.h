#pragma once
// Sound effects by id. The sound work fills in the players and the switch; for
// now a request is only counted, so callers can be checked.
#include <array>

#include "platform/engine/GameObject.h"

namespace game {

enum class AudioId {
    MainMenu = 0,
    ObtuvoBonus2 = 7,
    ObtuvoBonus3 = 8,
    ObtuvoBonus4 = 9,
    PerdioBonus = 10,
    SettingsButton = 11,
    PerdioNota = 15,
    PopWinAnim = 20,
    EstrellaPop1 = 21,
    EstrellaGame1 = 27,
    ObjetivoCompletado = 33,
    Rebobinar = 34,
    PopReviviste = 35,
    PopPause = 36,
    ObjetivoStart = 37,
    Timer = 39,
};

class AudioManager : public platform::Component {
public:
    static AudioManager* Instance() { return instance_; }
    static constexpr int kIds = 64;

    void PlaySound(AudioId id) {
        int i = static_cast<int>(id);
        if (i >= 0 && i < kIds) ++played[static_cast<size_t>(i)];
    }
    int TimesPlayed(AudioId id) const {
        int i = static_cast<int>(id);
        return i >= 0 && i < kIds ? played[static_cast<size_t>(i)] : 0;
    }

    void SetSfxState(int value) { sfxOn = value != 0; }
    bool GetSfxState() const { return sfxOn; }

    std::array<int, kIds> played{};
    bool sfxOn = true;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline AudioManager* instance_ = nullptr;
};

}  // namespace game
