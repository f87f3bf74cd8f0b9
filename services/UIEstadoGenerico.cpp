/*
 * Shows an integer state on an icon and an animator. EstadoInt stores the value, passes it to the
 * animator as a bool or an integer, then picks the sprite and colour by index.
 */
#include "services/UIEstadoGenerico.h"

#include <algorithm>

namespace game {
namespace {

template <class T>
const T& Clamped(const std::vector<T>& list, int index) {
    // The list must not be empty, which callers check first. With three entries, index 5 gives the
    // last and -1 the first.
    return list[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1))];
}

}  // namespace

void UIEstadoGenerico::Awake() {
    if (platform::Image* img = icono.Get()) iconoButton.Reset(img->GetComponent<platform::Button>());
}

platform::Animator* UIEstadoGenerico::GetAnimator() {
    // Looked up on first need, so EstadoInt does not depend on Awake for it.
    if (!animator) animator.Reset(GetComponent<platform::Animator>());
    return animator.Get();
}

void UIEstadoGenerico::EstadoInt(int value) {
    estado = value;
    if (platform::Animator* anim = GetAnimator(); anim && anim->controller()) {
        if (modoBoolean)
            anim->SetBool(parametroAnimator, estado > 0);
        else
            anim->SetInteger(parametroAnimator, estado);
    }
    platform::Image* img = icono.Get();
    if (!img) return;
    if (cambioDeSprite && !spritesEstados.empty()) img->sprite = Clamped(spritesEstados, estado);
    if (cambioDeColor && !colorEstados.empty()) img->color = Clamped(colorEstados, estado);
}

}  // namespace game
