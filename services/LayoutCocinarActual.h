#pragma once
// A marker scene content puts on objects; it has no fields and does nothing.
#include "platform/engine/GameObject.h"

namespace game {

class LayoutCocinarActual : public platform::Component {
public:
    LayoutCocinarActual() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
};

}  // namespace game
