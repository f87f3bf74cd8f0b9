#pragma once
// Drags of the menu. The UI toolkit sends a control its press, moves and release,
// but a drag belongs to the nearest drag receiver above the graphic under the
// press (a screen strip, a carousel), not to the button it started on. One
// router per menu scene reads the pointer each frame: the first touch, or the
// left mouse button when there is no touch. Once the pointer has moved past
// `dragThreshold` pixels the drag begins, and the press is taken from the
// button under it, so a drag never ends in a click.
//
// A press itself is the control's when it lands on one: the receiver hears
// that the pointer came down over it (`OnPointerEnter`), but `OnPointerDown`
// only for a press on its own area, beside every control.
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
    // The pointer went down over the receiver, on a control or not.
    virtual void OnPointerEnter(const DragEvent&) {}
    // The pointer went down on the receiver's area and on no control there.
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
    // The press landed on a control between the graphic and the receiver.
    bool onControl_ = false;
};

}  // namespace game
