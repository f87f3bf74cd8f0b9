/*
 * Checks how anchors, pivot, sizeDelta, anchoredPosition and scale turn into a screen rectangle,
 * and the setters that work back from a wanted rectangle to those fields. The tests write the
 * fields and read the results at once, with no frame in between. Rectangles are given by their
 * lower-left corner with y growing upwards. The expected numbers are mostly left as sums, so the
 * share of the anchor, the pivot and the offset can be read off.
 */
#include <gtest/gtest.h>

#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformExtensions.h"
#include "tests/platform/ui/UiTestScene.h"

using namespace platform;
using uitest::UiTestScene;

namespace {

void ExpectRect(Rect expected, Rect actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-3f);
    EXPECT_NEAR(expected.y, actual.y, 1e-3f);
    EXPECT_NEAR(expected.width, actual.width, 1e-3f);
    EXPECT_NEAR(expected.height, actual.height, 1e-3f);
}

// Unlike Box, this leaves the anchors and pivot at their defaults, which are the middle of the
// parent and of the rectangle.
RectTransform* Child(GameObject* parent, const char* name = "child") {
    return RectTransform::Of(GameObject::Create(name, parent));
}

}  // namespace

TEST(RectTransform, AnchoredBoxSitsAtItsAnchorPlusOffset) {
    UiTestScene ui;
    RectTransform* rt = Child(ui.canvasObject);
    rt->sizeDelta = {200, 100};
    rt->anchoredPosition = {10, 20};
    // The anchor is the middle of the screen, (640, 360). Half the size is taken off for the pivot
    // and the offset added, which gives (550, 330).
    ExpectRect({640 - 100 + 10, 360 - 50 + 20, 200, 100}, rt->ScreenRect());
    // The local rectangle is measured from the pivot, so the anchors and the offset do not show in
    // it.
    ExpectRect({-100, -50, 200, 100}, rt->rect());

    // Anchored to the upper-right corner with the pivot there too.
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
    rt->anchoredPosition = {-5, -5};
    ExpectRect({1280 - 5 - 200, 720 - 5 - 100, 200, 100}, rt->ScreenRect());
    EXPECT_EQ((Vector2{1275, 715}), rt->ScreenPosition());
}

TEST(RectTransform, StretchedRectFollowsItsParentWithOffsets) {
    UiTestScene ui;
    RectTransform* panel = Child(ui.canvasObject, "panel");
    panel->SetAnchors({0.5f, 0}, {1, 1});  // the right half of the screen
    // With anchors apart, sizeDelta is added to the span between them, so zero means exactly as
    // large as that span.
    panel->sizeDelta = {0, 0};
    RectTransform* inner = Child(panel->gameObject(), "inner");
    inner->SetAnchors({0, 0}, {1, 1});
    inner->SetOffsetMin({10, 20});
    // The upper offset is measured from the upper-right anchor, so negative values pull the edge
    // inwards: 640 - 10 - 30 = 600 wide and 720 - 20 - 40 = 660 high.
    inner->SetOffsetMax({-30, -40});
    ExpectRect({640, 0, 640, 720}, panel->ScreenRect());
    ExpectRect({650, 20, 600, 660}, inner->ScreenRect());
    EXPECT_EQ((Vector2{10, 20}), inner->offsetMin());
    EXPECT_EQ((Vector2{-30, -40}), inner->offsetMax());

    // Stretch must clear the offsets set above as well, or the two rectangles would still differ.
    inner->Stretch();
    ExpectRect(panel->ScreenRect(), inner->ScreenRect());
}

TEST(RectTransform, SetTopPushesOnlyTheTopEdgeDown) {
    // As the banner adapter uses it: a screen's top edge moves under a banner.
    UiTestScene ui;
    RectTransform* screen = Child(ui.canvasObject, "screen");
    screen->SetAnchors({0, 0}, {1, 1});
    screen->SetOffsetMin({10, 20});
    screen->SetOffsetMax({-30, 0});
    // The distance is given downwards and stored negated in offsetMax.y. The height becomes 720 -
    // 20 - 150 = 550 while the other three edges stay.
    RectTransformExtensions::SetTop(*screen, 150);
    EXPECT_EQ((Vector2{-30, -150}), screen->offsetMax());
    EXPECT_EQ((Vector2{10, 20}), screen->offsetMin());
    ExpectRect({10, 20, 1240, 550}, screen->ScreenRect());
    // The distance replaces the earlier one and does not add to it, so 0 gives back the full 700.
    RectTransformExtensions::SetTop(*screen, 0);
    ExpectRect({10, 20, 1240, 700}, screen->ScreenRect());
}

TEST(RectTransform, CanvasScalesFromItsReferenceSizeAndLocalScaleShrinksAboutThePivot) {
    UiTestScene ui;
    RectTransform* rt = Child(ui.canvasObject);
    rt->sizeDelta = {200, 100};
    Canvas::SetScreenSize(2560, 1440);
    EXPECT_FLOAT_EQ(2.0f, ui.canvas->scaleFactor());
    // Both sides doubled, so the canvas keeps its size in units and the scale of 2 takes up the
    // whole change.
    EXPECT_EQ((Vector2{1280, 720}), ui.canvas->size());
    ExpectRect({1280 - 200, 720 - 100, 400, 200}, rt->ScreenRect());

    // Twice as wide only: the width and height blend half and half.
    Canvas::SetScreenSize(2560, 720);
    // The ratios are 2 and 1, and the blend is their geometric mean, about 1.414, not the average
    // of 1.5.
    EXPECT_NEAR(std::sqrt(2.0f), ui.canvas->scaleFactor(), 1e-5f);

    Canvas::SetScreenSize(1280, 720);
    // The pivot is in the middle, so both sides move in equally: 200 wide becomes 100, from 640 -
    // 50 to 640 + 50.
    rt->transform().localScale = {0.5f, 0.5f, 1};
    ExpectRect({640 - 50, 360 - 25, 100, 50}, rt->ScreenRect());
}

TEST(RectTransform, InsetAndSizeFromEachParentEdge) {
    UiTestScene ui;
    RectTransform* parent = UiTestScene::Box("parent", ui.canvasObject, {100, 100, 300, 200});
    struct Case {
        RectEdge edge;
        Vector2 pivot;
        Rect expected;  // on the screen
    };
    // The pivots differ on purpose: the inset is measured to the edge of the rectangle, so the
    // pivot must not shift the result. For Right, the parent ends at 400, the child at 390, and it
    // starts at 350.
    const Case cases[] = {
        {RectEdge::Left, {0.5f, 0.5f}, {100 + 10, 100 + 50, 40, 100}},
        {RectEdge::Right, {0.5f, 0.5f}, {400 - 10 - 40, 100 + 50, 40, 100}},
        {RectEdge::Bottom, {0, 1}, {100 + 30, 100 + 10, 100, 40}},
        {RectEdge::Top, {1, 0}, {100 + 30, 300 - 10 - 40, 100, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.edge));
        // The setter may change the anchors, so a fresh child is used for each edge.
        RectTransform* rt = Child(parent->gameObject());
        rt->pivot = c.pivot;
        // The other axis: 100 long, 30 in from the left or 50 up from the bottom.
        if (c.edge == RectEdge::Left || c.edge == RectEdge::Right)
            rt->SetInsetAndSizeFromParentEdge(RectEdge::Bottom, 50, 100);
        else
            rt->SetInsetAndSizeFromParentEdge(RectEdge::Left, 30, 100);
        rt->SetInsetAndSizeFromParentEdge(c.edge, 10, 40);
        ExpectRect(c.expected, rt->ScreenRect());
    }
}

TEST(RectTransform, SizeWithCurrentAnchorsKeepsTheAnchors) {
    UiTestScene ui;
    RectTransform* parent = UiTestScene::Box("parent", ui.canvasObject, {0, 0, 300, 200});
    RectTransform* rt = Child(parent->gameObject());
    rt->SetAnchors({0, 0}, {0.5f, 1});
    rt->sizeDelta = {0, 0};
    rt->SetSizeWithCurrentAnchors(RectAxis::Horizontal, 200);
    rt->SetSizeWithCurrentAnchors(RectAxis::Vertical, 50);
    EXPECT_EQ((Vector2{200, 50}), rt->rect().size());
    // The anchors span 150 x 200 of the parent, and sizeDelta is what is missing to the wanted
    // size: 200 - 150 = 50 and 50 - 200 = -150.
    EXPECT_EQ((Vector2{50, -150}), rt->sizeDelta);
    EXPECT_EQ((Vector2{0.5f, 1}), rt->anchorMax);
}

TEST(RectTransform, ScreenPositionMovesThePivotUnderAScaledParent) {
    UiTestScene ui;
    RectTransform* parent = UiTestScene::Box("parent", ui.canvasObject, {100, 100, 300, 200});
    // The parent grows about its lower-left pivot, so one unit of its children covers two pixels.
    // Placing a child by screen position has to undo that factor.
    parent->transform().localScale = {2, 2, 1};
    RectTransform* rt = Child(parent->gameObject());
    rt->SetScreenPosition({500, 400});
    EXPECT_NEAR(500, rt->ScreenPosition().x, 1e-3f);
    EXPECT_NEAR(400, rt->ScreenPosition().y, 1e-3f);
    Vector2 local = rt->ScreenToLocal({500 + 20, 400});
    EXPECT_NEAR(10, local.x, 1e-4f);  // 20 pixels at the parent's scale of 2
    EXPECT_TRUE(rt->ContainsScreenPoint({500, 400}));
}
