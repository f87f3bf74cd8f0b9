#pragma once
// Makes a whole group of controls, and its pointer raycaster, interactive while
// this component is enabled and frozen while it is not.
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"

namespace game {

class AgrupadorDeEstadoUI : public platform::Component {
public:
    AgrupadorDeEstadoUI() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    bool buscarEnHijosAutomaticamente = true;
    std::vector<platform::Ref<platform::Selectable>> elementosUIInteractivos;
    platform::Ref<platform::GraphicRaycaster> raycaster;

protected:
    void Awake() override;
    void OnEnable() override { Aplicar(); }
    void OnDisable() override { Aplicar(); }

private:
    void Aplicar();
};

}  // namespace game
