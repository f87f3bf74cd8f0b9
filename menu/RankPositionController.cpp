/*
 * Fills one ranking row's texts and background, either from an entry or as an empty place. The
 * numeric score is kept beside its text so that ChangeText can write it again. A text or image
 * that is not there is skipped.
 */
#include "menu/RankPositionController.h"

#include <cstdio>

namespace game {

void RankPositionController::Awake() {
    // A name is another player's: shown as typed, never as markup.
    if (platform::Text* t = _nameText.Get()) t->supportRichText = false;
    StartTexts();
}

std::string RankPositionController::Digitos(int score) {
    char buf[16];
    // Padding gives 1234 as "001234"; a longer number is not cut, and the buffer has room for any
    // 32-bit int with its sign.
    std::snprintf(buf, sizeof buf, "%06d", score);
    return buf;
}

void RankPositionController::SetRank(int rank, const std::string& name, int score, bool isPlayer) {
    _score = score;
    if (platform::Text* t = _rankText.Get()) t->text = std::to_string(rank);
    if (platform::Text* t = _nameText.Get()) t->text = name;
    if (platform::Text* t = _scoreText.Get()) t->text = Digitos(score);
    if (platform::Image* bg = _backgroundImage.Get()) bg->color = isPlayer ? _playerColor : _defaultColor;
}

void RankPositionController::SetEmptyRank(int rank) {
    _score = 0;
    if (platform::Text* t = _rankText.Get()) t->text = "#" + std::to_string(rank);
    if (platform::Text* t = _nameText.Get()) t->text = "-----";
    if (platform::Text* t = _scoreText.Get()) t->text = Digitos(0);
    if (platform::Image* bg = _backgroundImage.Get()) bg->color = _defaultColor;
}

void RankPositionController::ChangeText() {
    if (platform::Text* t = _scoreText.Get()) t->text = Digitos(_score);
}

}  // namespace game
