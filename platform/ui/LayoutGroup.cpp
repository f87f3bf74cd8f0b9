/*
 * Computes where the children of a row, column or grid go, one axis at a time. Each Lay gathers
 * the eligible children, works out sizes and positions from the group's own inner size, and hands
 * them to Place, which writes them into the child's RectTransform. The horizontal pass has to come
 * first, because a flexible grid derives its column count, and so its row count, from the settled
 * width. Enabling or disabling a group merely marks it, and the layout itself runs later.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {
float CurrentSize(RectTransform* rt, int axis) { return AxisOf(rt->rect().size(), axis); }
}  // namespace

// Enabling adds a RectTransform when there is none. Disabling only looks one up, and a null result
// is ignored by the rebuilder.
void LayoutGroup::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(gameObject())); }
void LayoutGroup::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(GetComponent<RectTransform>()); }

std::vector<RectTransform*> LayoutGroup::RectChildren() const {
    std::vector<RectTransform*> out;
    for (GameObject* child : gameObject()->children()) {
        if (!child->activeInHierarchy()) continue;
        auto* rt = child->GetComponent<RectTransform>();  // none on an object being destroyed
        if (!rt) continue;
        auto* le = child->GetComponent<LayoutElement>();
        if (le && le->enabled() && le->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

float LayoutGroup::PreferredSize(RectTransform* child, int axis) {
    if (auto* le = child->GetComponent<LayoutElement>(); le && le->enabled()) {
        float p = axis == 0 ? le->preferredWidth : le->preferredHeight;
        // A negative preferred size means unset and falls through to 0, while an explicit 0 is
        // honoured.
        if (p >= 0) return p;
    }
    return 0;
}

float LayoutGroup::FlexibleSize(RectTransform* child, int axis) {
    if (auto* le = child->GetComponent<LayoutElement>(); le && le->enabled())
        return std::max(0.0f, axis == 0 ? le->flexibleWidth : le->flexibleHeight);
    return 0;
}

void LayoutGroup::Place(RectTransform* child, int axis, float inset, float size) {
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectEdge::Left : RectEdge::Top, inset, size);
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    // AnchorFactorY counts from the bottom, but Place measures from the top, so the factor is
    // flipped: the upper row's 1 becomes an inset factor of 0.
    return axis == 0 ? AnchorFactorX(childAlignment) : 1.0f - AnchorFactorY(childAlignment);
}

float LayoutGroup::InnerSize(int axis) const {
    auto* rt = GetComponent<RectTransform>();
    float size = rt ? AxisOf(rt->rect().size(), axis) : 0.0f;
    // May be negative when the padding exceeds the rectangle; the layouts then treat it as
    // overflow, not as spare room.
    return size - (axis == 0 ? padding.left + padding.right : padding.top + padding.bottom);
}

void HorizontalOrVerticalLayoutGroup::Lay(int axis) {
    std::vector<RectTransform*> children = RectChildren();
    if (children.empty()) return;
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float inner = InnerSize(axis), start = PaddingStart(axis), align = AlignmentOnAxis(axis);
    auto sizeOf = [&](RectTransform* c) { return control ? PreferredSize(c, axis) : CurrentSize(c, axis); };

    if (axis != (vertical_ ? 1 : 0)) {  // across the row: each child on its own
        for (RectTransform* c : children) {
            // Stretching across the row needs both control and expand; with expand alone the child
            // keeps its size and is just aligned. In an inner size of 100, a centred child of 40
            // is inset by 30.
            float size = control && expand ? inner : sizeOf(c);
            Place(c, axis, start + (inner - size) * align, size);
        }
        return;
    }

    size_t n = children.size();
    // sizes is what each child gets and slots is the room reserved for it; they differ only when
    // children are spread out without being resized.
    std::vector<float> sizes(n), slots(n);
    float total = spacing * static_cast<float>(n - 1);
    for (size_t i = 0; i < n; ++i) total += sizes[i] = sizeOf(children[i]);
    float extra = inner - total;
    slots = sizes;
    // Spare room is shared by weight. With 300 inside, no spacing, preferred sizes 50 and 100 and
    // flexible sizes 2 and 0, expand raises the second weight to 1, so the 150 left over splits
    // 100 and 50 and both children end at 150. Without expand, the first child would take it all.
    if (extra > 0 && control) {
        std::vector<float> weights(n);
        float sum = 0;
        for (size_t i = 0; i < n; ++i) {
            float flex = FlexibleSize(children[i], axis);
            sum += weights[i] = expand ? std::max(flex, 1.0f) : flex;
        }
        if (sum > 0) {
            for (size_t i = 0; i < n; ++i) slots[i] = sizes[i] += extra * weights[i] / sum;
            extra = 0;
        }
    } else if (extra > 0 && expand) {
        // Sizes stay as they are and the slots grow instead: two children of 100 in 300 get slots
        // of 150, and a centred child sits 25 into its slot.
        for (float& s : slots) s += extra / static_cast<float>(n);
        extra = 0;
    }
    // Room nobody took shifts the whole row. When the children overflow, extra is negative, so a
    // centred row 40 too long starts 20 before the padding edge and spills equally at both ends.
    float pos = start + extra * align;
    for (size_t i = 0; i < n; ++i) {
        Place(children[i], axis, pos + (slots[i] - sizes[i]) * align, sizes[i]);
        pos += slots[i] + spacing;
    }
}

int GridLayoutGroup::ColumnCount(int childCount) const {
    int cols = 1;
    int count = std::max(1, constraintCount);
    switch (constraint) {
        case GridConstraint::Flexible: {
            float step = cellSize.x + spacing.x;
            // A row of n cells has n - 1 gaps, so one gap is added to make the width a multiple of
            // the step: 320 wide with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small
            // term keeps rounding from losing a column on an exact fit.
            cols = step > 0 ? static_cast<int>(std::floor((InnerSize(0) + spacing.x + 0.001f) / step)) : 1;
            break;
        }
        case GridConstraint::FixedColumnCount:
            cols = count;
            break;
        case GridConstraint::FixedRowCount:
            // Rounds up, so 7 children in 3 rows need 3 columns.
            cols = (childCount + count - 1) / count;
            break;
    }
    // At least one column keeps the division in Lay valid, and no more columns than children lets
    // alignment work on the columns in use.
    return std::clamp(cols, 1, std::max(1, childCount));
}

void GridLayoutGroup::Lay(int axis) {
    std::vector<RectTransform*> children = RectChildren();
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    int cols = ColumnCount(n);
    int rows = (n + cols - 1) / cols;
    int count = axis == 0 ? cols : rows;
    float cell = AxisOf(cellSize, axis), gap = AxisOf(spacing, axis);
    float required = count * cell + (count - 1) * gap;
    float start = PaddingStart(axis) + (InnerSize(axis) - required) * AlignmentOnAxis(axis);
    for (int i = 0; i < n; ++i) {
        // Row by row: with 3 columns, child 4 lands in column 1 of row 1. A short last row keeps
        // the grid's columns and is not aligned by itself.
        int index = axis == 0 ? i % cols : i / cols;
        Place(children[i], axis, start + index * (cell + gap), cell);
    }
}

}  // namespace platform
