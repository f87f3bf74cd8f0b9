/*
 * Keeps the open state that the dialogs share and shows or hides their object to match. Opening
 * starts a new count and rearms the single action; a button takes that action, runs its work and
 * then closes the dialog only if the count has not moved on.
 */
#include "services/PopupBase.h"

#include "services/AudioManager.h"
#include "services/PopupsManager.h"

namespace game {

const char* PopupNameText(PopupName name) {
    switch (name) {
        case PopupName::OPTIONS: return "OPTIONS";
        case PopupName::MESSAGE: return "MESSAGE";
        case PopupName::CONFIRMATION: return "CONFIRMATION";
        case PopupName::CONFIRMATION_AD: return "CONFIRMATION_AD";
        case PopupName::SHOP: return "SHOP";
        case PopupName::LOGIN: return "LOGIN";
        case PopupName::ONLINE: return "ONLINE";
        case PopupName::PAYMETHOD: return "PAYMETHOD";
        case PopupName::AGREEMENT: return "AGREEMENT";
        case PopupName::PLAYERDATA: return "PLAYERDATA";
    }
    return "?";
}

void PopupBase::OpenPopup() {
    isOpened = true;
    ++openings_;
    // Without this reset, a dialog answered once would ignore its buttons when shown again.
    acted_ = false;
    gameObject()->SetActive(true);
}

void PopupBase::ClosePopup() {
    if (!isOpened) return;
    isOpened = false;
    gameObject()->SetActive(false);
}

bool PopupBase::TakeAction() {
    if (!isOpened || acted_) return false;
    acted_ = true;
    return true;
}

void PopupBase::PlayClick() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(AudioId::SettingsButton);
}

void PopupBase::CloseIfStillOpen(int opening) {
    if (!isOpened || openings_ != opening) return;
    // Going through the layer lets it drop the dimmer once no dialog is left; both ways run the
    // dialog's own ClosePopup.
    if (PopupsManager* layer = PopupsManager::Instance())
        layer->ClosePopUp(this);
    else
        ClosePopup();
}

}  // namespace game
