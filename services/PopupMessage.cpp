#include "services/PopupMessage.h"

#include "services/PopupsManager.h"

namespace game {

void PopupMessage::ClosePopup() {
    if (!canBeClosed || !isOpened) return;
    PlayClick();
    PopupBase::ClosePopup();
    // Taken out first: the action may open the notice again with a new one.
    std::function<void()> action = std::move(doSomething);
    doSomething = nullptr;
    if (action) action();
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
