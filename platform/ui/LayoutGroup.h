#pragma once
// Layout groups place their direct children that are active, have a
// RectTransform and are not ignored by a LayoutElement, in child order.
#include <vector>

#include "platform/ui/LayoutRebuilder.h"

namespace platform {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component, public ILayoutController {
public:
    LayoutGroup() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    std::vector<RectTransform*> RectChildren() const;
    // The child's size on an axis when the group sizes it: its LayoutElement's
    // preferred size, or else 0, plus its share of what is left over (a child's
    // current size would not do: it is what the last pass gave it).
    static float PreferredSize(RectTransform* child, int axis);
    static float FlexibleSize(RectTransform* child, int axis);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Places a child at `inset` from the group's left (axis 0) or top (axis 1) edge.
    static void Place(RectTransform* child, int axis, float inset, float size);
    // Alignment of the children on an axis, measured from the left or the top.
    float AlignmentOnAxis(int axis) const;
    float InnerSize(int axis) const;
    float PaddingStart(int axis) const { return axis == 0 ? padding.left : padding.top; }
};

// A row (horizontal) or a column (vertical, from the top) of children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    void SetLayoutHorizontal() override { Lay(0); }
    void SetLayoutVertical() override { Lay(1); }

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    void Lay(int axis);
    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

// Cells of one size, filled row by row from the upper left.
class GridLayoutGroup : public LayoutGroup {
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    void SetLayoutHorizontal() override { Lay(0); }
    void SetLayoutVertical() override { Lay(1); }
    int ColumnCount(int childCount) const;

private:
    void Lay(int axis);
};

}  // namespace platform
