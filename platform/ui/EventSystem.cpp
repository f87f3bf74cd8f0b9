/*
 * Turns touches and the left mouse button into presses, drags, releases and clicks on Selectables,
 * and keeps track of the selected object. Of several event systems, the first active one does the
 * routing. A press stores its Selectable in pointers_ under the pointer's id; moves go to that
 * Selectable, and the release removes the entry and may add a click. Pressed and selected objects
 * are held as Refs, because handlers can destroy them between events.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/UiDrawList.h"

namespace platform {
namespace {

constexpr int kMousePointer = -1;
constexpr int kClickPointer = -100;  // ClickObject's own, so it never meets a real finger

std::vector<Ref<EventSystem>>& Instances() {
    static std::vector<Ref<EventSystem>> list;
    return list;
}

// Runs a control's handler; what it throws is logged and the routing goes on.
template <class F>
void Send(Selectable* s, const char* what, F&& f) {
    // Without an engine there is no guard, so an exception from the handler reaches the caller.
    if (Engine* e = Engine::CurrentOrNull())
        e->Guard(s, what, std::forward<F>(f));
    else
        f();
}

bool IsSelfOrAncestor(const GameObject* a, const GameObject* of) {
    for (const GameObject* o = of; o; o = o->parent())
        if (o == a) return true;
    return false;
}

}  // namespace

EventSystem* EventSystem::current() {
    // The list is in order of waking, so the oldest active system wins, and disabling it hands
    // over to the next.
    for (const Ref<EventSystem>& ref : Instances())
        if (EventSystem* es = ref.Get(); es && es->isActiveAndEnabled()) return es;
    return nullptr;
}

void EventSystem::Awake() {
    auto& list = Instances();
    std::erase_if(list, [](const Ref<EventSystem>& r) { return !r; });
    list.emplace_back(this);
    // Captures no instance and asks for the current one at each call, so it keeps working when
    // another system takes over.
    Input::SetPointerOverUiQuery([](int id) {
        EventSystem* es = current();
        return es && es->IsPointerOverGameObject(id);
    });
}

void EventSystem::OnDestroy() {
    auto& list = Instances();
    std::erase_if(list, [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
    if (list.empty()) Input::SetPointerOverUiQuery({});
}

void EventSystem::Update() {
    // Keeps a second active system from sending the same input twice.
    if (current() != this) return;
    for (const Touch& t : Input::Touches()) {
        switch (t.phase) {
            case TouchPhase::Began: PointerDown(t.fingerId, t.position); break;
            case TouchPhase::Moved: PointerMove(t.fingerId, t.position); break;
            case TouchPhase::Ended: PointerUp(t.fingerId, t.position); break;
            case TouchPhase::Canceled: PointerCancel(t.fingerId); break;
            case TouchPhase::Stationary: break;
        }
    }
    Vector3 m = Input::MousePosition();
    Vector2 mouse{m.x, m.y};
    if (Input::GetMouseButtonDown(0)) {
        PointerDown(kMousePointer, mouse);
    } else if (Input::GetMouseButton(0)) {
        auto it = pointers_.find(kMousePointer);
        // A held but unmoved mouse sends no drag. If the entry is missing, because the press was
        // not seen here, PointerMove creates one with nothing pressed.
        if (it == pointers_.end() || it->second.position != mouse) PointerMove(kMousePointer, mouse);
    }
    // Not part of the chain above, so a press and release within one frame are both delivered.
    if (Input::GetMouseButtonUp(0)) PointerUp(kMousePointer, mouse);
}

Graphic* EventSystem::RaycastTop(Vector2 screen) const {
    Graphic* top = nullptr;
    VisitUiGraphics([&](const UiGraphicVisit& v) {
        // Each later match replaces the one before, so the visiting order decides which graphic is
        // on top.
        if (v.takesPointer && v.rect.Contains(screen)) top = v.graphic;
    });
    return top;
}

Selectable* EventSystem::SelectableAt(Vector2 screen) const {
    Graphic* g = RaycastTop(screen);
    // Climbs from the topmost graphic, so a label inside a button finds the button. If nothing is
    // found on the way up, the graphic still hides whatever lies beneath it.
    for (GameObject* o = g ? g->gameObject() : nullptr; o; o = o->parent())
        for (Selectable* s : o->GetComponents<Selectable>())
            if (s->enabled()) return s;
    return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    Vector2 at;
    bool known = false;
    if (pointerId == kMousePointer) {
        Vector3 m = Input::MousePosition();
        at = {m.x, m.y};
        known = true;
    } else {
        for (const Touch& t : Input::Touches())
            if (t.fingerId == pointerId) {
                at = t.position;
                known = true;
            }
    }
    // A finger absent from the current touches is judged by its last stored position; an id
    // unknown there too is over nothing.
    if (!known) {
        auto it = pointers_.find(pointerId);
        if (it == pointers_.end()) return false;
        at = it->second.position;
    }
    return RaycastTop(at) != nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    GameObject* old = selected_.Get();
    if (old == object) return;
    // Stored before the handlers run, so they already see the new selection.
    selected_.Reset(object);
    if (old)
        for (Selectable* s : old->GetComponents<Selectable>()) Send(s, "OnDeselect", [s] { s->OnDeselect(); });
    if (object)
        for (Selectable* s : object->GetComponents<Selectable>()) Send(s, "OnSelect", [s] { s->OnSelect(); });
}

void EventSystem::PointerDown(int pointerId, Vector2 screen) {
    Pointer& p = pointers_[pointerId];
    p.position = p.pressPosition = screen;
    // An entry left from an earlier press with this id must not receive this one's drags.
    p.pressed.Reset();
    Selectable* s = SelectableAt(screen);
    if (!s || !s->IsInteractable()) {
        // Pressing empty space or a control that is not interactable clears the selection. The
        // entry stays, with nothing pressed, until the pointer goes up.
        SetSelectedGameObject(nullptr);
        return;
    }
    p.pressed.Reset(s);
    s->pressed_ = true;
    SetSelectedGameObject(s->gameObject());
    PointerEventData data = Data(pointerId, p);
    Send(s, "OnPointerDown", [&] { s->OnPointerDown(data); });
}

void EventSystem::PointerMove(int pointerId, Vector2 screen) {
    Pointer& p = pointers_[pointerId];
    p.position = screen;
    // Drags follow the control that was pressed, even when the pointer has left it.
    Selectable* s = p.pressed.Get();
    if (!s || !s->IsInteractable()) return;
    PointerEventData data = Data(pointerId, p);
    Send(s, "OnDrag", [&] { s->OnDrag(data); });
}

void EventSystem::PointerUp(int pointerId, Vector2 screen) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    it->second.position = screen;
    // Copied and erased before any handler runs, so a handler that starts a new press with this id
    // does not meet the old entry.
    Pointer p = it->second;
    pointers_.erase(it);
    Selectable* s = p.pressed.Get();
    if (!s) return;
    s->pressed_ = false;
    PointerEventData data = Data(pointerId, p);
    Send(s, "OnPointerUp", [&] { s->OnPointerUp(data); });
    // A click needs the release on the same control: pressed on A and released over B, A gets
    // OnPointerUp and neither gets a click.
    if (s->IsInteractable() && SelectableAt(screen) == s) Send(s, "OnPointerClick", [&] { s->OnPointerClick(data); });
}

void EventSystem::PointerCancel(int pointerId) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    // The control is released without OnPointerUp or a click, and the selection stays as it is.
    if (Selectable* s = it->second.pressed.Get()) s->pressed_ = false;
    pointers_.erase(it);
}

bool EventSystem::ClickObject(GameObject* object) {
    auto* rt = object ? object->GetComponent<RectTransform>() : nullptr;
    if (!rt) return false;
    Vector2 centre = rt->ScreenRect().center();
    Selectable* target = SelectableAt(centre);
    // Worked out before the press, whose handlers may move, disable or destroy things. The target
    // may be the object or an ancestor, so a button's label counts as reaching the button.
    bool reached = target && target->IsInteractable() && IsSelfOrAncestor(target->gameObject(), object);
    // Sent even when the object was not reached: whatever covers its centre gets the press, as
    // with a real pointer.
    PointerDown(kClickPointer, centre);
    PointerUp(kClickPointer, centre);
    return reached;
}

GameObject* EventSystem::FindByName(const std::string& name) {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->FindObject(name) : nullptr;
}

}  // namespace platform
