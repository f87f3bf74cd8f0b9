#pragma once
// The top-ten popup of the results screen. Its own work fills it in; until then
// it remembers the rank and closes at once.
#include <functional>

#include "platform/engine/GameObject.h"

namespace game {

class PopRanking : public platform::Component {
public:
    std::function<void(bool)> alCerrar;
    int rankMostrado = 0;
    void Show(int rank) {
        rankMostrado = rank;
        // Closes in the next frame, as a tap on it would.
        std::function<void(bool)> cerrar = alCerrar;
        if (cerrar) Invoke([cerrar] { cerrar(false); }, 0, true);
    }
};

}  // namespace game
