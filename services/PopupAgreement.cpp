#include "services/PopupAgreement.h"

#include "services/PopupsManager.h"

namespace game {

void PopupAgreement::OnConfirmation() {
    if (!isOpened) return;
    PlayClick();
    // A copy: the action may reopen this dialog with another one.
    std::function<void()> action = confirmed;
    if (action) action();
}

void PopupAgreement::OnDenegate() {
    if (!isOpened) return;
    PlayClick();
    if (PopupsManager* layer = PopupsManager::Instance())
        layer->CloseLastPopUp();
    else
        ClosePopup();
}

}  // namespace game
