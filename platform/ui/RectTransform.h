#pragma once
// The placement of a UI object inside its parent's rectangle: anchors (fractions
// of the parent), a pivot, an offset from the anchors and a size beyond them.
//
// Coordinates are in canvas units with y up, as screen pixels are (origin at the
// bottom-left). A UI object is placed by its RectTransform alone: the Transform's
// localScale scales it about its pivot; its position and rotation are not used.
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace platform {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    constexpr bool operator==(const Rect&) const = default;
};

// 0 is x, 1 is y.
inline float AxisOf(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
inline void SetAxisOf(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

enum class RectAxis { Horizontal = 0, Vertical = 1 };
enum class RectEdge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// Where content sits in a box: labels and layout groups.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
// 0 = left / bottom, 0.5 = centre, 1 = right / top.
float AnchorFactorX(TextAnchor a);
float AnchorFactorY(TextAnchor a);

class RectTransform : public Component {
public:
    RectTransform() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // The object's RectTransform, added when it has none.
    static RectTransform* Of(GameObject* object);
    // Takes another rectangle's anchors, pivot, position and size (for copies of a template).
    void CopyLayout(const RectTransform& from) {
        anchorMin = from.anchorMin;
        anchorMax = from.anchorMax;
        pivot = from.pivot;
        anchoredPosition = from.anchoredPosition;
        sizeDelta = from.sizeDelta;
    }

    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Anchors to the parent's corners with zero offsets: fills the parent.
    void Stretch();

    // The rectangle in local units, relative to the pivot.
    Rect rect() const;
    // The parent's rectangle (a root canvas gives the screen); empty without one.
    RectTransform* parentRect() const;

    // On the screen, in pixels.
    Rect ScreenRect() const;
    Vector2 ScreenPosition() const;  // the pivot
    // Screen pixels per local unit (the canvas scale times the local scales).
    Vector2 ScreenScale() const { return ToScreen().scale; }
    void SetScreenPosition(Vector2 screen);
    bool ContainsScreenPoint(Vector2 screen) const { return ScreenRect().Contains(screen); }
    // A screen point in this rectangle's local units (relative to the pivot).
    Vector2 ScreenToLocal(Vector2 screen) const;

    // Places this rectangle at `inset` from one edge of its parent with `size`
    // along that axis; the anchors on that axis move to the edge.
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);
    // Makes rect() `size` long on the axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Screen = origin + local * scale, local measured from the pivot.
    struct Mapping {
        Vector2 origin;
        Vector2 scale{1, 1};
    };
    Mapping ToScreen() const;
    friend class Canvas;
};

}  // namespace platform
