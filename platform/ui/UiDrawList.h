#pragma once
// What the UI shows this frame, in draw order (back to front), for the window to
// draw over the scene and for tests to read. Root canvases go by sortingOrder;
// inside a canvas, parents before children and earlier siblings first.
//
// The window, after each engine step:
//   for (const UiDrawItem& item : BuildUiDrawList()) { ... }
// Image: fill `rect` with `color`, or draw the `uv` part of `sprite` tinted by it.
// Text: lay the runs out inside `rect` by `alignment` (wrapping at spaces when
// `wrap`), each run in its own colour, size (pixels) and style.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace platform {

class Canvas;

struct UiDrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    Rect rect;                  // screen pixels, y up from the bottom
    // Image: `rect`'s corners (bottom-left, bottom-right, top-right, top-left)
    // turned by the z rotations of the object and its UI parents, each about
    // its own pivot; the same as `rect` when nothing is rotated.
    std::array<Vector2, 4> corners{};
    bool rotated = false;
    Color color;                // alpha already multiplied by the canvas groups
    std::string sprite;         // Image: empty for a plain box
    Rect uv{0, 0, 1, 1};        // Image: the part of the sprite shown
    std::vector<TextRun> runs;  // Text: resolved; sizes in pixels, alpha multiplied
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    Color outline = Color::Clear();  // Text: its rim, alpha multiplied
    float outlineWidth = 0;          // Text: pixels
    const GameObject* source = nullptr;  // valid until the next step
};

std::vector<UiDrawItem> BuildUiDrawList();

// One graphic of the walk that drawing and the pointer share.
struct UiGraphicVisit {
    Graphic* graphic;
    Rect rect;          // screen pixels
    float alpha;        // of the canvas groups
    float scale;        // screen pixels per canvas unit (vertical)
    bool takesPointer;  // raycastTarget, groups block, raycaster on
};
// Every enabled graphic in an active, enabled canvas, in draw order.
void VisitUiGraphics(const std::function<void(const UiGraphicVisit&)>& visit);

}  // namespace platform
