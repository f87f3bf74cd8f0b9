#pragma once
// The rankings screen of the menu: the back end's leaderboards in three tabs
// (a campaign level's, a challenge's, the weekly online score), picked from a
// strip of buttons, with the top twenty and the player's own position. It needs
// an e-mail account with a display name, and offers to upload best scores that
// are not yet on the back end.
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/IText.h"

namespace game {

class RankingLevelSelector;
class RankPositionController;
struct LeaderboardEntry;

class HighScoreManager : public platform::Component, public IText {
public:
    enum class Ranking { Classic = 0, Challenge = 1, Online = 2 };
    static inline HighScoreManager* Instance = nullptr;
    static constexpr int kRows = 20;

    HighScoreManager() { wantsLateUpdate_ = false; }

    // Scene values.
    platform::Ref<platform::GameObject> _popupBack, _highScore, _createAccountPopup, _displayNamePopup;
    platform::Ref<platform::Text> _popupAccountText, _popupDisplayNameText, _logInButtonText, _registerButtonText,
        _continueText, _placeHolderText;
    platform::Ref<platform::InputField> inputText;
    float _maxTimeToWait = 5;
    platform::Ref<platform::GameObject> _highScoreContainer;
    platform::Ref<platform::Text> _titleText, _rankingPositionText, _failureText;
    platform::Ref<platform::GameObject> _loadingImage, _uploadImage;
    platform::Ref<platform::Button> _positionBg;
    std::vector<platform::Ref<RankPositionController>> _rankDisplays;
    platform::Ref<platform::RectTransform> _selectorsContainer, _selectorsChallengeContainer;
    // Button templates: each call makes one strip button under the parent.
    std::function<RankingLevelSelector*(platform::GameObject* parent)> _rankingButtonPrefab, _challengeButtonPrefab;
    platform::Ref<platform::HorizontalLayoutGroup> _horizontalLayout;
    platform::Ref<platform::GameObject> classicScrollContainer, challengeScrollContainer;
    platform::Color _selected{0.85f, 0.6f, 0.15f, 1}, _deselected{0.3f, 0.22f, 0.5f, 1};
    platform::Ref<platform::Text> _buttonClassicText, _buttonChallengeText;
    platform::Ref<platform::Image> _buttonClassicImage, _buttonChallengeImage, _buttonOnlineImage;

    void Initialize();
    // The tab buttons: 0 Classic, 1 Challenge, 2 Online.
    void ChangeRankingToShow(int value);
    Ranking CurrentRanking() const { return currentRanking; }
    void CurrentRanking(Ranking value);
    void DisplayLevelRanking(RankingLevelSelector* selector, bool move);
    // The account gate; run again after a log-in and a display-name change.
    void CheckWhatToShow();
    void UploadScores();
    void CrearDisplayName();
    void Register();
    void Login();
    void OnSelectTextBox();
    void OnDeselectTextBox();
    void ChangeText() override;

    // For the scene and tests.
    bool Initialized() const { return _initialized; }
    bool HasToUpload() const { return _hasToUpload; }
    bool Fetching() const { return checking != 0; }
    float SelectorWidth(bool challenge) const { return challenge ? _challengeSelectorWidth : _selectorWidth; }
    RankingLevelSelector* ActiveSelector() const { return _activeSelector.Get(); }
    const std::vector<platform::Ref<RankingLevelSelector>>& LevelSelectors() const { return _levelSelectors; }
    const std::vector<platform::Ref<RankingLevelSelector>>& ChallengeSelectors() const {
        return _levelChallengeSelectors;
    }
    RankingLevelSelector* OnlineSelector() const { return onlineRanking.Get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ActiveUploadButton();
    bool AnyLevelToUpload() const;
    std::string LeaderboardName(const RankingLevelSelector& selector) const;
    std::string TitleFor(const RankingLevelSelector& selector) const;
    std::string PositionLine(const std::vector<LeaderboardEntry>& board) const;
    void DisplayRanking(const std::vector<LeaderboardEntry>& board);
    void ShowFailure();
    void StopFetch();
    void SelectLater(RankingLevelSelector* selector);
    void MoveStrip(RankingLevelSelector* selector);
    RankingLevelSelector* CurrentLevelSelector() const;
    platform::Routine CheckLevelRanking(std::string leaderboardName);

    Ranking currentRanking = Ranking::Classic;
    platform::Ref<RankingLevelSelector> _activeSelector;
    float _timeWaited = 0;
    std::vector<platform::Ref<RankingLevelSelector>> _levelSelectors, _levelChallengeSelectors;
    platform::Ref<RankingLevelSelector> onlineRanking;
    int checking = 0;
    // One width per strip: each strip centres its buttons with its own.
    float _selectorWidth = 0, _challengeSelectorWidth = 0;
    bool _initialized = false;
    bool _isPlayerRanked = false;
    bool _hasToUpload = false;
    int selectLater_ = 0;
    // The button whose fetch was cut short when the screen was left.
    platform::Ref<RankingLevelSelector> interrupted_;
};

}  // namespace game
