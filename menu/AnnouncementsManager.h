#pragma once
// The news popup shown once after an update: the menu's play controls hide
// while it shows.
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"

namespace game {

class AnnouncementsManager : public platform::Component {
public:
    static constexpr float kAppearDelay = 0.5f;

    AnnouncementsManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    platform::Ref<platform::GameObject> playThings;
    platform::Ref<platform::Animator> anim;

    void OpenPopup();
    void ClosePopup();
    void Animation();

    // Openings asked for, so the hub's opening order can be checked.
    int aperturas = 0;

private:
    int pendingAppear_ = 0;
};

}  // namespace game
