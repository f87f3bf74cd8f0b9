#include "services/AgrupadorDeEstadoUI.h"

namespace game {

void AgrupadorDeEstadoUI::Awake() {
    if (buscarEnHijosAutomaticamente) {
        elementosUIInteractivos.clear();
        // Hidden controls too, so that one shown later is frozen with the rest.
        for (platform::Selectable* s : gameObject()->GetComponentsInChildren<platform::Selectable>(true))
            elementosUIInteractivos.emplace_back(s);
    }
    raycaster = GetComponent<platform::GraphicRaycaster>();
    Aplicar();
}

void AgrupadorDeEstadoUI::Aplicar() {
    const bool on = enabled();
    for (auto& s : elementosUIInteractivos)
        if (s) s->interactable = on;
    if (raycaster) raycaster->SetEnabled(on);
}

}  // namespace game
