#pragma once
// The input of one frame: touches, mouse buttons and keys. A front end (the window
// or a test script) feeds it through InputFeed before each frame; game code reads
// it through Input during the frame. Main thread only.
#include <functional>
#include <vector>

#include "platform/engine/Math.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // movement since the previous frame (none while Began)
    float deltaTime = 0;    // the frame's time step
    TouchPhase phase = TouchPhase::Began;
};

// Printable keys carry their ASCII code (letters in lower case), so a window's key
// codes map straight through. Escape is also the back key.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    // clang-format off
    Digit0 = 48, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    // clang-format on
    Delete = 127,
};

class Input {
public:
    static int TouchCount();
    static Touch GetTouch(int index);  // throws std::out_of_range past TouchCount()
    static const std::vector<Touch>& Touches();

    // Buttons 0 (left), 1 (right), 2 (middle); any other reads as not pressed.
    static bool GetMouseButtonDown(int button);  // went down this frame
    static bool GetMouseButton(int button);      // is held
    static bool GetMouseButtonUp(int button);    // went up this frame
    static Vector3 MousePosition();              // z is 0

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // The back key (Escape) went down this frame and no one has taken it yet;
    // taking it hides it from later owners in the same frame, so one press
    // closes one dialog and does not also reach the screen underneath.
    static bool TakeBackKeyDown();

    // Whether the finger (-1 for the mouse) is over a UI element, as the UI layer's
    // query says; false while none is installed.
    static bool IsPointerOverUi(int fingerId);
    static void SetPointerOverUiQuery(std::function<bool(int)> query);  // empty removes it
};

// What the front end tells Input. Every press is seen for at least one frame: a
// release in the same frame as its press (or a press in the same frame as a
// release) waits for the next frame, so quick taps are never lost.
class InputFeed {
public:
    // Starts a frame: Ended and Canceled touches go, the others become Stationary
    // until moved, the down and up edges clear, then waiting events apply.
    static void BeginFrame(float deltaTime = 0);

    static void TouchDown(int fingerId, Vector2 position);
    static void TouchMove(int fingerId, Vector2 position);
    static void TouchUp(int fingerId, Vector2 position);
    static void TouchCancel(int fingerId);

    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);

    static void MouseButtonDown(int button);
    static void MouseButtonUp(int button);
    static void MouseMove(Vector2 position);

    // Forgets all input state and waiting events (the over-UI query stays).
    static void Reset();
};

}  // namespace platform
