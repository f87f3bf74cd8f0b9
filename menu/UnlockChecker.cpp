#include "menu/UnlockChecker.h"

#include "core/state/SaveManager.h"

namespace game {

void UnlockChecker::Start() {
    if (!SaveManager::save) return;
    // A copy: a listener may save, and saving may rebuild the list.
    const std::vector<std::string> ids = SaveManager::save->codesData.codesID;
    for (const std::string& id : ids)
        if (id == kOnlineId) onlineUnlock.Invoke();
}

}  // namespace game
