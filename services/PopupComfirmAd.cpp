/*
 * Ties a banner ad to the time the question is shown: opening requests it, and both kinds of close
 * remove it.
 */
#include "services/PopupComfirmAd.h"

#include "backend/AdManager.h"

namespace game {
namespace {

void DestroyBanner() {
    if (AdManager* ads = AdManager::Instance()) ads->DestroyBanner();
}

}  // namespace

void PopupComfirmAd::OpenPopup() {
    PopupBase::OpenPopup();
    if (AdManager* ads = AdManager::Instance()) ads->RequestBanner(BannerPosition::Center);
}

void PopupComfirmAd::ClosePopup() {
    DestroyBanner();
    PopupBase::ClosePopup();
}

void PopupComfirmAd::ForceClosePopup() {
    DestroyBanner();
    PopupBase::ForceClosePopup();
}

void PopupComfirmAd::Answer(const std::function<void()>& action) {
    if (!TakeAction()) return;
    PlayClick();
    // Closing comes before the action, so a banner requested by the action is not removed by this
    // answer.
    CloseIfStillOpen(Openings());
    DestroyBanner();
    if (action) action();
}

}  // namespace game
