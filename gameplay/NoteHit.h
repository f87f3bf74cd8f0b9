/*
 * Fires a named trigger on a referenced animator, and declares two further components that hold at
 * most a text reference. All three turn their per-frame updates off on construction, so Animate
 * does its work only when something calls it.
 */
#pragma once
// Designer hooks: a hit-feedback trigger, and the two classes the stage
// content carries without behaviour.
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

namespace game {

class NoteHit : public platform::Component {
public:
    NoteHit() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    platform::Ref<platform::Animator> noteAnim;

    // The argument goes behind a fixed prefix: "left" fires "note_left". With noteAnim unset the
    // call does nothing.
    void Animate(const std::string& name) {
        platform::Animator* a = noteAnim.Get();
        if (platform::Animator* own = a ? a->gameObject()->GetComponent<platform::Animator>() : nullptr)
            own->SetTrigger("note_" + name);
    }
};

class PopObjetivo : public platform::Component {
public:
    PopObjetivo() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    platform::Ref<platform::Text> textObjetivo;
};

class TimelineNotasRenderer : public platform::Component {
public:
    TimelineNotasRenderer() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
};

}  // namespace game
