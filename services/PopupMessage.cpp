#include "services/PopupMessage.h"

#include "services/PopupsManager.h"

namespace game {

void PopupMessage::ClosePopup() {
    if (!canBeClosed || !isOpened) return;
    PlayClick();
    PopupBase::ClosePopup();
    RunClosingAction(doSomething);
}

void PopupMessage::CloseButton() {
    if (!isOpened) return;
    canBeClosed = true;
    if (PopupsManager* layer = PopupsManager::Instance()) {
        layer->CancelClosableCoroutine();
        layer->ClosePopUp(this);
    } else {
        ClosePopup();
    }
}

}  // namespace game
