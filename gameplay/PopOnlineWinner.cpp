/*
 * Runs a reward chest in two taps: Show fills the labels and works out the amount, the first Touch
 * opens the chest, and the second pays the reward and closes after a delay. The flags open, hidden
 * and cerrado_ only go from false to true here, so each step runs once. Show must come before
 * Hide, because Hide pays the rewardAmount that Show computed.
 */
#include "gameplay/PopOnlineWinner.h"

#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "gameplay/UIPuntajeFinal.h"
#include "services/AudioManager.h"
#include "services/CurrencyFXManager.h"
#include "services/LanguageManager.h"

namespace game {

namespace {
void Sonar(AudioId id) {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(id);
}
}  // namespace

void PopOnlineWinner::Show() {
    if (!anim.Get()) anim = GetComponent<platform::Animator>();
    if (platform::Text* t = textTitle.Get()) t->text = LanguageManager::Trad("online_winner_popup");
    rewardAmount = 2 * GlobalData::GetOnlineSongCost();
    CurrencyType moneda = GlobalData::GetOnlineSongCurrency();
    // A currency other than these two gives null, and the picture and amount text are then left as
    // they were.
    const char* clave = moneda == CurrencyType::Gemas ? "shop_gems" : moneda == CurrencyType::Oro ? "score_coins" : nullptr;
    if (clave) {
        if (platform::Image* i = rewardImage.Get()) i->sprite = moneda == CurrencyType::Gemas ? spGema : spOro;
        if (platform::Text* t = textPremio.Get())
            t->text = "x" + std::to_string(rewardAmount) + " " + LanguageManager::Trad(clave);
    }
    gameObject()->SetActive(true);
    Sonar(AudioId::CofreStart);
    if (platform::Animator* a = anim.Get()) a->Play("pop_ranking");
}

void PopOnlineWinner::Touch() {
    if (!open)
        Open();
    else
        Hide();
}

void PopOnlineWinner::Open() {
    if (open || hidden) return;
    open = true;
    Sonar(AudioId::CofreOpen);
    if (platform::Animator* a = anim.Get()) a->Play("cofre_reward_abierto");
}

void PopOnlineWinner::Hide() {
    if (!open || hidden) return;
    // Set before paying, so another tap during the 0.7 s wait stops at the guard above and can't
    // pay twice.
    hidden = true;
    CurrencyType moneda = GlobalData::GetOnlineSongCurrency();
    if (moneda == CurrencyType::Gemas)
        MngCurrency::AddGemas(rewardAmount, true);
    else if (moneda == CurrencyType::Oro)
        MngCurrency::AddMonedas(rewardAmount, true);
    if (CurrencyFXManager* fx = CurrencyFXManager::Instance()) {
        fx->currentCurrency = moneda;
        fx->DoEffect();
    }
    Invoke([this] { EndHiding(); }, 0.7f, true);
}

void PopOnlineWinner::EndHiding() {
    if (cerrado_) return;
    cerrado_ = true;
    gameObject()->SetActive(false);
    if (UIPuntajeFinal* u = uiPuntajeFinal.Get()) u->RewardClosed(false);
}

}  // namespace game
