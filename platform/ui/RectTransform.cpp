/*
 * Turns anchors, pivot, offset and size into rectangles, and maps them to and from the screen.
 * Nothing is cached: rect and ToScreen recurse through the parents on each call, so a change to a
 * parent shows at once, but deep trees pay for every query. The recursion ends at a root canvas,
 * which takes its size and place from the screen, or at an object whose direct parent has no
 * RectTransform. The setters invert the same formulas, so they have to change together with the
 * getters.
 */
#include "platform/ui/RectTransform.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutRebuilder.h"

namespace platform {

// Anchors are numbered in rows of three from the upper left: 5 gives column 2 and row 1, so X is 1
// and Y is 0.5. Y counts from the bottom.
float AnchorFactorX(TextAnchor a) { return (static_cast<int>(a) % 3) * 0.5f; }
float AnchorFactorY(TextAnchor a) { return 1.0f - (static_cast<int>(a) / 3) * 0.5f; }

RectTransform* RectTransform::Of(GameObject* object) {
    if (!object) return nullptr;
    if (auto* rt = object->GetComponent<RectTransform>()) return rt;
    return object->AddComponent<RectTransform>();
}

// The offsets are the corners measured from the anchors. On one axis, position 10, size 100 and
// pivot 0.5 give a minimum of -40 and a maximum of 60.
Vector2 RectTransform::offsetMin() const {
    return anchoredPosition - Vector2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition + Vector2{sizeDelta.x * (1 - pivot.x), sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMin(Vector2 value) {
    Vector2 d = value - offsetMin();
    sizeDelta = sizeDelta - d;
    // The pivot moves by the share that keeps the opposite corner still. Raising that minimum from
    // -40 to -20 gives size 80 and position 20, and the maximum stays 20 + 40 = 60.
    anchoredPosition = anchoredPosition + Vector2{d.x * (1 - pivot.x), d.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMax(Vector2 value) {
    Vector2 d = value - offsetMax();
    sizeDelta = sizeDelta + d;
    anchoredPosition = anchoredPosition + Vector2{d.x * pivot.x, d.y * pivot.y};
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject()->parent();
    // Looks at the direct parent alone; a plain object in between cuts the rectangle off from
    // those above.
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

namespace {
const Canvas* RootCanvasOn(const GameObject* o) {
    const Canvas* c = o->GetComponent<Canvas>();
    // A nested canvas is treated as an ordinary rectangle, placed by its anchors.
    return c && c->isRootCanvas() ? c : nullptr;
}
}  // namespace

Rect RectTransform::rect() const {
    Vector2 size;
    if (const Canvas* c = RootCanvasOn(gameObject())) {
        size = c->size();
    } else {
        Vector2 parentSize = parentRect() ? parentRect()->rect().size() : Vector2{};
        Vector2 span = anchorMax - anchorMin;
        // sizeDelta is added to the span between the anchors: a parent of 200 with anchors 0 and 1
        // and a delta of -20 gives 180. With the anchors together it is the size itself.
        size = Vector2{parentSize.x * span.x, parentSize.y * span.y} + sizeDelta;
    }
    // The origin of this space is the pivot, so a width of 180 with pivot 0.5 starts at x = -90.
    // Local scale is left to ToScreen.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// The mapping's origin is the screen point of the pivot, and its scale is the product of the
// scales from the root down.
RectTransform::Mapping RectTransform::ToScreen() const {
    Vector3 s = transform().localScale;
    if (const Canvas* c = RootCanvasOn(gameObject())) {
        float f = c->scaleFactor();
        Vector2 screen = Canvas::ScreenSize();
        return {{screen.x * pivot.x, screen.y * pivot.y}, {f * s.x, f * s.y}};
    }
    RectTransform* parent = parentRect();
    if (!parent) return {anchoredPosition, {s.x, s.y}};
    Mapping pm = parent->ToScreen();
    Rect pr = parent->rect();
    Vector2 anchor{Lerp(anchorMin.x, anchorMax.x, pivot.x), Lerp(anchorMin.y, anchorMax.y, pivot.y)};
    // Adding the parent's minimum makes the point relative to the parent's pivot, where pm.origin
    // lies. For a centred anchor and pivot in a parent 200 wide, -100 + 100 + 30 is 30, which at
    // scale 2 is 60 pixels from the parent's origin. The object's own scale does not move its
    // pivot.
    Vector2 local = pr.min() + Vector2{pr.width * anchor.x, pr.height * anchor.y} + anchoredPosition;
    return {pm.origin + Vector2{local.x * pm.scale.x, local.y * pm.scale.y},
            {pm.scale.x * s.x, pm.scale.y * s.y}};
}

Rect RectTransform::ScreenRect() const {
    Mapping m = ToScreen();
    Rect r = rect();
    Vector2 a = m.origin + Vector2{r.x * m.scale.x, r.y * m.scale.y};
    Vector2 b = m.origin + Vector2{r.xMax() * m.scale.x, r.yMax() * m.scale.y};
    // A negative scale swaps the corners, so they are sorted to keep width and height from going
    // negative.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Vector2 RectTransform::ScreenPosition() const { return ToScreen().origin; }

void RectTransform::SetScreenPosition(Vector2 screen) {
    if (RootCanvasOn(gameObject())) return;  // the screen places it
    RectTransform* p = parentRect();
    Vector2 scale = p ? p->ToScreen().scale : Vector2{1, 1};
    if (scale.x == 0 || scale.y == 0) return;
    Vector2 d = screen - ToScreen().origin;
    // anchoredPosition is in the parent's units, so the distance is divided by the parent's scale
    // and not by this object's own: 60 pixels at scale 2 add 30.
    anchoredPosition = anchoredPosition + Vector2{d.x / scale.x, d.y / scale.y};
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
    Mapping m = ToScreen();
    // A zero scale squeezes the rectangle flat and has no inverse, so a default point is returned.
    if (m.scale.x == 0 || m.scale.y == 0) return {};
    Vector2 d = screen - m.origin;
    return {d.x / m.scale.x, d.y / m.scale.y};
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    int axis = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
    bool fromEnd = edge == RectEdge::Top || edge == RectEdge::Right;
    float anchor = fromEnd ? 1.0f : 0.0f;
    // Both anchors go to the same edge, so the parent's size drops out and sizeDelta is the exact
    // size.
    SetAxisOf(anchorMin, axis, anchor);
    SetAxisOf(anchorMax, axis, anchor);
    SetAxisOf(sizeDelta, axis, size);
    float p = AxisOf(pivot, axis);
    // Finds the pivot from the edge. With inset 10, size 40 and pivot 0.5 it lies at 30 from the
    // left, or at -30 from the top, as positions grow upwards.
    SetAxisOf(anchoredPosition, axis, fromEnd ? -inset - size * (1 - p) : inset + size * p);
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    int a = static_cast<int>(axis);
    float parentSize = parentRect() ? AxisOf(parentRect()->rect().size(), a) : 0.0f;
    // Solves the size formula in rect() for sizeDelta: 150 wanted in a parent of 200 with anchors
    // 0 and 1 gives -50.
    SetAxisOf(sizeDelta, a, size - parentSize * (AxisOf(anchorMax, a) - AxisOf(anchorMin, a)));
}

// Marked on both changes, so that a group above makes room for a shown child and closes the gap
// left by a hidden one.
void RectTransform::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(this); }
void RectTransform::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(this); }

}  // namespace platform
