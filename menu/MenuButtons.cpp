/*
 * Answers the clicks of the small menu controls and keeps their labels up to date. The link,
 * online and settings buttons pass the click straight on, while the shield and trophy buttons flip
 * a stored state and then redraw from it. Both of these subscribe to language changes in Start and
 * unsubscribe in OnDestroy, so their texts are rebuilt from keys whenever the language changes.
 * Managers are looked up at each use, and a missing one is skipped.
 */
#include "menu/MenuButtons.h"

#include "backend/AnalyticsManager.h"
#include "core/state/GlobalData.h"
#include "menu/ZunMeshReferences.h"
#include "platform/engine/Log.h"
#include "platform/hosted/UrlOpener.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {
namespace {

void Play(AudioId id) {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(id);
}

}  // namespace

// The enum value doubles as the index into arrayLinks. A value outside the array still plays the
// click sound but opens nothing, and a failed open is only logged.
void BtnExteralLink::OpenLink() {
    if (linkUrl == Link::LINK_EVENT)
        AnalyticsManager::AddEventWithParameters("Boton_EventoEnVivo", "EventName", std::string("Vivo_24_10_20"));
    else if (linkUrl == Link::LINK_WENDMOOR)
        AnalyticsManager::AddEventBasic("OpenWeb_wendmoor");
    Play(AudioId::SettingsButton);
    const int i = static_cast<int>(linkUrl);
    if (i < 0 || i >= static_cast<int>(arrayLinks.size())) return;
    const std::string& url = arrayLinks[static_cast<size_t>(i)];
    platform::Log::Message("Abrir {0}", url);
    if (!platform::UrlOpener::Current().Open(url)) platform::Log::Warning("No se pudo abrir {0}", url);
}

void BtnOnline::OnClick() {
    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopUpOnline();
}

void BtnSettings::OnClick() {
    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopUpOptions();
}

// The shield pointer has to be set before the two calls that draw from it. Without a manager the
// button still shows a disabled shield and "0/0".
void BtnPowerUp::Start() {
    PowerupManager* m = PowerupManager::Instance();
    if (m) addShieldListener_ = m->OnAddShield.AddListener([this] { CheckUpdates(); });
    // Taken with or without a stock, so a stock-less label follows the language too.
    languageListener_ = LanguageManager::onChangeLanguage.AddListener([this] { CheckState(); });
    shield = m ? m->Shield() : nullptr;
    SetAmount();
    CheckState();
}

void BtnPowerUp::OnDestroy() {
    // -1 means never subscribed. The manager is looked up again, as it may already be gone when
    // the scene closes.
    if (addShieldListener_ >= 0)
        if (PowerupManager* m = PowerupManager::Instance()) m->OnAddShield.RemoveListener(addShieldListener_);
    if (languageListener_ >= 0) LanguageManager::onChangeLanguage.RemoveListener(languageListener_);
    addShieldListener_ = languageListener_ = -1;
}

void BtnPowerUp::SetAmount() {
    const int max = PowerupManager::Instance() ? PowerupManager::Instance()->maxShields : 0;
    // Two shields of at most five read "2/5"; with no stock the first number is 0.
    if (platform::Text* t = textAmount.Get())
        t->text = std::to_string(shield ? shield->amount : 0) + "/" + std::to_string(max);
}

void BtnPowerUp::SetLabels(const std::string& key, int sprite) {
    const std::string text = LanguageManager::Trad(key);
    if (platform::Text* t = textShield.Get()) t->text = text;
    if (platform::Text* t = textShadow.Get()) t->text = text;
    if (platform::Image* i = icon.Get()) i->sprite = spIcon[static_cast<size_t>(sprite)];
}

// A missing shield is drawn like an inactive one: the disabled text and sprite 1.
void BtnPowerUp::CheckState() {
    const bool on = shield && shield->active;
    SetLabels(on ? "shield_enabled" : "shield_disabled", on ? 0 : 1);
}

void BtnPowerUp::ToggleButton() {
    if (!shield) return;
    shield->SetActive(!shield->active);
    CheckState();
}

// Fetches the pointer again rather than trusting the stored one, so a shield that did not exist at
// Start is picked up when one is added.
void BtnPowerUp::CheckUpdates() {
    PowerupManager* m = PowerupManager::Instance();
    shield = m ? m->Shield() : nullptr;
    SetAmount();
    CheckState();
}

// Without trophies the button switches itself off, and the test runs again each time it is
// enabled.
void BtnTrophy::OnEnable() {
    if (GlobalData::Trophies() == 0) gameObject()->SetActive(false);
}

void BtnTrophy::Start() {
    languageListener_ = LanguageManager::onChangeLanguage.AddListener([this] { ChangeText(); });
    ChangeText();
}

void BtnTrophy::OnDestroy() {
    if (languageListener_ >= 0) LanguageManager::onChangeLanguage.RemoveListener(languageListener_);
    languageListener_ = -1;
}

void BtnTrophy::ChangeText() {
    // The label names what a press will do, not the present state: hidden trophies read
    // "show_trophy".
    if (platform::Text* t = buttonText.Get())
        t->text = LanguageManager::Trad(GlobalData::TrophyHidden() ? "show_trophy" : "hide_trophy");
}

void BtnTrophy::OnButton() {
    // The flag is flipped first because the label is drawn from it.
    GlobalData::TrophyHidden(!GlobalData::TrophyHidden());
    ChangeText();
    if (ZunMeshReferences* z = ZunMeshReferences::Singleton()) z->CheckTrophies();
}

// The animator set in the scene wins, then the cached one, then a search on this object. A failed
// search caches null, so the next call looks again.
platform::Animator* AnimatorEntradaDeDatosSpray::Animator() {
    if (platform::Animator* a = animator.Get()) return a;
    if (platform::Animator* a = animatorPropio.Get()) return a;
    platform::Animator* own = GetComponent<platform::Animator>();
    animatorPropio = own;
    return own;
}

void AnimatorEntradaDeDatosSpray::Animar() {
    platform::Animator* a = Animator();
    if (!a) return;
    Play(AudioId::TituloGraffiti);
    a->SetTrigger("animar_spray_title");
}

}  // namespace game
