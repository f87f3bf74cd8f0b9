#pragma once
// The chest and challenge reward popup of the results screen. Its own work
// fills it in; until then it shows nothing and closes at once, chest unopened,
// so the results screen goes on.
#include <functional>

#include "platform/engine/GameObject.h"

namespace game {

class PopPremioExtra : public platform::Component {
public:
    // Called with whether the chest was opened when the popup closes.
    std::function<void(bool)> alCerrar;
    int mostrado = 0;
    void Show() {
        ++mostrado;
        // Closes in the next frame, as a tap on it would.
        std::function<void(bool)> cerrar = alCerrar;
        if (cerrar) Invoke([cerrar] { cerrar(false); }, 0, true);
    }
};

}  // namespace game
