#pragma once
// Developer tools: unlock or reset the whole campaign and wallet. Only scenes
// of developer builds wire them.
#include "platform/engine/GameObject.h"

namespace game {

class MngDesbloqueo : public platform::Component {
public:
    static constexpr int kOroDesbloqueo = 400000;
    static constexpr int kGemasDesbloqueo = 20000;

    MngDesbloqueo() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    void DesbloquearTodo();
    void ResetearTodo();

private:
    static void Terminar(int oro, int gemas);
};

}  // namespace game
