/*
 * Builds a chest from the current rewards and hands them out one at a time. Show fills the slots
 * and arms the popup; Open and NotDuplicate lock the buttons through Empezar and grant the first
 * reward, and each Siguiente grants the next. A call that finds currentRewards empty goes to
 * OnEndReward, which closes the popup and reports to the results screen. The flags mostrado,
 * repartiendo_, cerrado_ and esperandoVideo_ decide which calls are accepted.
 */
#include "gameplay/PopPremioExtra.h"

#include <algorithm>
#include <cstdint>

#include "backend/AdManager.h"
#include "core/content/RopaData.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/PowerupManager.h"
#include "core/state/SaveManager.h"
#include "gameplay/UIPuntajeFinal.h"
#include "platform/engine/Log.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {

namespace {

void Sonar(AudioId id) {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(id);
}

void Poner(const platform::Ref<platform::Text>& t, const std::string& s) {
    if (platform::Text* x = t.Get()) x->text = s;
}

void Activar(const platform::Ref<platform::GameObject>& o, bool on) {
    if (platform::GameObject* g = o.Get()) g->SetActive(on);
}

// Enables the image as well, so one that was switched off appears once it has a sprite.
void Imagen(platform::Image* i, const std::string& sprite) {
    if (!i) return;
    i->sprite = sprite;
    i->SetEnabled(true);
}

// Null when there is no garment list as well as when the id isn't in it. Both are logged the same
// way, and callers test the result before using it.
RopaData* Ropa(const Premiodata& p) {
    game::RopaList* list = GlobalData::RopaList();
    RopaData* r = list ? list->Buscar(p.ropa) : nullptr;
    if (!r) platform::Log::Error("Premio de ropa desconocida: '{0}'", p.ropa);
    return r;
}

}  // namespace

// Reads the list as it stands, so the answer changes during the hand-out: one challenge garment
// gives true until it is taken out.
bool PopPremioExtra::SoloUnaRopa() const {
    return GlobalData::ModoDeNivel() == LevelMode::Challenge && currentRewards.size() == 1 &&
           currentRewards[0].premioType == TypeOfPremio::Ropa;
}

void PopPremioExtra::Show(bool canDouble) {
    (void)canDouble;
    // Once per results screen.
    if (mostrado > 0) return;
    // Also arms the popup: the buttons and OnEndReward ignore calls while this is 0.
    ++mostrado;
    LevelMode mode = GlobalData::ModoDeNivel();
    for (auto& b : skipButtons) Activar(b, false);
    if (mode == LevelMode::Challenge) {
        // A challenge starts doubled, so its slots already show doubled amounts; NotDuplicate puts
        // the multiplier back to 1.
        multiplier = 2;
        Poner(textTitle, LanguageManager::Trad("challenge_reward"));
        Poner(textPremio, LanguageManager::Trad("challenge_description_reward"));
        Poner(buttonText, LanguageManager::Trad("duplicate"));
        Activar(skipButtons[1], true);
        Poner(skipText[1], LanguageManager::Trad("reward_continue"));
    } else if (mode == LevelMode::Campaign) {
        multiplier = 1;
        Poner(textTitle, LanguageManager::Trad("score_extra"));
        Poner(textPremio, LanguageManager::Trad("campaign_description_reward"));
        Poner(buttonText, LanguageManager::Trad("open"));
        Activar(skipButtons[0], true);
        Poner(skipText[0], LanguageManager::Trad("continue_without_open"));
    } else {
        // Other modes leave the multiplier as it is and show no skip button.
        Poner(textTitle, "");
        Poner(textPremio, "");
    }

    // The list is a working copy, since the hand-out erases from it. Entries of type None are left
    // out so they take up neither a slot nor a tap.
    currentRewards.clear();
    for (const Premiodata& p : GlobalData::CurrentRewards())
        if (p.premioType != TypeOfPremio::None) currentRewards.push_back(p);
    // Rewards beyond the slots lack only a picture here. With five rewards and three slots, two
    // aren't drawn, but all five stay in the list and are handed out.
    if (currentRewards.size() > rewardsObject.size())
        platform::Log::Error("El cofre tiene {0} premios y {1} lugares", currentRewards.size(), rewardsObject.size());
    for (auto& slot : rewardsObject) Activar(slot, false);
    for (size_t i = 0; i < currentRewards.size() && i < rewardsObject.size(); ++i) {
        platform::GameObject* slot = rewardsObject[i].Get();
        if (!slot) continue;
        const Premiodata& p = currentRewards[i];
        auto* img = slot->GetComponent<platform::Image>();
        platform::Text* amount = nullptr;
        if (!slot->children().empty()) amount = slot->children().front()->GetComponent<platform::Text>();
        // Widened before multiplying: 2000000000 doubled reads 4000000000 instead of overflowing
        // an int.
        const std::string cantidad = std::to_string(static_cast<long long>(p.cantidad) * multiplier);
        switch (p.premioType) {
            case TypeOfPremio::Oro: Imagen(img, spOro); break;
            case TypeOfPremio::Gema: Imagen(img, spGema); break;
            case TypeOfPremio::Escudo: Imagen(img, spEscudo); break;
            case TypeOfPremio::Ropa:
                if (RopaData* r = Ropa(p)) Imagen(img, r->vistaPrevia);
                break;
            case TypeOfPremio::None: break;
        }
        // A garment has no quantity to show, so its label is emptied and hidden; the other types
        // switch it back on.
        if (amount) {
            amount->text = p.premioType == TypeOfPremio::Ropa ? std::string() : cantidad;
            amount->gameObject()->SetActive(p.premioType != TypeOfPremio::Ropa);
        }
        slot->SetActive(true);
    }
    isRopa = SoloUnaRopa();
    // No doubling for a single garment.
    if (isRopa) Activar(buttonsContainer, false);
    gameObject()->SetActive(true);
    Sonar(AudioId::CofreStart);
    if (platform::Animator* a = anim.Get()) a->Play("cofre_reward");
}

// A lone challenge garment opens at once, without a video. Otherwise the chest opens only from the
// first callback; the other two end the wait and show a message, which leaves the player free to
// try again or skip.
void PopPremioExtra::ButtonReward() {
    if (mostrado == 0 || repartiendo_ || cerrado_ || esperandoVideo_) return;
    if (SoloUnaRopa()) {
        Open();
        return;
    }
    AdManager* ads = AdManager::Instance();
    auto aviso = [](const char* key) {
        if (PopupsManager* p = PopupsManager::Instance())
            p->OpenPopUpMessage(LanguageManager::Trad(key), {}, true, "activar_message_gral");
    };
    // Tested before esperandoVideo_ is set, so a missing manager doesn't leave the buttons
    // blocked.
    if (!ads) {
        aviso("shop_no_video");
        return;
    }
    // One request at a time: a second tap while the video runs does nothing.
    esperandoVideo_ = true;
    // The callbacks may run after the popup is gone, so they hold a Ref and check it on each call
    // instead of capturing this.
    platform::Ref<PopPremioExtra> self = this;
    ads->ShowVideoReward(
        [self] {
            if (PopPremioExtra* p = self.Get()) {
                p->esperandoVideo_ = false;
                p->Open();
            }
        },
        [self, aviso] {
            if (PopPremioExtra* p = self.Get()) p->esperandoVideo_ = false;
            aviso("shop_no_video");
        },
        [self, aviso] {
            if (PopPremioExtra* p = self.Get()) p->esperandoVideo_ = false;
            aviso("shop_video_before");
        },
        true);
}

void PopPremioExtra::Empezar() {
    repartiendo_ = true;
    // Once the hand-out starts, nothing can leave the chest closed again.
    Activar(buttonsContainer, false);
    for (auto& b : skipButtons) Activar(b, false);
}

void PopPremioExtra::Open() {
    if (mostrado == 0 || repartiendo_ || cerrado_) return;
    Empezar();
    GiveRewardOrContinue();
}

void PopPremioExtra::NotDuplicate() {
    if (mostrado == 0 || repartiendo_ || cerrado_ || esperandoVideo_) return;
    // Must come before the first grant, because Entregar multiplies as it pays: a challenge reward
    // of 50 pays 50 from here and 100 through Open.
    multiplier = 1;
    Empezar();
    GiveRewardOrContinue();
}

void PopPremioExtra::Siguiente() {
    if (repartiendo_ && !cerrado_) GiveRewardOrContinue();
}

// Credits one reward and, with mostrar, puts its picture and text on the popup. OnEndReward passes
// false because the popup is about to disappear.
void PopPremioExtra::Entregar(const Premiodata& p, bool mostrar) {
    // The product is formed in long long and capped: 1500000000 doubled gives 2147483647, not a
    // negative amount.
    const auto cantidad =
        static_cast<std::int32_t>(std::min<long long>(static_cast<long long>(p.cantidad) * multiplier, INT32_MAX));
    std::string sprite, texto = "x" + std::to_string(cantidad);
    switch (p.premioType) {
        case TypeOfPremio::Oro:
            sprite = spOro;
            MngCurrency::AddMonedas(cantidad, false);
            break;
        case TypeOfPremio::Gema:
            sprite = spGema;
            MngCurrency::AddGemas(cantidad, false);
            break;
        case TypeOfPremio::Ropa:
            texto.clear();
            if (RopaData* r = Ropa(p)) {
                sprite = r->vistaPrevia;
                texto = LanguageManager::Trad(r->identificadorUnico);
                r->Adquirida(true);
            }
            break;
        case TypeOfPremio::Escudo:
            sprite = spEscudo;
            if (PowerupManager* m = PowerupManager::Instance())
                m->AddShield(cantidad);
            else
                platform::Log::Error("Sin PowerupManager: {0} escudos sin entregar", cantidad);
            break;
        case TypeOfPremio::None: return;
    }
    if (!mostrar) return;
    Imagen(thumbPremio.Get(), sprite);
    Poner(textPremio, texto);
}

void PopPremioExtra::GiveRewardOrContinue() {
    if (cerrado_) return;
    // The tap after the last reward lands here, so two rewards take three calls: two grants, then
    // the close.
    if (currentRewards.empty()) {
        opened = true;
        OnEndReward();
        return;
    }
    // Copied because the erase destroys the front element, and erased before the grant so that a
    // nested call can't pay it again.
    Premiodata p = currentRewards.front();
    currentRewards.erase(currentRewards.begin());
    Entregar(p, true);
    Sonar(AudioId::CofreOpen);
    if (platform::Animator* a = anim.Get()) a->SetTrigger("open");
}

void PopPremioExtra::OnEndReward() {
    if (cerrado_ || mostrado == 0) return;
    // Closed while handing out: the rest is granted now, and the chest counts
    // as opened, so nothing is offered twice and nothing is lost.
    if (repartiendo_) {
        while (!currentRewards.empty()) {
            Premiodata p = currentRewards.front();
            currentRewards.erase(currentRewards.begin());
            Entregar(p, false);
        }
        opened = true;
    }
    cerrado_ = true;
    // The save comes after the last grant, and only a challenge saves here.
    if (GlobalData::ModoDeNivel() == LevelMode::Challenge && SaveManager::Instance) SaveManager::Instance->SaveGameData(true);
    gameObject()->SetActive(false);
    if (UIPuntajeFinal* u = uiPuntajeFinal.Get()) u->RewardClosed(opened);
}

}  // namespace game
