#include "services/UIEstadoGenerico.h"

#include <algorithm>

namespace game {

void UIEstadoGenerico::Awake() {
    if (icono) iconoButton = icono->GetComponent<platform::Button>();
}

platform::Animator* UIEstadoGenerico::GetAnimator() {
    if (!animator && !animatorLooked_) {
        animator = GetComponent<platform::Animator>();
        animatorLooked_ = true;
    }
    return animator.Get();
}

void UIEstadoGenerico::EstadoInt(int value) {
    estado = value;
    if (platform::Animator* a = GetAnimator()) {
        if (modoBoolean)
            a->SetBool(parametroAnimator, estado > 0);
        else
            a->SetInteger(parametroAnimator, estado);
    }
    platform::Image* image = icono.Get();
    if (!image) return;
    auto clamped = [&](size_t count) { return static_cast<size_t>(std::clamp(estado, 0, static_cast<int>(count) - 1)); };
    if (cambioDeSprite && !spritesEstados.empty()) image->sprite = spritesEstados[clamped(spritesEstados.size())];
    if (cambioDeColor && !colorEstados.empty()) image->color = colorEstados[clamped(colorEstados.size())];
}

}  // namespace game
