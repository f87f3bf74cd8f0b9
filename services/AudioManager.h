#pragma once
// Sound effects by id. The sound work fills in the players and the switch; for
// now a request is only counted, so callers can be checked.
#include <array>

#include "platform/engine/GameObject.h"

namespace game {

enum class AudioId {
    ObtuvoBonus2 = 7,
    ObtuvoBonus3 = 8,
    ObtuvoBonus4 = 9,
    PerdioBonus = 10,
    PerdioNota = 15,
    Rebobinar = 34,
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

    std::array<int, kIds> played{};

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline AudioManager* instance_ = nullptr;
};

}  // namespace game
