#pragma once
// The transition's cover: fades in over the entry state and out over the exit
// state of its animator. Its caption shows once the cover is whole, so it never
// stands beside the screen being covered (the boot screen's own loading text).
#include <string>

#include "platform/anim/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace game {

class CortinaDeTransicion : public platform::Component, public platform::IStateHook {
public:
    platform::Ref<platform::Text> caption;

    static inline const std::string kEntrada = "TransicionEntrada";
    static inline const std::string kSalida = "TransicionSalida";

    CortinaDeTransicion() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    void OnStateEnter(platform::Animator& a, const platform::AnimatorStateInfo& s) override { OnStateUpdate(a, s); }
    void OnStateUpdate(platform::Animator&, const platform::AnimatorStateInfo& s) override {
        auto* group = GetComponent<platform::CanvasGroup>();
        if (!group) return;
        float t = s.normalizedTime < 0 ? 0 : s.normalizedTime > 1 ? 1 : s.normalizedTime;
        if (s.IsName(kEntrada)) group->alpha = t;
        if (s.IsName(kSalida)) group->alpha = 1 - t;
        if (platform::Text* c = caption.Get()) c->color.a = s.IsName(kEntrada) && t < 1 ? 0.f : 1.f;
    }
};

}  // namespace game
