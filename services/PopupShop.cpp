#include "services/PopupShop.h"

#include "menu/MainMenuManager.h"

namespace game {

void PopupShop::GoToShop() {
    if (!TakeAction()) return;
    int opening = Openings();
    PlayClick();
    // Outside the menu there is no hub, and the button only closes the notice.
    if (MainMenuManager* hub = MainMenuManager::Instance()) hub->ChangeActiveScreen(kShopScreen);
    CloseIfStillOpen(opening);
}

}  // namespace game
