/*
 * Runs the reward slots from press to payout. A press on an active slot asks for a video; its
 * reward callback grants the amounts and opens a notice, and that notice's callback moves the
 * chain on through CosasGratisManager. UpdateThings copies the manager's flags to the buttons,
 * which themselves hold only amounts and display state.
 */
#include "menu/UICosasGratis.h"

#include "backend/AdManager.h"
#include "backend/AnalyticsManager.h"
#include "core/state/MngCurrency.h"
#include "core/state/PowerupManager.h"
#include "menu/CosasGratisManager.h"
#include "services/AudioManager.h"
#include "services/CurrencyFXManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {

namespace {
// Ten minutes, passed to SetTimeToShow when a slot carries AdBlock.
constexpr float kAdFreeSeconds = 600;
}

std::string BotonDeCosasGratis::RewardText(int oro, int gemas, int escudos, bool adBlock) {
    const bool both = oro > 0 && gemas > 0;
    // With both currencies the closing "and" stands between coins and gems, so earlier parts are
    // joined by commas; with one currency the separator itself is the "and". Writing keys for
    // words, 100 gold, 5 gems, 2 shields and the ad block give "shop_got ads_block, 2 shields, 100
    // coins and 5 shop_gems", while 100 gold and 2 shields give "shop_got 2 shields and 100
    // coins!".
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

std::string BotonDeCosasGratis::Label(int oro, int gemas, bool adBlock) {
    // The ad block shows in the label only beside both currencies; a slot without gems reads
    // "Oro", whatever else it holds.
    if (oro > 0 && gemas > 0) return adBlock ? "Oro_Gemas_AdBlock" : "Oro_Gemas";
    if (gemas > 0) return "Gemas";
    return "Oro";
}

void BotonDeCosasGratis::OnButton() {
    if (state != "active") return;
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(AudioId::SettingsButton);
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    // The callbacks may run after the button is gone, so they hold a reference and check it. The
    // notices do not need the button and are shown regardless.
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
    if (rewardEscudos > 0)
        if (PowerupManager* p = PowerupManager::Instance()) p->AddShield(rewardEscudos);
    if (rewardOro > 0) MngCurrency::AddMonedas(rewardOro, true);
    if (rewardGemas > 0) MngCurrency::AddGemas(rewardGemas, true);
    const std::string text = RewardText(rewardOro, rewardGemas, rewardEscudos, AdBlock);
    // Copied out so that the notice's callback depends on the panel and not on this button.
    platform::Ref<UICosasGratis> panel = uiCosasGratis;
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(
            text,
            [panel] {
                if (panel) panel->SetActiveNext();
            },
            true, "activar_message_coin");
    AnalyticsManager::AddEventWithParameters("CosasGratis", "GratisValue", Label(rewardOro, rewardGemas, AdBlock));
    if (CurrencyFXManager* fx = CurrencyFXManager::Instance()) {
        // One currency alone picks its own effect; both, or neither, give OroGemas.
        fx->currentCurrency = rewardGemas > 0 && rewardOro <= 0   ? CurrencyType::Gemas
                              : rewardOro > 0 && rewardGemas <= 0 ? CurrencyType::Oro
                                                                  : CurrencyType::OroGemas;
        fx->DoEffect();
    }
}

void BotonDeCosasGratis::SetActiveNext() {
    if (uiCosasGratis) uiCosasGratis->SetActiveNext();
}

// Called on every panel refresh. SetActive and SetDeactivate return early when the state is
// unchanged, so the animation plays only on a real change.
void BotonDeCosasGratis::UpdateState(bool claimable) {
    if (claimable)
        SetActive(true);
    else
        SetDeactivate(true);
}

void BotonDeCosasGratis::Fade(float alpha) {
    // Only alpha is written, so each graphic keeps its own colour.
    for (auto& g : myImages)
        if (g) g->color.a = alpha;
    for (auto& t : textMesh)
        if (t) t->color.a = alpha;
}

void BotonDeCosasGratis::SetActive(bool animate) {
    // The state starts as an empty string, so the first call in either direction gets through and
    // sets up the display.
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
}

void UICosasGratis::SetActiveNext() {
    // The chain moves first, so the refresh below already shows the new slot.
    if (CosasGratisManager* m = CosasGratisManager::Instance()) m->SetActiveNext();
    UpdateThings();
}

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
    // Bounded by both lists; a button beyond the manager's list keeps its state.
    for (std::size_t i = 0; i < rewards.size() && i < m->rewards.size(); ++i)
        if (rewards[i]) rewards[i]->UpdateState(m->rewards[i]);
    if (restartText) {
        restartText->text = m->GetTimeLeft();
        // An empty time hides the text.
        restartText->SetEnabled(!m->GetTimeLeft().empty());
    }
}

void CofreCosasGratis::ChangeText() {
    if (cofreText) cofreText->text = LanguageManager::Trad("free_stuff_button");
}

}  // namespace game
