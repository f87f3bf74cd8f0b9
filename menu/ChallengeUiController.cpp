/*
 * Draws one challenge on a card and passes its taps on to the ChallengesManager.
 * SetChallengeController stores the challenge first and then fills in header, prices, reward and
 * buttons; the later refreshes (ChangeText, CheckButtons, SetProgress) read that stored pointer
 * and cope with a null one. Start wires the buttons and the language listener, which OnDestroy
 * takes off again.
 */
#include "menu/ChallengeUiController.h"

#include <algorithm>
#include <cstdio>

#include "core/content/ChallengeData.h"
#include "core/content/RopaData.h"
#include "core/state/GlobalData.h"
#include "menu/ChallengesManager.h"
#include "platform/engine/Log.h"
#include "services/LanguageManager.h"
#include "services/Sprites.h"

namespace game {

namespace {

void Show(platform::GameObject* o, bool value) {
    if (o) o->SetActive(value);
}
// Switches the whole object that holds the component; a reference to an object itself takes the
// plain overload below, which overload resolution prefers to a template. Unset references are
// skipped.
template <class T>
void Show(const platform::Ref<T>& c, bool value) {
    if (T* t = c.Get()) t->gameObject()->SetActive(value);
}
void Show(const platform::Ref<platform::GameObject>& o, bool value) { Show(o.Get(), value); }

void SetText(const platform::Ref<platform::Text>& t, const std::string& value) {
    if (platform::Text* x = t.Get()) x->text = value;
}

void SetSprite(const platform::Ref<platform::Image>& img, const std::string& sprite) {
    if (platform::Image* i = img.Get()) {
        i->sprite = sprite;
        // White undoes any tint left on the image, so the sprite shows its own colours.
        i->color = platform::Color::White();
    }
}

// A garment prize shows the garment's own preview; an id the outfit
// catalogue does not know shows a gift.
std::string PreviewOf(const std::string& garment) {
    RopaList* list = GlobalData::RopaList();
    // A missing catalogue, an unknown id and a garment with an empty preview all end at the
    // warning and the gift.
    if (RopaData* r = list ? list->Buscar(garment) : nullptr)
        if (!r->vistaPrevia.empty()) return r->vistaPrevia;
    platform::Log::Warning("Premio de ropa sin vista previa: '{0}'", garment);
    return sprites::kRegalo;
}

}  // namespace

std::string SeisDigitos(int score) {
    char buf[32];
    // Six is a minimum width: 1234567 keeps its seven digits, and a minus sign counts towards it,
    // so -42 gives "-00042".
    std::snprintf(buf, sizeof buf, "%06d", score);
    return buf;
}

void ChallengeUiController::Start() {
    ChangeText();
    languageHandle_ = LanguageManager::onChangeLanguage.AddListener([this] { ChangeText(); });
    // The manager is looked up at each tap, not at binding time, so a card may start before the
    // manager exists, and a tap without one does nothing.
    auto bind = [](const platform::Ref<platform::Button>& b, void (ChallengesManager::*op)()) {
        if (platform::Button* button = b.Get())
            button->onClick.AddListener([op] {
                if (ChallengesManager* m = ChallengesManager::Instance()) (m->*op)();
            });
    };
    bind(_gemButton, &ChallengesManager::PlayWithCurrencyButton);
    bind(_videoButton, &ChallengesManager::PlayWithVideo);
    bind(_continueButton, &ChallengesManager::ContinueChallenge);
    bind(_unlock, &ChallengesManager::UnlockChallenge);
}

void ChallengeUiController::OnDestroy() {
    // The listener captured this card, so it must not outlive it; -1 means none was added.
    if (languageHandle_ >= 0) LanguageManager::onChangeLanguage.RemoveListener(languageHandle_);
    languageHandle_ = -1;
}

void ChallengeUiController::SetChallengeController(ChallengeData* challenge) {
    _myChallenge = challenge;
    if (!challenge) {
        TurnOff();
        return;
    }
    bool logo = !challenge->LogoImage().empty();
    if (platform::Image* l = _logoImage.Get()) {
        l->gameObject()->SetActive(logo);
        l->sprite = challenge->LogoImage();
    }
    Show(_challengeTitle, !logo);
    SetText(_challengeTitle, challenge->ChallengeScreenName());
    bool animated = !challenge->HeaderAnim().empty() && _skeleton;
    if (platform::Image* h = _headerImage.Get()) {
        h->gameObject()->SetActive(!animated);
        // When the challenge has an animation but the card has no skeleton, the still image stays
        // visible and takes the HeaderAnim sprite instead of Header.
        h->sprite = challenge->HeaderAnim().empty() ? challenge->Header() : challenge->HeaderAnim();
        h->color = challenge->BackgroundColorUp();
    }
    if (platform::Animator* s = _skeleton.Get()) {
        s->gameObject()->SetActive(animated);
        if (animated) {
            if (platform::Image* look = s->GetComponent<platform::Image>()) {
                look->sprite = challenge->HeaderAnim();
                look->color = challenge->BackgroundColorUp();
            }
            s->Play("animation");
        }
    }
    // Undoes the shrink of TurnOff when a blanked card gets a challenge again.
    transform().localScale = {1, 1, 1};

    bool available = challenge->Available();
    Show(_availableText, !available);
    Show(_challengeDataContainer, available);
    if (available) {
        bool won = challenge->TimesWon() > 0;
        SetSprite(_starImage, won ? _wonStarSprite : _defaultStarSprite);
        CurrencyType currency = won ? challenge->SecondTimeCurrency() : challenge->FirstTimeCurrency();
        int cost = won ? challenge->SecondTimeCost() : challenge->FirstTimeCost();
        const Premiodata& reward = won ? challenge->SecondTimeReward() : challenge->FirstTimeReward();
        SetSprite(_costCurrencyImage, currency == CurrencyType::Gemas ? _gemCostSprite : _coinCostSprite);
        SetText(_costText, std::to_string(cost));
        switch (reward.premioType) {
            case TypeOfPremio::Gema: SetSprite(_rewardCurrencyImage, _gemRewardSprite); break;
            case TypeOfPremio::Ropa: SetSprite(_rewardCurrencyImage, PreviewOf(reward.ropa)); break;
            case TypeOfPremio::Escudo: SetSprite(_rewardCurrencyImage, _escudoRewardSprite); break;
            default: SetSprite(_rewardCurrencyImage, _coinRewardSprite); break;
        }
        // A won challenge's reward is handed out doubled.
        SetText(_rewardText, reward.cantidad <= 0 ? std::string() : "x" + std::to_string(2 * reward.cantidad));
        ChangeText();
    }
    // Run for every card, so a card reused for an unavailable challenge keeps
    // no entry button of the one before.
    CheckButtons();
    SetText(_timesWon, std::to_string(challenge->TimesWon()));
    Show(_timesWon, challenge->TimesWon() > 0);
}

void ChallengeUiController::ChangeText() {
    ChallengeData* c = _myChallenge;
    if (!c) return;
    SetText(_highScore, LanguageManager::Trad("high_score") + ": " + SeisDigitos(c->HighScore()));
    SetText(_currentScore, LanguageManager::Trad("current_score") + ": " + SeisDigitos(c->AccumulatedScore()));
}

// Shows the buttons for one of four states: no challenge hides them all, an unavailable one leaves
// just the unlock, an available one offers the currency and video entries, and once it is active
// the current score and the continue button replace those two.
void ChallengeUiController::CheckButtons() {
    ChallengeData* c = _myChallenge;
    bool available = c && c->Available();
    bool active = c && c->Active();
    // The contest's unlock shows on an unavailable card only.
    Show(_unlock, c && !available);
    Show(_gemButton, available && !active);
    Show(_videoButton, available && !active);
    Show(_currentScore, available && active);
    Show(_continueButton, available && active);
    SetProgress();
}

// With five pips, three stages and a level index of 1, pip 0 takes the active colour, pips 1 and 2
// the inactive one, and pips 3 and 4 are hidden. No challenge counts as zero stages, which hides
// them all.
void ChallengeUiController::SetProgress() {
    ChallengeData* c = _myChallenge;
    int stages = c ? static_cast<int>(c->ChallengeLevels().size()) : 0;
    int done = c ? c->CurrentLevelIndex() : 0;
    for (size_t i = 0; i < _challengeProgress.size(); ++i) {
        platform::Image* pip = _challengeProgress[i].Get();
        if (!pip) continue;
        int k = static_cast<int>(i);
        // The template holds pips for the longest challenge; the others hide theirs.
        pip->gameObject()->SetActive(k < stages);
        pip->color = k < done ? _active : _inactive;
    }
}

// Blanks the card without touching _myChallenge; SetChallengeController(nullptr) clears the
// pointer before calling this.
void ChallengeUiController::TurnOff() {
    transform().localScale = {0.8f, 0.8f, 1};
    Show(_challengeDataContainer, false);
    Show(_headerImage, false);
    Show(_skeleton, false);
    Show(_availableText, false);
    Show(_gemButton, false);
    Show(_videoButton, false);
    Show(_continueButton, false);
    Show(_unlock, false);
}

void ChallengeUiController::TurnButtonOnOff(bool value) {
    for (const auto* b : {&_gemButton, &_videoButton, &_unlock})
        if (platform::Button* button = b->Get()) button->interactable = value;
}

}  // namespace game
