#pragma once
// The challenges screen. Its own work fills in the cards, browsing, videos and
// the contest flow; here only what the start-up load calls and the paid entry.
#include <string>

#include "platform/engine/GameObject.h"

namespace game {

class ChallengesManager : public platform::Component {
public:
    static ChallengesManager* Instance() { return instance_; }
    // Kept across scene loads.
    static inline int _challengeIndex = 0;
    static inline bool challengesCanvasOppened = false;

    // Redraws the cards for the current challenge, once the screen is set up.
    void Restart() {
        if (_initialized) ++restarts;
    }
    // Pays the entry of the challenge shown and starts it; false (and nothing
    // taken) when the wallet cannot cover it or the contest challenge has no
    // confirmed server time. The confirmation dialog comes with the popup layer.
    bool PlayWithCurrency();
    // The last notice the screen would show ("shop_not_gold", ...).
    std::string lastMessage;

    bool _initialized = false;
    bool timeChecked = false;
    bool _paying = false;
    int restarts = 0;

protected:
    void Awake() override {
        wantsUpdate_ = wantsLateUpdate_ = false;
        platform::ClaimSingleton(instance_, this, false);
    }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    void OpenChallenge();
    static inline ChallengesManager* instance_ = nullptr;
};

}  // namespace game
