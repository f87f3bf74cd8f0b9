#pragma once
// Routes pointers to UI controls. A press goes to the topmost graphic under the
// point that takes the pointer; the control is the first Selectable on it or
// above it, and gets the press only when interactable. Releasing over the same
// control clicks it. A press on no control clears the selection.
//
// One path for pointers: each frame the current EventSystem reads Input (touches
// by finger id, the left mouse button as pointer -1) in its Update. The window
// feeds InputFeed as it does for the game and does not call PointerDown/Move/Up
// itself; those are public for tests and tools (ClickObject uses them).
//
// While an EventSystem lives, Input::IsPointerOverUi(finger) asks it whether the
// finger (or -1, the mouse) is over a graphic that takes the pointer.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Selectable.h"

namespace platform {

class EventSystem : public Component {
public:
    EventSystem() { wantsLateUpdate_ = false; }

    // The first active, enabled EventSystem; only it takes input.
    static EventSystem* current();

    void PointerDown(int pointerId, Vector2 screen);
    void PointerMove(int pointerId, Vector2 screen);
    void PointerUp(int pointerId, Vector2 screen);
    // The pointer went away without a click.
    void PointerCancel(int pointerId);

    // The topmost graphic under a point that takes the pointer, or null.
    Graphic* RaycastTop(Vector2 screen) const;
    // The control a press at the point would go to (interactable or not), or null.
    Selectable* SelectableAt(Vector2 screen) const;
    bool IsPointerOverGameObject(int pointerId = -1) const;

    GameObject* selectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* object);

    // A press and a release at the centre of the object's rectangle, routed as a
    // real pointer would be. True when the press reached a control on `object`.
    bool ClickObject(GameObject* object);
    bool ClickObject(const std::string& objectName) { return ClickObject(FindByName(objectName)); }
    // An active object by name, or null.
    static GameObject* FindByName(const std::string& name);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Pointer {
        Ref<Selectable> pressed;
        Vector2 position;
        Vector2 pressPosition;
    };
    PointerEventData Data(int id, const Pointer& p) const { return {id, p.position, p.pressPosition}; }
    std::map<int, Pointer> pointers_;
    Ref<GameObject> selected_;
};

}  // namespace platform
