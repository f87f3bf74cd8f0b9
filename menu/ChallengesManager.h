#pragma once
// The challenges screen: an overlay of the menu that browses the challenge
// catalogue as a carousel of three cards, takes the entry (currency or a
// video), continues a run already entered and starts its stage; it also hosts
// the contest's unlock flow.
#include <array>
#include <string>
#include <vector>

#include "menu/DragRouter.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace game {

class ChallengeData;
class ChallengeUiController;
struct PlayerInfo;

class ChallengesManager : public platform::Component, public IDragReceiver {
public:
    static ChallengesManager* Instance() { return instance_; }
    // Kept across scene loads: the menu reopens the screen on the way back
    // from a stage, on the challenge it showed.
    static inline int _challengeIndex = 0;
    static inline bool challengesCanvasOppened = false;

    // Scene values.
    platform::Ref<platform::Image> _backgroundImage;
    // Makes one card under the container (the template).
    std::function<ChallengeUiController*(platform::GameObject* parent)> cardTemplate;
    platform::Ref<platform::RectTransform> _challengesContainer;
    platform::Ref<platform::Image> _infoButtonImage;
    // [0] the screen's title, shown while it is open; [1] the menu's, shown
    // once it has closed; each with the spray behind it.
    std::array<platform::Ref<platform::Animator>, 2> title;
    std::array<platform::Ref<platform::Animator>, 2> sprayTitle;
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::Button> _infoButton;
    platform::Ref<platform::Button> _backButton;
    float _minScrollDelta = 0.01f;
    float _xOffSet = 640;
    float _scrollSpeed = 0.3f;
    float _challengeLevels = 3;
    platform::Ref<platform::Animator> _senLine;
    // The background's two colours (bottom, top), following the challenge shown.
    platform::Ref<platform::Image> _gradientDown, _gradientUp;
    platform::Ref<platform::GameObject> _playThings;

    void ShowChallengeCanvas(bool value);
    // Redraws the cards for the current challenge, once the screen is set up.
    void Restart();
    void ShowInfo();
    // Asks to pay the entry of the challenge shown. False (and nothing taken)
    // when the wallet cannot cover it or the contest challenge has no
    // confirmed server time; the notice's key is in `lastMessage`. Without a
    // popup layer the entry is paid at once.
    bool PlayWithCurrency();
    void PlayWithCurrencyButton() { PlayWithCurrency(); }
    void PlayWithVideo();
    void ContinueChallenge();
    // 1 shows the previous challenge, -1 the next.
    void Navigate(int dir);
    void OnDrag(const DragEvent& e) override;
    void OnPointerDown(const DragEvent& e) override;
    // The contest flow.
    void UnlockChallenge();
    void OnAgreement();
    void OnPlayerFromArgentina();

    bool Navigating() const { return _navigating; }
    bool IsOpen() const { return isOpen; }
    bool Initialized() const { return _initialized; }
    ChallengeData* CurrentChallenge() const { return _currentChallenge; }
    // Left, centre, right.
    const std::vector<platform::Ref<ChallengeUiController>>& Cards() const { return _challengeControllers; }

    // The key of the last notice the screen showed ("shop_not_gold", ...).
    std::string lastMessage;

    bool _initialized = false;
    bool timeChecked = false;
    bool _paying = false;
    bool _buttonPressed = false;
    bool isOpen = false;
    int _direction = 1;
    PlayerInfo* challengeDremloPlayerInfo = nullptr;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    platform::Routine WaitForSave();
    platform::Routine WaitForClock(bool video);
    void SetUp();
    void RelocateControllers();
    void SetChallengeUi();
    void Slide(ChallengeUiController* card, float from, float to, float seconds, float delay = 0);
    // The contest challenge needs a confirmed server time: false while it is
    // being confirmed (the operation runs again once it is).
    bool CheckSecretTime(bool video);
    void Pay(int cost, bool gemas);
    void OpenChallenge();
    void GoToChallengeLevel();
    void Notice(const std::string& key, std::function<void()> then = {});
    void ShowTitle(int which);
    void CountryQuestion();

    ChallengeData* _currentChallenge = nullptr;
    std::vector<platform::Ref<ChallengeUiController>> _challengeControllers;
    float _screenWidth = 1280;
    bool _navigating = false;
    int _waitServerTime = 0;
    static inline ChallengesManager* instance_ = nullptr;
};

}  // namespace game
