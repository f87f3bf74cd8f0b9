/*
 * Keeps the tabs, the garment slider, the camera and a stored index on the same outfit category. A
 * tab press enters through ActivarCategoria, which updates all four; Start and OnEnable restore
 * them from the stored index. Garments tried on are undone by equipping the current outfit again,
 * on a change of tab or when the component is disabled.
 */
#include "menu/ControlSelectorRopa.h"

#include "core/state/MngSkin.h"
#include "menu/ControlSliderRopa.h"
#include "platform/store/Preferences.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "services/AudioManager.h"

namespace game {

int ControlSelectorRopa::IndiceCategoriaActual() {
    // -1 means not read yet: the preference is loaded on first use and served from the field
    // afterwards.
    if (indiceCategoriaActual == -1)
        indiceCategoriaActual = platform::Preferences::GetInt(kIndiceKey, static_cast<int>(RopaData::Categoria::Face));
    return indiceCategoriaActual;
}

void ControlSelectorRopa::IndiceCategoriaActual(int value) {
    indiceCategoriaActual = value;
    platform::Preferences::SetInt(kIndiceKey, value);
}

void ControlSelectorRopa::SetTab(int indice, int estado) {
    if (indice < 0 || indice >= static_cast<int>(_screenSelectors.size())) return;
    if (UIEstadoGenerico* tab = _screenSelectors[static_cast<size_t>(indice)].Get()) tab->EstadoInt(estado);
}

void ControlSelectorRopa::Camara(int posicion) {
    if (platform::Animator* a = animatorCamara.Get()) a->SetInteger(intPosicionCamara, posicion);
}

void ControlSelectorRopa::Start() {
    const int actual = IndiceCategoriaActual();
    if (ControlSliderRopa* s = sliderRopa.Get()) s->CategoriaActual(static_cast<RopaData::Categoria>(actual));
    for (size_t i = 0; i < _screenSelectors.size(); ++i) {
        UIEstadoGenerico* tab = _screenSelectors[i].Get();
        if (!tab) continue;
        tab->EstadoInt(static_cast<int>(i) == actual ? 1 : 0);
        if (platform::Button* b = tab->iconoButton.Get()) {
            platform::Ref<ControlSelectorRopa> self(this);
            const int k = static_cast<int>(i);
            // The listener holds a Ref, so a press after the selector is gone does nothing.
            b->onClick.AddListener([self, k] {
                if (self) self->ActivarCategoria(k);
            });
        }
    }
}

void ControlSelectorRopa::OnEnable() {
    if (ControlSliderRopa* s = sliderRopa.Get()) s->SetEnabled(true);
    Camara(IndiceCategoriaActual());
    SetTab(IndiceCategoriaActual(), 1);
}

// The outfit is restored before the slider is switched off, and -1 tells the camera animator that
// no category is framed.
void ControlSelectorRopa::OnDisable() {
    ResetRopa();
    if (ControlSliderRopa* s = sliderRopa.Get()) s->SetEnabled(false);
    Camara(-1);
}

// Goes through every category, since garments may have been tried on in several; one with nothing
// equipped is skipped.
void ControlSelectorRopa::ResetRopa() {
    for (int c = 0; c < RopaData::kCategorias; ++c)
        if (RopaData* equipada = MngSkin::PrendaActual(static_cast<RopaData::Categoria>(c)))
            MngSkin::CambiarRopa(equipada, false, true);
}

void ControlSelectorRopa::ActivarCategoria(int indice) {
    if (indice < 0 || indice >= RopaData::kCategorias) return;
    const int anterior = IndiceCategoriaActual();
    // The old tab is turned off before the new one is turned on, so pressing the active tab leaves
    // it lit. That case then stops below, without a sound or an outfit reset.
    SetTab(anterior, 0);
    IndiceCategoriaActual(indice);
    SetTab(indice, 1);
    if (indice == anterior) return;
    // Without the touch effect only the effect is left out: the garments still change.
    if (resetRopaAlCambiarCategoria) ResetRopa();
    Camara(indice);
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(AudioId::CategoriaRopaBotones);
    if (platform::Animator* fx = fxToqueDeBoton.Get()) {
        if (UIEstadoGenerico* tab = _screenSelectors.size() > static_cast<size_t>(indice)
                                        ? _screenSelectors[static_cast<size_t>(indice)].Get()
                                        : nullptr)
            if (platform::Image* icon = tab->icono.Get()) fx->transform().SetPosition(icon->transform().position());
        // Replays the current state from its beginning, so quick presses restart the effect at the
        // new icon.
        const platform::AnimatorStateInfo info = fx->GetCurrentAnimatorStateInfo();
        if (!info.name.empty()) fx->Play(info.name, 0, 0);
    }
    if (ControlSliderRopa* s = sliderRopa.Get()) s->CategoriaActual(static_cast<RopaData::Categoria>(indice));
}

}  // namespace game
