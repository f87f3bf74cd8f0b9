#pragma once
// The daily gift calendar: one cell claimable at a time, in order; the next
// one unlocks 22 hours after a claim, counted on the server clock only. A claim
// can be doubled once with a rewarded video.
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/IText.h"

namespace game {

class DailyRewardButton : public platform::Component, public IText {
public:
    DailyRewardButton() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    int _goldAmount = 0;
    int _gemAmount = 0;
    platform::Ref<platform::Button> _rewardButton;
    platform::Ref<platform::GameObject> _rewardImage;
    platform::Ref<platform::GameObject> _availabilityToggle;
    platform::Ref<platform::Text> _dayText;
    platform::Ref<platform::Text> _rewardText;
    platform::Ref<platform::GameObject> _obtainedContainer;
    platform::Ref<platform::Text> _obtainedText;
    bool _canGetReward = false;
    int _buttonIndex = 0;

    int GoldAmount() const { return _goldAmount; }
    int GemAmount() const { return _gemAmount; }
    int ButtonIndex() const { return _buttonIndex; }
    void SetButtonIndex(int index);
    bool CanGetReward() const { return _canGetReward; }

    void OnReward();
    void ActivateButton();
    void DeactivateButton(bool consumed);
    // Locked look with the claimed mark hidden.
    void ActivateRewardImage();
    void ChangeText() override;

protected:
    void Awake() override;
    void Start() override { StartTexts(); }
    void OnDestroy() override {
        StopTexts();
        click_.Reset();
    }

private:
    platform::ScopedListener<> click_;
};

class DailyRewardManager : public platform::Component, public IText {
public:
    static DailyRewardManager* Instance() { return instance_; }

    static constexpr int SECONDS_IN_ONE_HOUR = 3600;
    static constexpr int HoursToNextReward = 22;
    static constexpr int RewardMultiplicationFactor = 2;
    static constexpr const char* PopUpAnimationState = "Pop_Up_Daily";

    std::vector<platform::Ref<DailyRewardButton>> _rewardButtons;
    platform::Ref<platform::GameObject> _popUpContainer;
    platform::Ref<platform::Text> _popUpTitleText;
    platform::Ref<platform::Text> _popUpExplanationText;
    platform::Ref<platform::Text> _popUpTimerText;
    platform::Ref<platform::Button> _bgButton;
    platform::Ref<platform::Button> _closeButton;
    platform::Ref<platform::Button> _openButton;
    platform::Ref<platform::GameObject> _availableIcon;
    platform::Ref<platform::Text> _openButtonText;
    platform::Ref<platform::Animator> _openButtonAnimator;
    platform::Ref<platform::GameObject> _duplicateContainer;
    platform::Ref<platform::Button> _doubleButton;
    platform::Ref<platform::Button> _skipDoubleButton;
    platform::Ref<platform::Text> _doubleTitle;
    platform::Ref<platform::Text> _skipDoubleText;
    platform::Ref<platform::Text> _goldText;
    platform::Ref<platform::GameObject> _goldIcon;
    platform::Ref<platform::Text> _gemsText;
    platform::Ref<platform::GameObject> _gemIcon;

    static int SecondsToNextReward() { return SECONDS_IN_ONE_HOUR * HoursToNextReward; }

    // The next gift is not claimable yet (read by the menu hub).
    bool hasToWait = false;
    // The calendar has had server time and computed its wait; until then
    // `hasToWait` says nothing.
    bool timeChecked = false;
    bool HasToWait() const { return hasToWait; }
    // Sets the calendar up (once) and, when the server clock is valid and the
    // wait is not known yet, computes it now. True once the wait is known. The
    // hub asks this in its own start, whichever of the two starts first.
    bool CheckTime();

    void OpenPopUp();
    void ClosePopUp();
    void LastRewardObtained(int gold, int gems);
    void OpenVideoPopUp();
    void DoubleReward();
    void CloseDuplicatePopUp();
    void ChangeText() override;
    void ResetRewards();
    // The video has been watched: grants the last claim again.
    void OnReward();

    int RewardIndex() const { return _rewardIndex; }
    float RemainingTime() const { return _remainingTime; }
    const std::string& TimerString() const { return _timerString; }
    // "HH:MM:SS", each part at least two digits.
    static std::string FormatCountdown(float seconds);

    // Times the popup was opened.
    int aperturas = 0;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetUp();
    void SetRemainingTime();
    void ActivateNextReward();
    void ShowOffline();
    void ShowCountdown();
    void ShowReady();
    static std::string Dia(int index) { return "Dia_" + std::to_string(index + 1); }

    static inline DailyRewardManager* instance_ = nullptr;
    platform::Ref<platform::Animator> _popUpAnimator;
    float _timeToReward = 0;
    float _remainingTime = 0;
    int _rewardIndex = 0;
    std::string _timerString;
    int _lastRewardGold = 0;
    int _lastRewardGems = 0;
    int _lastRewardIndex = 0;
    // A claim not yet doubled; one double per claim.
    bool _canDouble = false;
    bool setUp_ = false;
    std::vector<platform::ScopedListener<>> clicks_;
};

}  // namespace game
