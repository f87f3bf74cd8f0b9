// Screen rectangles of laid-out objects, for layout checks: whether two
// overlap, whether one lies inside the window.
#pragma once

#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace testsupport {

inline platform::Rect ScreenRectOf(const platform::GameObject* o) {
    return platform::RectTransform::Of(const_cast<platform::GameObject*>(o))->ScreenRect();
}

inline bool Overlap(const platform::Rect& a, const platform::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

inline bool InsideWindow(const platform::Rect& r) {
    const platform::Vector2 s = platform::Canvas::ScreenSize();
    return r.xMin() >= 0 && r.yMin() >= 0 && r.xMax() <= s.x && r.yMax() <= s.y;
}

inline std::string Describe(const platform::Rect& r) {
    return "(" + std::to_string(r.xMin()) + ", " + std::to_string(r.yMin()) + ")-(" + std::to_string(r.xMax()) + ", " +
           std::to_string(r.yMax()) + ")";
}

}  // namespace testsupport
