/*
 * Passes a value from an event to an animator parameter, or does nothing when the name is empty or
 * no animator is found. Each setter gets its animator from Target, which prefers the wired one and
 * otherwise looks one up on first use and keeps it in animatorPropio.
 */
#pragma once
// Lets editor-wired events drive one parameter of an animator.
#include <string>

#include "platform/anim/Animator.h"

namespace game {

class AnimatorEntradaDeDatos : public platform::Component {
public:
    AnimatorEntradaDeDatos() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    platform::Ref<platform::Animator> animator;
    std::string parametro;
    platform::Ref<platform::Animator> animatorPropio;

    void Set(float nuevo) {
        if (auto* a = Target(parametro)) a->SetFloat(parametro, nuevo);
    }
    void Set(bool nuevo) {
        if (auto* a = Target(parametro)) a->SetBool(parametro, nuevo);
    }
    void Set(int nuevo) {
        if (auto* a = Target(parametro)) a->SetInteger(parametro, nuevo);
    }
    // The trigger's name comes with the call, so this works with parametro left empty.
    void SetTrigger(const std::string& strTrigger) {
        if (auto* a = Target(strTrigger)) a->SetTrigger(strTrigger);
    }

private:
    platform::Animator* Target(const std::string& name) {
        if (name.empty()) return nullptr;
        if (animator) return animator.Get();
        if (!animatorPropio) animatorPropio = GetComponent<platform::Animator>();
        return animatorPropio.Get();
    }
};

}  // namespace game
