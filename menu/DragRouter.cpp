/*
 * Turns raw touch and mouse input into press, drag and release calls on one receiver. Update
 * follows a single pointer at a time: Press picks the receiver and remembers it, Move decides when
 * the drag starts, and Release ends it and forgets the receiver. While a pointer is down, other
 * touches are ignored.
 */
#include "menu/DragRouter.h"

#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

namespace game {
namespace {

constexpr int kMouse = -1;

// The first enabled receiver on the object or above it.
platform::Component* FindReceiver(platform::GameObject* from) {
    // Starts at the object itself and climbs, so the nearest receiver wins over those further up.
    for (platform::GameObject* o = from; o; o = o->parent())
        for (const auto& c : o->components())
            if (c->enabled() && dynamic_cast<IDragReceiver*>(c.get())) return c.get();
    return nullptr;
}

// Whether a control (a button, a field) stands on the way from the object up
// to the receiver's object: the press is then that control's.
bool ControlOnTheWay(platform::GameObject* from, const platform::Component* receiver) {
    // Without a receiver the walk goes on to the root, so an enabled control anywhere above
    // counts.
    const platform::GameObject* stop = receiver ? receiver->gameObject() : nullptr;
    for (platform::GameObject* o = from; o && o != stop; o = o->parent())
        for (platform::Selectable* s : o->GetComponents<platform::Selectable>())
            if (s->enabled()) return true;
    return false;
}

}  // namespace

IDragReceiver* DragRouter::Receiver() const {
    platform::Component* c = receiver_.Get();
    // Looked up again before use, because the component may have been disabled or destroyed since
    // the press.
    return c && c->isActiveAndEnabled() ? dynamic_cast<IDragReceiver*>(c) : nullptr;
}

void DragRouter::Update() {
    const auto& touches = platform::Input::Touches();
    if (down_ && pointer_ != kMouse) {
        for (const platform::Touch& t : touches) {
            if (t.fingerId != pointer_) continue;
            if (t.phase == platform::TouchPhase::Ended || t.phase == platform::TouchPhase::Canceled)
                Release(t.position);
            else if (t.phase == platform::TouchPhase::Moved)
                Move(t.position);
            // The finger was found, so the frame is done even if it stayed still; falling through
            // would treat it as lost.
            return;
        }
        Release(last_);  // the finger went without an end
        return;
    }
    platform::Vector3 m = platform::Input::MousePosition();
    platform::Vector2 mouse{m.x, m.y};
    if (down_) {
        // The second test also ends a press whose button-up frame was not seen.
        if (platform::Input::GetMouseButtonUp(0) || !platform::Input::GetMouseButton(0))
            Release(mouse);
        else if (mouse != last_)
            Move(mouse);
        return;
    }
    for (const platform::Touch& t : touches)
        if (t.phase == platform::TouchPhase::Began) return Press(t.fingerId, t.position);
    if (touches.empty() && platform::Input::GetMouseButtonDown(0)) Press(kMouse, mouse);
}

void DragRouter::Press(int id, platform::Vector2 at) {
    platform::EventSystem* es = platform::EventSystem::current();
    platform::Graphic* top = es ? es->RaycastTop(at) : nullptr;
    receiver_.Reset(top ? FindReceiver(top->gameObject()) : nullptr);
    onControl_ = top && ControlOnTheWay(top->gameObject(), receiver_.Get());
    down_ = true;
    dragging_ = false;
    pointer_ = id;
    press_ = last_ = at;
    if (IDragReceiver* r = Receiver()) {
        const DragEvent e{id, at, {}, at};
        r->OnPointerEnter(e);
        // OnPointerEnter may have disabled the receiver, so it is fetched afresh before the second
        // call.
        if (IDragReceiver* still = Receiver(); still && !onControl_) still->OnPointerDown(e);
    }
}

void DragRouter::Move(platform::Vector2 at) {
    DragEvent e{pointer_, at, at - last_, press_};
    last_ = at;
    IDragReceiver* r = Receiver();
    if (!dragging_) {
        // With a threshold of 10, a press at (100, 100) moved to (106, 107) has gone about 9.2
        // pixels and stays a press; at (108, 108) it has gone about 11.3 and the drag begins.
        if ((at - press_).Magnitude() < dragThreshold) return;
        dragging_ = true;
        // last_ already advanced during the moves below the threshold, so the first delta is
        // measured from the press and the receiver loses none of the distance.
        e.delta = at - press_;
        if (platform::EventSystem* es = platform::EventSystem::current()) es->PointerCancel(pointer_);
        if (r) r->OnBeginDrag(e);
    }
    if (r) r->OnDrag(e);
}

void DragRouter::Release(platform::Vector2 at) {
    DragEvent e{pointer_, at, at - last_, press_};
    IDragReceiver* r = Receiver();
    // The drag ends before the pointer goes up, and the flags are cleared after both calls, so
    // Dragging() still reports true inside OnEndDrag.
    if (dragging_ && r) r->OnEndDrag(e);
    if (r) r->OnPointerUp(e);
    down_ = dragging_ = false;
    receiver_.Reset();
}

}  // namespace game
