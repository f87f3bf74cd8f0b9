#pragma once
// Drags of the menu. The UI toolkit sends a control its press, moves and release,
// but a drag belongs to the nearest drag receiver above the graphic under the
// press (a screen strip, a carousel), not to the button it started on. One
// router per menu scene reads the pointer each frame: the first touch, or the
// left mouse button when there is no touch. Once the pointer has moved past
// `dragThreshold` pixels the drag begins, and the press is taken from the
// button under it, so a drag never ends in a click.
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace game {

struct DragEvent {
    int pointerId = -1;         // a finger id, or -1 for the mouse
    platform::Vector2 position;  // screen pixels
    platform::Vector2 delta;     // since the previous event
    platform::Vector2 pressPosition;
};

class IDragReceiver {
public:
    virtual ~IDragReceiver() = default;
    virtual void OnPointerDown(const DragEvent&) {}
    virtual void OnBeginDrag(const DragEvent&) {}
    virtual void OnDrag(const DragEvent&) {}
    virtual void OnEndDrag(const DragEvent&) {}
    // The pointer that went down on the receiver was released (or lost).
    virtual void OnPointerUp(const DragEvent&) {}
};

class DragRouter : public platform::Component {
public:
    DragRouter() { wantsLateUpdate_ = false; }

    float dragThreshold = 10;

    bool Dragging() const { return dragging_; }

protected:
    void Update() override;

private:
    void Press(int id, platform::Vector2 at);
    void Move(platform::Vector2 at);
    void Release(platform::Vector2 at);
    IDragReceiver* Receiver() const;

    bool down_ = false;
    bool dragging_ = false;
    int pointer_ = 0;
    platform::Vector2 press_, last_;
    platform::Ref<platform::Component> receiver_;
};

}  // namespace game
