/*
 * Polls the input once per Update and raises the static events in a fixed order: mouse buttons,
 * then touches, then keys. While the touch count is zero each mouse button is turned into a Touch,
 * so listeners handle both sources through the same three events. LateUpdate keeps the mouse
 * position for the next frame's movement.
 */
#include "gameplay/MngInputBasico.h"

#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

namespace game {

using platform::Input;
using platform::Touch;
using platform::TouchPhase;

MngInputBasico* MngInputBasico::Inicializar() {
    if (instance_) return instance_;
    platform::GameObject* go = platform::GameObject::Create("MngInputBasico");
    platform::DontDestroyOnLoad(go);
    return go->AddComponent<MngInputBasico>();
}

void MngInputBasico::Awake() { platform::ClaimSingleton(instance_, this, false); }

void MngInputBasico::OnDestroy() { platform::ReleaseSingleton(instance_, this); }

void MngInputBasico::Update() {
    if (Input::TouchCount() == 0) {
        platform::Vector3 mouse = Input::MousePosition();
        for (int button = 0; button < 3; ++button) {
            Touch t;
            t.fingerId = button + kPrimerDedoMouse;
            t.position = {mouse.x, mouse.y};
            t.deltaTime = platform::Time::deltaTime();
            // The stored position is last frame's: a pointer going from x 100 to 130 reports 30.
            t.deltaPosition = {mouse.x - _mousePositionAnterior.x, mouse.y - _mousePositionAnterior.y};
            t.phase = TouchPhase::Began;
            // At most one event per button and frame: down wins over up, and up over held.
            if (Input::GetMouseButtonDown(button))
                OnTouchDown.Invoke(t);
            else if (Input::GetMouseButtonUp(button))
                OnTouchUp.Invoke(t);
            else if (Input::GetMouseButton(button))
                OnTouchHold.Invoke(t);
        }
    }

    for (const Touch& t : Input::Touches()) {
        // A resting finger still raises a hold each frame, and a cancelled touch ends like a
        // lifted one.
        switch (t.phase) {
            case TouchPhase::Began: OnTouchDown.Invoke(t); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: OnTouchHold.Invoke(t); break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled: OnTouchUp.Invoke(t); break;
            default: throw std::out_of_range("touch phase out of range");
        }
    }

    // Listeners get the position in the array, not the key code: A is 0, H is 5.
    for (int i = 0; i < static_cast<int>(_keyboardInputs.size()); ++i) {
        platform::KeyCode key = _keyboardInputs[static_cast<size_t>(i)];
        if (Input::GetKeyDown(key))
            OnKeyDown.Invoke(i);
        else if (Input::GetKey(key))
            OnKeyHold.Invoke(i);
        else if (Input::GetKeyUp(key))
            OnKeyUp.Invoke(i);
    }
}

// Stored after Update has used the old value; storing it before would make each delta zero.
void MngInputBasico::LateUpdate() { _mousePositionAnterior = Input::MousePosition(); }

}  // namespace game
