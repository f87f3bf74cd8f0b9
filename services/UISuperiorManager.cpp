/*
 * Keeps the two currency counters in step with the wallet by polling: each LateUpdate compares the
 * amounts last drawn with the current ones and rewrites a counter only when they differ. The claim
 * on the single instance comes before the object's root is marked to outlive scene changes, so a
 * duplicate leaves Awake without being kept.
 */
#include "services/UISuperiorManager.h"

#include <string>

#include "core/state/MngCurrency.h"

namespace game {

void UISuperiorManager::Awake() {
    if (!platform::ClaimSingleton(instance_, this)) return;
    platform::DontDestroyOnLoad(gameObject()->root());
}

void UISuperiorManager::SetShown(bool shown) {
    if (!gameObject() || !IsAlive()) return;
    if (platform::GameObject* bar = currencyObj.Get()) bar->SetActive(shown);
}

bool UISuperiorManager::Shown() const {
    platform::GameObject* bar = currencyObj.Get();
    return bar && bar->activeInHierarchy();
}

void UISuperiorManager::UpdateOro() {
    // Recorded even when no text is set, so a missing label does not make LateUpdate come back
    // here each frame.
    shownOro_ = MngCurrency::Monedas();
    if (platform::Text* t = oroText.Get()) t->text = std::to_string(MngCurrency::Monedas());
}

void UISuperiorManager::UpdateGemas() {
    shownGemas_ = MngCurrency::Gemas();
    if (platform::Text* t = gemasText.Get()) t->text = std::to_string(MngCurrency::Gemas());
}

void UISuperiorManager::LateUpdate() {
    // The shown amounts start at -1, so a wallet holding 0 is still drawn once.
    if (shownOro_ != MngCurrency::Monedas()) UpdateOro();
    if (shownGemas_ != MngCurrency::Gemas()) UpdateGemas();
}

}  // namespace game
