#pragma once
// One card of the challenges screen: a challenge's header, prices, reward,
// progress pips, best score and wins, and its entry buttons.
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace game {

class ChallengeData;

class ChallengeUiController : public platform::Component {
public:
    ChallengeUiController() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Scene values.
    platform::Ref<platform::GameObject> _challengeDataContainer;
    platform::Ref<platform::Image> _headerImage;
    platform::Ref<platform::Image> _logoImage;
    // The animated header, shown in place of the picture when the challenge has one.
    platform::Ref<platform::Animator> _skeleton;
    platform::Ref<platform::Text> _challengeTitle;
    platform::Ref<platform::Button> _gemButton;
    platform::Ref<platform::Button> _videoButton;
    platform::Ref<platform::Button> _continueButton;
    platform::Ref<platform::Button> _unlock;
    platform::Ref<platform::GameObject> _availableText;
    platform::Ref<platform::Text> _highScore;
    platform::Ref<platform::Text> _currentScore;
    platform::Ref<platform::Text> _timesWon;
    platform::Color _inactive{0.3f, 0.3f, 0.35f, 1};
    platform::Color _active{0.3f, 0.85f, 0.45f, 1};
    std::vector<platform::Ref<platform::Image>> _challengeProgress;
    platform::Ref<platform::Image> _starImage;
    std::string _wonStarSprite = "estrella_ganada", _defaultStarSprite = "estrella_gris";
    platform::Ref<platform::Image> _costCurrencyImage;
    platform::Ref<platform::Text> _costText;
    std::string _coinCostSprite = "oro", _gemCostSprite = "gemas";
    platform::Ref<platform::Image> _rewardCurrencyImage;
    platform::Ref<platform::Text> _rewardText;
    std::string _coinRewardSprite = "oro", _gemRewardSprite = "gemas", _escudoRewardSprite = "escudo";

    ChallengeData* MyChallenge() const { return _myChallenge; }

    void SetChallengeController(ChallengeData* challenge);
    void TurnOff();
    // The currency, video and unlock buttons take taps or not.
    void TurnButtonOnOff(bool value);
    void CheckButtons();
    void SetProgress();
    // Rewrites the texts in the language in force.
    void ChangeText();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    ChallengeData* _myChallenge = nullptr;
    platform::Event<>::Id languageHandle_ = -1;
};

// The six-digit form the cards show scores in (4200 -> "004200").
std::string SeisDigitos(int score);

}  // namespace game
