#include "menu/AnnouncementsManager.h"

namespace game {

void AnnouncementsManager::OpenPopup() {
    ++aperturas;
    if (platform::GameObject* p = playThings.Get()) p->SetActive(false);
    if (pendingAppear_) CancelInvoke(pendingAppear_);
    pendingAppear_ = Invoke([this] { pendingAppear_ = 0; Animation(); }, kAppearDelay);
}

void AnnouncementsManager::ClosePopup() {
    // A close inside the delay must not be followed by a late "appear".
    if (pendingAppear_) CancelInvoke(pendingAppear_);
    pendingAppear_ = 0;
    if (platform::GameObject* p = playThings.Get()) p->SetActive(true);
    if (platform::Animator* a = anim.Get()) a->SetTrigger("disappear");
}

void AnnouncementsManager::Animation() {
    if (platform::Animator* a = anim.Get()) a->SetTrigger("appear");
}

}  // namespace game
