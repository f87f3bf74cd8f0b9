#pragma once
// Turning the avatar preview by dragging across its area.
#include "menu/DragRouter.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace game {

class RotateOnTouch : public platform::Component, public IDragReceiver {
public:
    RotateOnTouch() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    platform::Ref<platform::GameObject> zunCont;
    float rotateSpeed = 0.4f;  // degrees per pointer unit

    void OnDrag(const DragEvent& e) override;
};

// Only holds an animator, for scene wiring.
class AnimZunReference : public platform::Component {
public:
    AnimZunReference() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    platform::Ref<platform::Animator> animatorRef;
};

}  // namespace game
