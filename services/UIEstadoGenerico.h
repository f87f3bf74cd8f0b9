#pragma once
// A widget that shows an integer state through an animator parameter, a sprite
// and a colour: the menu's tabs, the wardrobe's category tabs.
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace game {

class UIEstadoGenerico : public platform::Component {
public:
    UIEstadoGenerico() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Scene values.
    platform::Ref<platform::Image> icono;
    platform::Ref<platform::Button> iconoButton;  // fetched from `icono` at creation
    bool modoBoolean = false;
    std::string parametroAnimator = "estado";
    bool cambioDeColor = false;
    std::vector<platform::Color> colorEstados{platform::Color::White(), platform::Color::Black()};
    bool cambioDeSprite = false;
    std::vector<std::string> spritesEstados{"", ""};

    int EstadoInt() const { return estado; }
    void EstadoInt(int value);
    bool EstadoBool() const { return estado > 0; }
    void EstadoBool(bool value) { EstadoInt(value ? 1 : 0); }

protected:
    void Awake() override;

private:
    platform::Animator* GetAnimator();
    platform::Ref<platform::Animator> animator;
    int estado = 0;
};

}  // namespace game
