/*
 * Raises the object by kSubida local units while its text goes from opaque to clear in the same
 * kDuracion, and deactivates the object when the rise ends. The two tweens run apart, each
 * reaching its target through a Ref, so a target destroyed midway is skipped.
 */
#include "gameplay/TextCongrats.h"

#include <cstdint>

#include "platform/anim/Tween.h"
#include "platform/ui/Graphic.h"

namespace game {

void TextCongrats::Start() {
    // Ids of this object's tweens, so a restart cancels only its own.
    const std::string idMov = "TextCongrats.mov." + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    const std::string idAlfa = "TextCongrats.alfa." + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    // The old rise goes first, since two tweens would pull the same y towards different heights.
    platform::Tweens::Kill(idMov);
    platform::GameObject* go = gameObject();
    platform::Ref<platform::GameObject> ref(go);
    platform::Tweens::MoveLocalY(transform(), transform().localPosition.y + kSubida, kDuracion)
        .SetId(idMov)
        .OnComplete([ref] {
            if (platform::GameObject* o = ref.Get()) o->SetActive(false);
        });
    platform::Text* t = textMsg.Get();
    if (!t) return;
    t->color.a = 1;
    platform::Tweens::Kill(idAlfa);
    platform::Ref<platform::Text> texto(t);
    platform::Tweens::Value(1.0f, 0.0f, kDuracion, [texto](float a) {
        if (platform::Text* x = texto.Get()) x->color.a = a;
    }).SetId(idAlfa);
}

void UILight::SetAlpha(float alpha) {
    for (platform::Image* img : gameObject()->GetComponentsInChildren<platform::Image>(true)) img->color.a = alpha;
}

}  // namespace game
