#include "services/AnchoRielesManager.h"

#include "platform/store/Preferences.h"

namespace game {

void AnchoRielesManager::Awake() {
    if (!platform::ClaimSingleton(instance_, this, false)) return;
    // Read as soon as it exists, so a scene starting in the same frame sees it.
    index = platform::Preferences::GetInt(KEY_ANCHO, 1);
    if (index < 0 || index >= static_cast<int>(values.size())) index = 0;
}

std::string AnchoRielesManager::GetCurrent() const {
    if (index < 0 || index >= static_cast<int>(values.size())) return "";
    return values[static_cast<size_t>(index)];
}

void AnchoRielesManager::OnToggle() {
    if (values.empty()) return;
    ++index;
    if (index >= static_cast<int>(values.size()) || index < 0) index = 0;
    platform::Preferences::SetInt(KEY_ANCHO, index);
}

}  // namespace game
