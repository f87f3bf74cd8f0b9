/*
 * Pays out a chain of free rewards in exchange for watching videos. A click on an active slot
 * button asks the chain whether it can be claimed, shows a video, and the video's reward callback
 * then grants the amounts and moves the chain on. CosasGratisManager owns which slots are
 * claimable; each button holds a copy in `state`, which the panel refreshes every frame and again
 * right after a step. Order matters in the grant: coins and gems go in before the step, shields
 * after it.
 */
#include "menu/UICosasGratis.h"

#include "backend/AdManager.h"
#include "backend/AnalyticsManager.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/PowerupManager.h"
#include "menu/CosasGratisManager.h"
#include "services/AudioManager.h"
#include "services/CurrencyFXManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {

namespace {
// Ten minutes, handed to the ad manager when a slot with AdBlock is granted.
constexpr float kAdFreeSeconds = 600;
}

// The separator depends on how many currencies follow: with both, the last "and" stands between
// coins and gems, so earlier parts take a comma. With 100 coins, 5 gems and 2 shields the parts
// read "2 shields, 100 coins and 5 gems"; with 100 coins and 2 shields, "2 shields and 100
// coins!".
std::string BotonDeCosasGratis::RewardText(int oro, int gemas, int escudos, bool adBlock) {
    const bool both = oro > 0 && gemas > 0;
    const std::string sep = both ? ", " : " " + LanguageManager::Trad("and") + " ";
    std::string text = LanguageManager::Trad("shop_got") + " ";
    if (adBlock) text += LanguageManager::Trad("ads_block") + sep;
    if (escudos > 0)
        text += std::to_string(escudos) + " " + LanguageManager::Trad("shield") + (escudos >= 2 ? "s" : "") + sep;
    if (oro > 0) text += std::to_string(oro) + " " + LanguageManager::Trad("coins") + (gemas > 0 ? " " : "!");
    if (gemas > 0) {
        if (oro > 0) text += LanguageManager::Trad("and") + " ";
        text += std::to_string(gemas) + " " + LanguageManager::Trad("shop_gems");
    }
    return text;
}

// Parts with an amount of zero or less are left out, and the line break goes in only before a
// later part, so no blank line appears. 100 coins and 2 shields give two lines, "+100" and "+2",
// each with its translated word.
std::string BotonDeCosasGratis::Descripcion(int oro, int gemas, int escudos, bool adBlock) {
    std::string s;
    auto add = [&](int n, const char* key) {
        if (n <= 0) return;
        if (!s.empty()) s += "\n";
        s += "+" + std::to_string(n) + " " + LanguageManager::Trad(key);
    };
    add(oro, "coins");
    add(gemas, "gems");
    add(escudos, "shield");
    if (adBlock) s += (s.empty() ? "" : "\n") + LanguageManager::Trad("ads_block");
    return s;
}

// Ad blocking shows in the label only when the slot has both currencies; a slot without gems is
// labelled "Oro" whatever else it holds.
std::string BotonDeCosasGratis::Label(int oro, int gemas, bool adBlock) {
    if (oro > 0 && gemas > 0) return adBlock ? "Oro_Gemas_AdBlock" : "Oro_Gemas";
    if (gemas > 0) return "Gemas";
    return "Oro";
}

void BotonDeCosasGratis::OnButton() {
    if (state != "active") return;
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(AudioId::SettingsButton);
    // Without the server clock the chain cannot move on, so a claim would
    // leave the slot claimable and pay it again.
    CosasGratisManager* chain = CosasGratisManager::Instance();
    if (!chain || !chain->CanClaim()) {
        if (PopupsManager* p = PopupsManager::Instance())
            p->OpenPopUpMessage(LanguageManager::Trad("check_internet_connection"), {}, true, "activar_message_gral");
        return;
    }
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    // The video's answers come through callbacks, so each one that touches the button checks this
    // reference first; the notices need no button and show even when it is gone.
    platform::Ref<BotonDeCosasGratis> self(this);
    ads->ShowVideoReward(
        [self] {
            if (self) self->OnReward();
        },
        [] {
            if (PopupsManager* p = PopupsManager::Instance())
                p->OpenPopUpMessage(LanguageManager::Trad("shop_no_video"), {}, true, "activar_message_gral");
        },
        [self] {
            if (self)
                AnalyticsManager::AddEventWithParameters("CosasGratisCerroAntes", "GratisValue",
                                                         Label(self->rewardOro, self->rewardGemas, self->AdBlock));
            if (PopupsManager* p = PopupsManager::Instance())
                p->OpenPopUpMessage(LanguageManager::Trad("shop_video_before"), {}, true, "activar_message_gral");
        },
        true);
}

void BotonDeCosasGratis::OnReward() {
    if (AdBlock)
        if (AdManager* ads = AdManager::Instance()) ads->SetTimeToShow(kAdFreeSeconds);
    // The coins and gems go into the save tree unsaved: the chain's step
    // writes them with itself, so no quit can keep the one without the other
    // and the slot is never paid twice.
    if (rewardOro > 0) MngCurrency::AddMonedas(rewardOro, false);
    if (rewardGemas > 0) MngCurrency::AddGemas(rewardGemas, false);
    // False means the chain did not step and so wrote nothing; the coins and gems added above are
    // then saved here.
    if (!SetActiveNext()) GlobalData::SaveDataFromOutside();
    // The shield stock saves itself, after the step: a quit in between may
    // lose the shield but never offers the slot again.
    if (rewardEscudos > 0)
        if (PowerupManager* p = PowerupManager::Instance()) p->AddShield(rewardEscudos);
    const std::string text = RewardText(rewardOro, rewardGemas, rewardEscudos, AdBlock);
    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopUpMessage(text, {}, true, "activar_message_coin");
    AnalyticsManager::AddEventWithParameters("CosasGratis", "GratisValue", Label(rewardOro, rewardGemas, AdBlock));
    if (CurrencyFXManager* fx = CurrencyFXManager::Instance()) {
        // One currency alone picks its own effect; both, or neither, give OroGemas.
        fx->currentCurrency = rewardGemas > 0 && rewardOro <= 0   ? CurrencyType::Gemas
                              : rewardOro > 0 && rewardGemas <= 0 ? CurrencyType::Oro
                                                                  : CurrencyType::OroGemas;
        fx->DoEffect();
    }
}

// Going through the panel also refreshes its slots at once; without a panel the chain steps
// directly.
bool BotonDeCosasGratis::SetActiveNext() {
    if (uiCosasGratis) return uiCosasGratis->SetActiveNext();
    CosasGratisManager* chain = CosasGratisManager::Instance();
    return chain && chain->SetActiveNext();
}

void BotonDeCosasGratis::UpdateState(bool claimable) {
    if (claimable)
        SetActive(true);
    else
        SetDeactivate(true);
}

void BotonDeCosasGratis::Fade(float alpha) {
    for (auto& g : myImages)
        if (g) g->color.a = alpha;
    for (auto& t : textMesh)
        if (t) t->color.a = alpha;
}

// The panel calls this every frame through UpdateState, so the early return keeps the animation
// from restarting each time. `state` begins empty, so the first call goes through whichever way
// the slot stands.
void BotonDeCosasGratis::SetActive(bool animate) {
    if (state == "active") return;
    if (animate && anim) anim->Play("Activado");
    state = "active";
    if (contActivo) contActivo->SetActive(true);
    if (contInactivo) contInactivo->SetActive(false);
    if (flechita) flechita->sprite = spFlechitaOn;
    Fade(1);
}

void BotonDeCosasGratis::SetDeactivate(bool animate) {
    if (state == "inactive") return;
    if (animate && anim) anim->Play("Desactivado");
    state = "inactive";
    if (contActivo) contActivo->SetActive(false);
    if (contInactivo) contInactivo->SetActive(true);
    if (flechita) flechita->sprite = spFlechitaOff;
    Fade(alphaValue);
}

void BotonDeCosasGratis::ChangeText() {
    if (textBloqueado) textBloqueado->text = LanguageManager::Trad("shop_blocked");
    if (textObtener) textObtener->text = LanguageManager::Trad("shop_get");
    if (textPremio) textPremio->text = Descripcion(rewardOro, rewardGemas, rewardEscudos, AdBlock);
}

// The panel is refreshed even when the chain did not move, and the caller still gets the step's
// result.
bool UICosasGratis::SetActiveNext() {
    CosasGratisManager* m = CosasGratisManager::Instance();
    const bool moved = m && m->SetActiveNext();
    UpdateThings();
    return moved;
}

// Goes through the button's own click, so the same claim check and video apply, and stops after
// one slot.
void UICosasGratis::ActiveFirstAvailable() {
    for (auto& b : rewards)
        if (b && b->IsActive()) {
            b->OnButton();
            return;
        }
}

void UICosasGratis::UpdateThings() {
    CosasGratisManager* m = CosasGratisManager::Instance();
    if (!m) return;
    // Buttons and chain entries pair up by index, up to the shorter list: with 6 buttons and 5
    // entries, the sixth button keeps its state.
    for (std::size_t i = 0; i < rewards.size() && i < m->rewards.size(); ++i)
        if (rewards[i]) rewards[i]->UpdateState(m->rewards[i]);
    if (restartText) {
        restartText->text = m->GetTimeLeft();
        // An empty time left hides the text.
        restartText->SetEnabled(!m->GetTimeLeft().empty());
    }
}

void CofreCosasGratis::ChangeText() {
    if (cofreText) cofreText->text = LanguageManager::Trad("free_stuff_button");
}

}  // namespace game
