#pragma once
// The input hub of the whole run: reads the platform's touches, mouse buttons and
// the six rail keys once a frame and raises them as static events. Mouse buttons
// 0, 1 and 2 count as fingers 7, 8 and 9 while no finger touches the screen.
#include <array>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"

namespace game {

class MngInputBasico : public platform::Component {
public:
    using EventInput = platform::Event<const platform::Touch&>;
    using EventKey = platform::Event<int>;

    static inline EventInput OnTouchDown;
    static inline EventInput OnTouchHold;
    static inline EventInput OnTouchUp;
    static inline EventKey OnKeyDown;
    static inline EventKey OnKeyHold;
    static inline EventKey OnKeyUp;

    static constexpr int kPrimerDedoMouse = 7;
    static constexpr std::array<platform::KeyCode, 6> _keyboardInputs = {
        platform::KeyCode::A, platform::KeyCode::S, platform::KeyCode::D,
        platform::KeyCode::F, platform::KeyCode::G, platform::KeyCode::H};

    // Start-up hook, before the first scene: the hub on an object that survives
    // scene loads. Does nothing when the hub already runs.
    static MngInputBasico* Inicializar();
    static MngInputBasico* Instance() { return instance_; }

    platform::Vector3 _mousePositionAnterior{};

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    static inline MngInputBasico* instance_ = nullptr;
};

}  // namespace game
