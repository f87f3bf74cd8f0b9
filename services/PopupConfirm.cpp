#include "services/PopupConfirm.h"

namespace game {

void PopupConfirm::Answer(const std::function<void()>& action) {
    if (!TakeAction()) return;
    int opening = Openings();
    PlayClick();
    if (action) action();
    // A dialog the action opened has already replaced this one and stays.
    CloseIfStillOpen(opening);
}

}  // namespace game
