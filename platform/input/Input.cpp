/*
 * Holds one process-wide input state that InputFeed changes and Input reads. Key, button and touch
 * events pass through Submit, which applies them at once or parks them in `waiting` when this
 * frame must first show an earlier change. BeginFrame clears the old edges and submits the parked
 * events again, so a fast sequence spreads over several frames. Mouse movement skips the queue and
 * simply overwrites the position.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

namespace platform {
namespace {

enum class Source { Touch, Key, Mouse };
enum class Action { Down, Move, Up, Cancel };

struct Event {
    Source source;
    Action action;
    int id;
    Vector2 position;
};

// Keys or mouse buttons: what is held, and this frame's edges.
struct Buttons {
    std::set<int> held, down, up;

    // False when the event would hide an edge not yet seen; it then waits a frame.
    bool Apply(Action action, int id) {
        if (action == Action::Down) {
            if (up.count(id)) return false;
            if (held.insert(id).second) down.insert(id);  // a repeat of a held key is no edge
        } else {
            if (down.count(id)) return false;
            // A release of something not held leaves no up edge.
            if (held.erase(id)) up.insert(id);
        }
        return true;
    }
};

struct State {
    std::vector<Touch> touches;  // in the order they began
    Buttons keys, mouse;
    Vector2 mousePosition;
    float frameDelta = 0;
    std::vector<Event> waiting;  // for the next frame, in arrival order
    std::function<bool(int)> overUi;
    bool backKeyTaken = false;
};

State& S() {
    static State state;
    return state;
}

bool Finished(const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
}

Touch* FindTouch(int fingerId) {
    for (Touch& t : S().touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

void MoveTouch(Touch& t, Vector2 position) {
    // A touch that began this frame takes the new position but keeps its phase and zero delta, so
    // readers still see the begin.
    if (t.phase != TouchPhase::Began) {
        // Adds up all moves of the frame: x going 10, 13, 18 gives a delta of 8, not 5.
        t.deltaPosition = t.deltaPosition + (position - t.position);
        t.phase = TouchPhase::Moved;
    }
    t.position = position;
}

bool ApplyTouch(const Event& e) {
    Touch* t = FindTouch(e.id);
    if (e.action == Action::Down) {
        if (!t) {
            // The new touch takes the time step of the latest BeginFrame, which is 0 before the
            // first one.
            S().touches.push_back({e.id, e.position, {}, S().frameDelta, TouchPhase::Began});
            return true;
        }
        if (Finished(*t)) return false;  // the lift shows this frame, the new touch next
        MoveTouch(*t, e.position);       // a second down of a finger already on the screen
        return true;
    }
    if (!t || Finished(*t)) return true;  // unknown or already lifted: nothing to show
    if (e.action == Action::Move) {
        MoveTouch(*t, e.position);
        return true;
    }
    if (t->phase == TouchPhase::Began) return false;  // the begin shows first
    // A lift carries a last position, so its final travel counts in the delta. A cancel is fed an
    // empty position and must leave the touch where it was.
    if (e.action == Action::Up) MoveTouch(*t, e.position);
    t->phase = e.action == Action::Up ? TouchPhase::Ended : TouchPhase::Canceled;
    return true;
}

bool Apply(const Event& e) {
    switch (e.source) {
        case Source::Touch:
            return ApplyTouch(e);
        case Source::Key:
            return S().keys.Apply(e.action, e.id);
        case Source::Mouse:
            return S().mouse.Apply(e.action, e.id);
    }
    return true;
}

// Events wait behind any earlier waiting event of the same finger, key or button,
// so their order is kept.
void Submit(const Event& e) {
    State& s = S();
    // Without this test, the second down of a quick double tap would find the first touch still in
    // Began, count as a move, and merge the two taps.
    bool behind = std::any_of(s.waiting.begin(), s.waiting.end(),
                              [&](const Event& w) { return w.source == e.source && w.id == e.id; });
    if (behind || !Apply(e)) s.waiting.push_back(e);
}

bool ValidButton(int button) {
    return button >= 0 && button <= 2;
}

}  // namespace

int Input::TouchCount() {
    // Touches that ended or were cancelled this frame still count, until the next BeginFrame
    // removes them.
    return static_cast<int>(S().touches.size());
}

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= TouchCount())
        throw std::out_of_range("GetTouch: no touch " + std::to_string(index));
    return S().touches[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::Touches() {
    // Refers to the live list, which later feed calls and BeginFrame change; GetTouch returns a
    // copy instead.
    return S().touches;
}

bool Input::GetMouseButtonDown(int button) {
    return S().mouse.down.count(button) > 0;
}
bool Input::GetMouseButton(int button) {
    return S().mouse.held.count(button) > 0;
}
bool Input::GetMouseButtonUp(int button) {
    return S().mouse.up.count(button) > 0;
}

Vector3 Input::MousePosition() {
    return {S().mousePosition.x, S().mousePosition.y, 0};
}

bool Input::GetKeyDown(KeyCode key) {
    return S().keys.down.count(static_cast<int>(key)) > 0;
}
bool Input::GetKey(KeyCode key) {
    return S().keys.held.count(static_cast<int>(key)) > 0;
}
bool Input::GetKeyUp(KeyCode key) {
    return S().keys.up.count(static_cast<int>(key)) > 0;
}

bool Input::TakeBackKeyDown() {
    if (S().backKeyTaken || !GetKeyDown(KeyCode::Escape)) return false;
    // Only this flag changes: GetKeyDown(Escape) stays true for the rest of the frame, and
    // BeginFrame clears the flag.
    S().backKeyTaken = true;
    return true;
}

bool Input::IsPointerOverUi(int fingerId) {
    return S().overUi && S().overUi(fingerId);
}

void Input::SetPointerOverUiQuery(std::function<bool(int)> query) {
    S().overUi = std::move(query);
}

void InputFeed::BeginFrame(float deltaTime) {
    State& s = S();
    // Must come before the loop below, which would turn lifted touches back into Stationary ones.
    std::erase_if(s.touches, Finished);
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.deltaTime = deltaTime;
    }
    for (Buttons* b : {&s.keys, &s.mouse}) {
        b->down.clear();
        b->up.clear();
    }
    // Set before the replay, so touches that begin from waiting events get this frame's step.
    s.frameDelta = deltaTime;
    s.backKeyTaken = false;
    // Moved out first because Submit both searches `s.waiting` and appends to it.
    std::vector<Event> waiting = std::move(s.waiting);
    s.waiting.clear();
    // Events that still clash are parked again. Down, up, down of one key within a frame shows the
    // first down now, the up next frame and the second down the frame after.
    for (const Event& e : waiting) Submit(e);
}

void InputFeed::TouchDown(int fingerId, Vector2 position) {
    Submit({Source::Touch, Action::Down, fingerId, position});
}
void InputFeed::TouchMove(int fingerId, Vector2 position) {
    Submit({Source::Touch, Action::Move, fingerId, position});
}
void InputFeed::TouchUp(int fingerId, Vector2 position) {
    Submit({Source::Touch, Action::Up, fingerId, position});
}
void InputFeed::TouchCancel(int fingerId) {
    Submit({Source::Touch, Action::Cancel, fingerId, {}});
}

void InputFeed::KeyDown(KeyCode key) {
    Submit({Source::Key, Action::Down, static_cast<int>(key), {}});
}
void InputFeed::KeyUp(KeyCode key) {
    Submit({Source::Key, Action::Up, static_cast<int>(key), {}});
}

void InputFeed::MouseButtonDown(int button) {
    // Buttons outside 0 to 2 are dropped here, so they never enter the state and always read as
    // not pressed.
    if (ValidButton(button)) Submit({Source::Mouse, Action::Down, button, {}});
}
void InputFeed::MouseButtonUp(int button) {
    if (ValidButton(button)) Submit({Source::Mouse, Action::Up, button, {}});
}
void InputFeed::MouseMove(Vector2 position) {
    S().mousePosition = position;
}

void InputFeed::Reset() {
    // The query is carried across because assigning a fresh State would erase it.
    std::function<bool(int)> overUi = std::move(S().overUi);
    S() = State{};
    S().overUi = std::move(overUi);
}

}  // namespace platform
