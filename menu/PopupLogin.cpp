/*
 * Drives one form that serves registering, logging in and password recovery, with myAction
 * choosing the titles, the visible groups and what the button does. SetAccion has to come before
 * OpenPopup, which lays the form out for that mode. OnButton copies the fields, empties the
 * passwords, then checks the input or hands it to BackendManager. Notices and reopening go through
 * PopupsManager, whose callbacks hold no pointer to this form.
 */
#include "menu/PopupLogin.h"

#include "backend/BackendManager.h"
#include "platform/hosted/BackendService.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {

namespace {

void SetKey(const platform::Ref<platform::Text>& label, const char* key) {
    if (platform::Text* t = label.Get()) t->text = LanguageManager::Trad(key);
}

void Show(const platform::Ref<platform::RectTransform>& group, bool shown) {
    if (platform::RectTransform* rt = group.Get()) rt->gameObject()->SetActive(shown);
}

void Place(const platform::Ref<platform::RectTransform>& group, platform::Vector2 at) {
    if (platform::RectTransform* rt = group.Get()) rt->anchoredPosition = at;
}

// A missing field reads as empty input, so without a confirmation field any non-empty password
// counts as different.
std::string TextOf(const platform::Ref<platform::InputField>& field) {
    platform::InputField* f = field.Get();
    return f ? f->text() : std::string();
}

// Characters, not bytes: the limits are the player's count.
std::size_t Length(const std::string& utf8) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so only the first byte of each character is
    // counted: "ñandú" is 7 bytes but gives 5.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void OpenForm(PopupLoginAccion accion) {
    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopupLogin(accion);
}

// The hint is written only while nothing is typed, so a language change or a deselect leaves a
// filled field's hint alone.
void PlaceholderIfEmpty(const platform::Ref<platform::InputField>& field, const platform::Ref<platform::Text>& ph,
                        const char* key) {
    if (TextOf(field).empty()) SetKey(ph, key);
}

void ClearText(const platform::Ref<platform::Text>& label) {
    if (platform::Text* t = label.Get()) t->text.clear();
}

}  // namespace

// Paired with StopTexts in OnDestroy.
void PopupLogin::Start() { StartTexts(); }

void PopupLogin::ChangeText() {
    switch (myAction) {
        case Accion::REGISTER: SetKey(titleText, "settings_register"); break;
        case Accion::LOGIN: SetKey(titleText, "settings_log"); break;
        case Accion::RESETPASS: SetKey(titleText, "reset_pass_title"); break;
    }
    SetKey(continueText, "settings_continue");
    SetKey(recoveryText, "reset_pass_description");
    PlaceholderIfEmpty(inputEmail, placeHolderEmail, "settings_email");
    PlaceholderIfEmpty(inputPass, placeHolderPass, "settings_password");
    PlaceholderIfEmpty(inputPassConfirm, placeHolderPassConfirm, "settings_confirm_pass");
}

void PopupLogin::OpenPopup() {
    PopupBase::OpenPopup();
    ChangeText();
    // The laid-out positions are read once, before anything is moved. Reading them on each opening
    // would pick up an earlier shift: a group at y 40 goes to 15 for LOGIN, and would go to -10
    // the next time.
    if (!positionsTaken_) {
        positionsTaken_ = true;
        if (platform::RectTransform* rt = emailContainer.Get()) mailOriginalPosition = rt->anchoredPosition;
        if (platform::RectTransform* rt = passContainer.Get()) passOriginalPosition = rt->anchoredPosition;
    }
    if (platform::GameObject* link = registerLink.Get()) link->SetActive(myAction == Accion::LOGIN);
    // Added to the saved positions, never to the current ones, so changing modes does not
    // accumulate offsets.
    const platform::Vector2 down{0, -kDesplazamiento};
    switch (myAction) {
        case Accion::REGISTER:
            Show(passContainer, true);
            Show(passConfirmContainer, true);
            if (platform::Text* t = recoveryText.Get()) t->gameObject()->SetActive(false);
            Place(emailContainer, mailOriginalPosition);
            Place(passContainer, passOriginalPosition);
            break;
        case Accion::LOGIN:
            Show(passContainer, true);
            Show(passConfirmContainer, false);
            if (platform::Text* t = recoveryText.Get()) t->gameObject()->SetActive(false);
            Place(emailContainer, mailOriginalPosition + down);
            Place(passContainer, passOriginalPosition + down);
            break;
        // The password group is hidden here, so its position is left alone; the other two modes
        // place it again when they show it.
        case Accion::RESETPASS:
            Show(passContainer, false);
            Show(passConfirmContainer, false);
            if (platform::Text* t = recoveryText.Get()) t->gameObject()->SetActive(true);
            Place(emailContainer, mailOriginalPosition + down);
            break;
    }
}

// Used both on closing and on submitting. The focused field is deactivated before its text is
// replaced, and the replacement raises no change notification. The hints are set without the empty
// check because both fields have just been emptied.
void PopupLogin::ClearPasswords() {
    for (platform::InputField* f : {inputPass.Get(), inputPassConfirm.Get()}) {
        if (!f) continue;
        if (f->isFocused()) f->Deactivate();
        f->SetTextWithoutNotify("");
    }
    SetKey(placeHolderPass, "settings_password");
    SetKey(placeHolderPassConfirm, "settings_confirm_pass");
}

void PopupLogin::ClosePopup() {
    // A second close does nothing. The e-mail is only unfocused, not erased, so it is still there
    // when the form reopens after a refusal.
    if (!isOpened) return;
    if (platform::InputField* f = inputEmail.Get(); f && f->isFocused()) f->Deactivate();
    ClearPasswords();
    PopupBase::ClosePopup();
}

// The qualified name calls this class's version directly, so a forced close empties the passwords
// as well.
void PopupLogin::ForceClosePopup() { PopupLogin::ClosePopup(); }

void PopupLogin::Refuse(const std::string& key) {
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad(key), [] { OpenForm(Accion::REGISTER); }, true,
                            "activar_message_gral");
}

void PopupLogin::OnButton() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(AudioId::SettingsButton);
    BackendManager* backend = BackendManager::Instance;
    PopupsManager* popups = PopupsManager::Instance();
    // The three texts must be copied before ClearPasswords, which would otherwise leave nothing to
    // submit.
    std::string email = TextOf(inputEmail);
    std::string pass = TextOf(inputPass);
    std::string confirm = TextOf(inputPassConfirm);
    ClearPasswords();
    switch (myAction) {
        case Accion::REGISTER:
            if (pass != confirm)
                Refuse("different_passwords");
            else if (email.empty() || pass.empty() || Length(email) < 6)
                Refuse("settings_missing");
            else if (Length(pass) <= 5)
                Refuse("settings_password_short");
            else if (backend)
                backend->RegisterWithEmail(email, std::move(pass));
            break;
        case Accion::LOGIN:
            // Until the game restarts or the client's failure notice replaces it;
            // the log-in's own time-out bounds the wait. Opened first, so that a
            // failure told at once is not hidden under it.
            if (popups)
                popups->OpenPopUpMessage(LanguageManager::Trad("settings_logging"), {}, false,
                                         "activar_message_sin_boton");
            if (backend) backend->LoginWithEmail(email, std::move(pass), BackendManager::LoginType::MenuLogin);
            break;
        case Accion::RESETPASS:
            // An empty address sends nothing, and its notice leads to the log-in form.
            if (!email.empty()) {
                if (backend) backend->ChangePassword(email);
            } else if (popups) {
                popups->OpenPopUpMessage(LanguageManager::Trad("send_email_failure"), [] { OpenForm(Accion::LOGIN); },
                                         true, "activar_message_gral");
            }
            break;
    }
    // Reached by every branch, including those that never hand the password over. Where it was
    // moved, pass is still a valid string, though its content is unspecified.
    platform::WipeSecret(pass);
    platform::WipeSecret(confirm);
}

void PopupLogin::OpenRegisterPopup() { OpenForm(Accion::REGISTER); }

// Selecting a box blanks its hint; the matching deselect handler restores it if the box was left
// empty.
void PopupLogin::OnSelectEmailBox() { ClearText(placeHolderEmail); }
void PopupLogin::OnSelectPassBox() { ClearText(placeHolderPass); }
void PopupLogin::OnSelectPassConfirmBox() { ClearText(placeHolderPassConfirm); }
void PopupLogin::OnDeselectEmailBox() { PlaceholderIfEmpty(inputEmail, placeHolderEmail, "settings_email"); }
void PopupLogin::OnDeselectPassBox() { PlaceholderIfEmpty(inputPass, placeHolderPass, "settings_password"); }
void PopupLogin::OnDeselectPassConfirmBox() {
    PlaceholderIfEmpty(inputPassConfirm, placeHolderPassConfirm, "settings_confirm_pass");
}

}  // namespace game
