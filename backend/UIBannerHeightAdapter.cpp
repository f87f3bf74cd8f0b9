/*
 * Reads the banner height from AdManager on each update and writes it to the object's
 * RectTransform, so a height that changes later is followed too.
 */
#include "backend/UIBannerHeightAdapter.h"

#include "backend/AdManager.h"
#include "platform/ui/RectTransformExtensions.h"

namespace game {

void UIBannerHeightAdapter::Update() {
    if (!AdManager::IsBannerHeightAssigned()) return;
    platform::RectTransform* rt = platform::RectTransform::Of(gameObject());
    if (!rt) return;
    const float alto = AdManager::GetBannerHeight();
    if (isBlackFiller)
        rt->sizeDelta = {kAnchoRelleno, alto};
    else
        platform::RectTransformExtensions::SetTop(*rt, alto);
}

}  // namespace game
