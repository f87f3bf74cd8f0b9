#pragma once
// One row of the rankings table: rank, name and score in six digits, on the
// player's colour for the player's own row.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "services/IText.h"

namespace game {

class RankPositionController : public platform::Component, public IText {
public:
    RankPositionController() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Scene values.
    platform::Ref<platform::Image> _backgroundImage;
    platform::Ref<platform::Text> _rankText, _nameText, _scoreText;
    platform::Color _playerColor{0.85f, 0.6f, 0.15f, 1};
    platform::Color _defaultColor{0.2f, 0.17f, 0.3f, 1};

    void SetRank(int rank, const std::string& name, int score, bool isPlayer);
    void SetEmptyRank(int rank);
    void ChangeText() override;

    int Score() const { return _score; }
    // Scores show with six digits, padded with zeros.
    static std::string Digitos(int score);

protected:
    void Awake() override;
    void OnDestroy() override { StopTexts(); }

private:
    int _score = 0;
};

}  // namespace game
