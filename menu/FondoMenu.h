#pragma once
// The menu's background fill: a band that follows the hub's slide by reading
// the global shader vector the hub writes, as a shader would.
#include "platform/engine/GameObject.h"

namespace game {

class FondoMenu : public platform::Component {
public:
    FondoMenu() { wantsUpdate_ = false; }

protected:
    void LateUpdate() override;
};

}  // namespace game
