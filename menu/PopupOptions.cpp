/*
 * Shows the settings dialog and applies its buttons. Each option lives in its own manager: a
 * toggle changes it there, and RefreshLabels then reads the state back, so the dialog keeps no
 * copy that could drift. The account area is rebuilt by RefreshAccount on each opening from what
 * BackendManager reports. Account actions are passed on to PopupsManager, as the log-in form or as
 * a confirmation whose callback does the work.
 */
#include "menu/PopupOptions.h"

#include "backend/BackendManager.h"
#include "core/state/GlobalData.h"
#include "menu/CanjeadorDeCodigos.h"
#include "platform/engine/Format.h"
#include "platform/store/Preferences.h"
#include "services/AnchoRielesManager.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/QualityManager.h"
#include "services/TzVibrationManager.h"

namespace game {

namespace {

// A label not set in the scene is skipped, so callers need no check of their own.
void Set(const platform::Ref<platform::Text>& label, const std::string& text) {
    if (platform::Text* t = label.Get()) t->text = text;
}

void SetKey(const platform::Ref<platform::Text>& label, const char* key) { Set(label, LanguageManager::Trad(key)); }

std::string OnOff(bool on) { return LanguageManager::Trad(on ? "settings_on" : "settings_off"); }

void Click() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(AudioId::SettingsButton);
}

void SetAlpha(const platform::Ref<platform::Image>& image, float alpha) {
    if (platform::Image* i = image.Get()) i->color.a = alpha;
}

}  // namespace

void PopupOptions::Start() {
    StartTexts();
    // Written once and not touched by ChangeText, since it has nothing to translate: "1.2" shows
    // as "v. 1.2". A later change to version would not appear by itself.
    Set(versionText, "v. " + version);
}

void PopupOptions::ChangeText() {
    SetKey(titleText, "settings_title");
    SetKey(registerButtonText, "settings_register");
    SetKey(logInButtonText, "settings_log");
    SetKey(accountText, "settings_account");
    SetKey(accountExplanationText, "settings_account_explanation");
    SetKey(resetPassword, "password_reset");
    SetKey(authorText, "settings_name");
    SetKey(privacyPolicy, "privacy_policy");
    SetKey(terms, "terms");
    SetKey(logOutButtonText, "settings_logout");
    // The translated sentence is a template filled with the e-mail stored in the preferences, so
    // both are read again at each call.
    Set(textLogeado, platform::Format(LanguageManager::Trad("sign_as"), platform::Preferences::GetString("Email")));
    SetKey(codeTopText, "redeem_code");
    SetKey(placeHolderCodeText, "code");
    // The option labels join a translated name to a current value, so they too must be rebuilt
    // when the language changes.
    RefreshLabels();
}

// Each label depends on its own manager; if one is absent, its label keeps its previous text and
// the others are still updated.
void PopupOptions::RefreshLabels() {
    Set(languageButtonText, LanguageManager::Trad("settings_language") + ": " + LanguageManager::GetCurrentLanguage());
    // Quality takes two steps: TextKey turns the level into a text key, and Trad turns that key
    // into words.
    if (QualityManager* q = QualityManager::Instance())
        Set(qualityButtonText,
            LanguageManager::Trad("settings_quality") + ": " + LanguageManager::Trad(QualityManager::TextKey(q->GetGraphicsSettings())));
    if (AudioManager* audio = AudioManager::Instance())
        Set(soundButtonText, LanguageManager::Trad("settings_sfx") + ": " + OnOff(audio->GetSfxState()));
    if (TzVibrationManager* haptics = TzVibrationManager::Instance())
        Set(vibrationButtonText, LanguageManager::Trad("settings_vibration") + ": " + OnOff(haptics->VibrationOn()));
    if (AnchoRielesManager* ancho = AnchoRielesManager::Instance())
        Set(anchoText, LanguageManager::Trad("width_button") + ": x" + ancho->GetCurrent());
}

void PopupOptions::OpenPopup() {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySound(AudioId::SettingsButton);
        audio->PlaySound(AudioId::PopOptionsOpen);
    }
    PopupBase::OpenPopup();
    ChangeText();
    RefreshAccount();
}

// There are three outcomes. Logged in without a name: empty field, editable, full opacity. Logged
// in with a name: the name shown, locked, half opacity. Not logged in by mail, or no back end:
// emptied, locked, half opacity.
void PopupOptions::RefreshAccount() {
    BackendManager* backend = BackendManager::Instance;
    bool logged = backend && backend->LoggedWithMail();
    bool editable = false;
    platform::InputField* field = authorInput.Get();
    if (logged) {
        // The back end's display name decides whether the field is locked, while the text shown
        // comes from GlobalData.
        editable = backend->TitleDisplayName().empty();
        // The display name is chosen once.
        if (field) field->SetTextWithoutNotify(editable ? std::string() : GlobalData::AuthorName());
    } else if (field) {
        field->SetTextWithoutNotify("");
    }
    if (field) field->interactable = editable;
    if (platform::Button* b = authorButton.Get()) b->interactable = editable;
    SetAlpha(InputAuthorImage, editable ? 1.0f : 0.5f);
    SetAlpha(ButtonAuthorImage, editable ? 1.0f : 0.5f);
    if (platform::GameObject* g = logueoThings.Get()) g->SetActive(!logged);
    if (platform::GameObject* g = deslogueoThings.Get()) g->SetActive(logged);
}

// The close goes through PopupsManager when there is one; calling ClosePopup directly is only the
// fallback.
void PopupOptions::CloseSelf() {
    if (PopupsManager* layer = PopupsManager::Instance())
        layer->ClosePopUp(this);
    else
        ClosePopup();
}

// No label is rewritten here; the new language reaches the dialog when ChangeText runs.
void PopupOptions::ToggleLanguage() {
    Click();
    LanguageManager::ChangeLanguage();
}

void PopupOptions::ToggleSounds() {
    // The state is flipped before Click, so the click sound is requested under the new setting.
    // The label is refreshed last, to show the result.
    if (AudioManager* audio = AudioManager::Instance()) audio->SetSfxState(audio->GetSfxState() ? 0 : 1);
    Click();
    RefreshLabels();
}

void PopupOptions::ToggleVibration() {
    if (TzVibrationManager* haptics = TzVibrationManager::Instance()) haptics->VibrationOn(!haptics->VibrationOn());
    Click();
    RefreshLabels();
}

void PopupOptions::ToggleQuality() {
    Click();
    if (QualityManager* q = QualityManager::Instance()) q->StepGraphicsSettings();
    RefreshLabels();
}

void PopupOptions::ToggleAncho() {
    if (AnchoRielesManager* ancho = AnchoRielesManager::Instance()) ancho->OnToggle();
    RefreshLabels();
}

// This and the next two handlers open the same form; only the mode passed differs.
void PopupOptions::Register() {
    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopupLogin(PopupLoginAccion::REGISTER);
}

void PopupOptions::Login() {
    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopupLogin(PopupLoginAccion::LOGIN);
}

void PopupOptions::ResetPassword() {
    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopupLogin(PopupLoginAccion::RESETPASS);
}

void PopupOptions::Logout() {
    PopupsManager* p = PopupsManager::Instance();
    if (!p) return;
    // The back end is looked up when the player confirms, not when the question opens, so the
    // callback holds no pointer that could go stale.
    p->OpenPopUpConfirm(LanguageManager::Trad("settings_confirm_logout"), [] {
        if (BackendManager* b = BackendManager::Instance) b->LogOut();
    });
}

// An empty name stops with a notice. Otherwise the text is copied now, so what is confirmed and
// sent is the name as it stood when the button was pressed.
void PopupOptions::ButtonAuthor() {
    PopupsManager* p = PopupsManager::Instance();
    platform::InputField* field = authorInput.Get();
    if (!p || !field) return;
    std::string name = field->text();
    if (name.empty()) {
        p->OpenPopUpMessage(LanguageManager::Trad("empty_username"));
        return;
    }
    // The answer and the back end's reply come later, when the dialog may be gone; the Ref is
    // checked then, where a raw this could dangle.
    platform::Ref<PopupOptions> self(this);
    auto close = [self] {
        if (PopupOptions* o = self.Get()) o->CloseSelf();
    };
    p->OpenPopUpConfirm(
        LanguageManager::Trad("confirm_username"),
        [name, close] {
            // The same close serves as both callbacks, so the dialog closes whether the name is
            // accepted or not.
            if (BackendManager* b = BackendManager::Instance) b->UpdateDisplayName(name, close, close);
        },
        close);
}

// Blanks the code field's hint on selection; OnDeselectTextBox puts the translated one back.
void PopupOptions::OnSelectTextBox() { Set(placeHolderCodeText, ""); }

void PopupOptions::OnDeselectTextBox() { SetKey(placeHolderCodeText, "code"); }

// Without a canjeador the button does nothing.
void PopupOptions::CheckCode() {
    if (CanjeadorDeCodigos* c = canjeador.Get()) c->CheckCode();
}

}  // namespace game
