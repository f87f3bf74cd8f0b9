#pragma once
// One button of the rankings screen's strips: a campaign level or a challenge.
// It keeps the leaderboard fetched for it for as long as the screen lives.
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendManager.h"
#include "core/content/CampaniaData.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace game {

class ChallengeData;

class RankingLevelSelector : public platform::Component {
public:
    RankingLevelSelector() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Scene values.
    platform::Ref<platform::Text> _levelText;
    platform::Color _defaultColor{0.3f, 0.22f, 0.5f, 1};
    platform::Color _selectedColor{0.85f, 0.6f, 0.15f, 1};

    // A campaign level shown at strip place `number` - 1.
    void SetRankingButton(const CampaniaData::NivelDeCampania& level, int number);
    void SetRankingButton(const ChallengeData& challenge);
    // A button announcing what is to come: "???", no action.
    void SetPlaceholder();

    // The button's click: shows its leaderboard without moving the strip.
    void SelectRankingLevel();
    void SetData(std::vector<LeaderboardEntry> board);
    void FadeOn();
    void FadeOff();

    int Index() const { return _index; }
    const std::string& RankingName() const { return _rankingName; }
    const std::string& RankingId() const { return _rankingId; }
    bool OnCloud() const { return _onCloud; }
    bool DataSet() const { return _dataSet; }
    const std::vector<LeaderboardEntry>& MyLeaderboard() const { return _myLeaderboard; }
    platform::RectTransform* RectTransform() const { return platform::RectTransform::Of(gameObject()); }
    bool IsChallenge() const { return isChallenge; }

protected:
    void Awake() override;

private:
    void TakeOwnParts();
    // Its own click shows its leaderboard; shown deselected.
    void Bind();

    platform::Ref<platform::Button> _button;
    platform::Ref<platform::Image> _bgImage;
    int _rankingLevel = 0;
    bool _dataSet = false;
    std::vector<LeaderboardEntry> _myLeaderboard;
    int _index = 0;
    std::string _name;
    std::string _rankingName;
    std::string _rankingId;
    bool _onCloud = false;
    bool isChallenge = false;
    bool bound_ = false;
};

}  // namespace game
