/*
 * Sets up one button of the strip and passes its click to HighScoreManager. Both SetRankingButton
 * overloads store the name and id, then call Bind, which attaches the click and leaves the button
 * deselected. A placeholder skips Bind and so gets no listener.
 */
#include "menu/RankingLevelSelector.h"

#include "core/content/ChallengeData.h"
#include "core/content/SongData.h"
#include "menu/HighScoreManager.h"

namespace game {

void RankingLevelSelector::Awake() { TakeOwnParts(); }

void RankingLevelSelector::TakeOwnParts() {
    // Awake and Bind both come here, so whichever runs first fills the references.
    if (!_button) _button = GetComponent<platform::Button>();
    if (!_bgImage) _bgImage = GetComponent<platform::Image>();
}

void RankingLevelSelector::Bind() {
    TakeOwnParts();
    // bound_ keeps a button that is set again to a single listener; a second one would ask for the
    // ranking twice per click.
    if (platform::Button* b = _button.Get(); b && !bound_) {
        bound_ = true;
        b->onClick.AddListener([self = platform::Ref<RankingLevelSelector>(this)] {
            if (RankingLevelSelector* s = self.Get()) s->SelectRankingLevel();
        });
    }
    FadeOff();
}

void RankingLevelSelector::SetRankingButton(const CampaniaData::NivelDeCampania& level, int number) {
    // Levels are numbered from 1 and indexed from 0: number 3 gives index 2.
    _index = number - 1;
    _onCloud = level.EnNube();
    // A level without a song leaves both name and id empty.
    _rankingName = level.Song() ? level.Song()->strSongName : std::string();
    _rankingId = level.Song() ? level.Song()->strSongId : std::string();
    _name = std::to_string(number);
    if (platform::Text* t = _levelText.Get()) t->text = _name;
    Bind();
}

void RankingLevelSelector::SetRankingButton(const ChallengeData& challenge) {
    isChallenge = true;
    // Challenges shift the other way from levels: challenge index 0 is stored as 1.
    _index = challenge.Index() + 1;
    _rankingLevel = _index;
    _onCloud = challenge.EnNube();
    _rankingName = challenge.ChallengeScreenName();
    _rankingId = challenge.ChallengeId();
    _name = _rankingName;
    if (platform::Text* t = _levelText.Get()) t->text = _name;
    Bind();
}

void RankingLevelSelector::SetPlaceholder() {
    isChallenge = true;
    _name = "???";
    if (platform::Text* t = _levelText.Get()) t->text = _name;
    FadeOff();
}

void RankingLevelSelector::SelectRankingLevel() {
    if (HighScoreManager* m = HighScoreManager::Instance) m->DisplayLevelRanking(this, false);
}

void RankingLevelSelector::SetData(std::vector<LeaderboardEntry> board) {
    _myLeaderboard = std::move(board);
    _dataSet = true;
}

void RankingLevelSelector::FadeOn() {
    float s = isChallenge ? 1.15f : 1.3f;
    transform().localScale = {s, s, 1};
    if (platform::Image* img = _bgImage.Get()) img->color = _selectedColor;
}

void RankingLevelSelector::FadeOff() {
    transform().localScale = {1, 1, 1};
    if (platform::Image* img = _bgImage.Get()) img->color = _defaultColor;
}

}  // namespace game
