/*
 * Checks where horizontal, vertical and grid groups put their children, and which changes make the
 * layout run again. Group builds a 400 x 300 box with children, a test adds a layout component to
 * it, a frame runs the layout, and Placed reads the result back. Since y grows upwards, the first
 * row or the first child of a column has the largest y.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/LayoutGroup.h"
#include "tests/platform/ui/UiTestScene.h"

using namespace platform;
using uitest::UiTestScene;

namespace {

// Positions of the children inside the group, relative to its lower-left corner.
std::vector<Rect> Placed(RectTransform* group) {
    // The list follows the hierarchy and includes hidden and ignored children, so an index here
    // matches the one in children(). The values are screen pixels, which equal canvas units while
    // the canvas scale is 1.
    std::vector<Rect> out;
    Rect g = group->ScreenRect();
    for (GameObject* c : group->gameObject()->children()) {
        Rect r = c->GetComponent<RectTransform>()->ScreenRect();
        out.push_back({r.x - g.x, r.y - g.y, r.width, r.height});
    }
    return out;
}

RectTransform* Group(UiTestScene& ui, std::vector<Vector2> childSizes) {
    RectTransform* g = UiTestScene::Box("group", ui.canvasObject, {100, 100, 400, 300});
    // All children start on top of each other at the group's corner, so different positions later
    // come from the layout.
    for (size_t i = 0; i < childSizes.size(); ++i)
        UiTestScene::Box("c" + std::to_string(i), g->gameObject(), {0, 0, childSizes[i].x, childSizes[i].y});
    return g;
}

// Records the layout calls it receives, by object name.
class Recorder : public Component, public ILayoutController {
public:
    // Must point to a live vector before the first layout pass, since both calls write through it.
    std::vector<std::string>* log = nullptr;
    void SetLayoutHorizontal() override { log->push_back(gameObject()->name() + " H"); }
    void SetLayoutVertical() override { log->push_back(gameObject()->name() + " V"); }
};

}  // namespace

TEST(Layout, HorizontalGroupWithPaddingSpacingAndAlignment) {
    UiTestScene ui;
    RectTransform* g = Group(ui, {{100, 50}, {50, 80}});
    g->gameObject()->AddComponentWith<HorizontalLayoutGroup>([](HorizontalLayoutGroup& h) {
        // The order is left, right, top, bottom.
        h.padding = {10, 20, 30, 40};
        h.spacing = 5;
        h.childAlignment = TextAnchor::MiddleCenter;
        h.childForceExpandWidth = h.childForceExpandHeight = false;
    });
    ui.Frame();
    // Inner box: x 10..380 (370 wide), y from the top 30..260 (230 high).
    // The row is 155 wide, so it starts 10 + (370 - 155) / 2 = 117.5.
    std::vector<Rect> r = Placed(g);
    // The children are centred in the height one by one: the 50 high one starts at 40 + 90 = 130,
    // the 80 high one at 40 + 75 = 115. The second x is 117.5 + 100 + 5 = 222.5.
    EXPECT_EQ((Rect{117.5f, 40 + (230 - 50) / 2.0f, 100, 50}), r[0]);
    EXPECT_EQ((Rect{222.5f, 40 + (230 - 80) / 2.0f, 50, 80}), r[1]);
}

TEST(Layout, ControlledChildSizesShareTheRowAndFillTheHeight) {
    UiTestScene ui;
    RectTransform* g = Group(ui, {{10, 10}, {10, 10}, {10, 10}});
    // The other two children count as 1 in the split although they ask for nothing, so one share
    // is 380 / 4 = 95 and this child gets 190.
    g->gameObject()->children()[2]->AddComponentWith<LayoutElement>(
        [](LayoutElement& e) { e.flexibleWidth = 2; });
    g->gameObject()->AddComponentWith<HorizontalLayoutGroup>([](HorizontalLayoutGroup& h) {
        h.spacing = 10;
        h.childControlWidth = h.childControlHeight = true;
    });
    ui.Frame();
    // No preferred sizes: 400 - 20 spacing = 380, shared 1 : 1 : 2.
    std::vector<Rect> r = Placed(g);
    // The children's own 10 x 10 sizes play no part once the group controls both axes. The x
    // values step by width plus spacing: 95 + 10 = 105, then 105 + 95 + 10 = 210.
    EXPECT_EQ((Rect{0, 0, 95, 300}), r[0]);
    EXPECT_EQ((Rect{105, 0, 95, 300}), r[1]);
    EXPECT_EQ((Rect{210, 0, 190, 300}), r[2]);

    // Laying out again (the screen shrank, say) starts from the same sizes.
    g->sizeDelta.x = 200;
    LayoutRebuilder::MarkLayoutForRebuild(g);
    ui.Frame();
    // Now 200 - 20 = 180 is shared in four parts of 45. Had the widths of the first pass been
    // taken as wishes, the shares would come out differently.
    EXPECT_EQ((Rect{0, 0, 45, 300}), Placed(g)[0]);
}

TEST(Layout, VerticalGroupStacksFromTheTop) {
    UiTestScene ui;
    RectTransform* g = Group(ui, {{100, 50}, {80, 60}});
    g->gameObject()->AddComponentWith<VerticalLayoutGroup>([](VerticalLayoutGroup& v) {
        v.spacing = 10;
        v.childForceExpandWidth = v.childForceExpandHeight = false;
    });
    ui.Frame();
    std::vector<Rect> r = Placed(g);
    // The first child's top touches the group's top, 300 - 50 = 250. The second lies below it and
    // the gap: 250 - 10 - 60 = 180.
    EXPECT_EQ((Rect{0, 250, 100, 50}), r[0]);
    EXPECT_EQ((Rect{0, 180, 80, 60}), r[1]);
}

TEST(Layout, GridFillsRowsFromTheUpperLeft) {
    UiTestScene ui;
    // The children are 1 x 1, so the 100 x 50 expected below can come from nothing but the cell
    // size.
    RectTransform* g = Group(ui, std::vector<Vector2>(5, Vector2{1, 1}));
    auto* grid = g->gameObject()->AddComponentWith<GridLayoutGroup>([](GridLayoutGroup& gr) {
        gr.cellSize = {100, 50};
        gr.spacing = {10, 5};
        gr.constraint = GridConstraint::FixedColumnCount;
        gr.constraintCount = 2;
    });
    ui.Frame();
    std::vector<Rect> r = Placed(g);
    EXPECT_EQ((Rect{0, 250, 100, 50}), r[0]);
    EXPECT_EQ((Rect{110, 250, 100, 50}), r[1]);
    // A row is 50 + 5 lower than the one before: 250, 195, 140. With two columns the fifth child
    // stands alone in the third row.
    EXPECT_EQ((Rect{0, 195, 100, 50}), r[2]);
    EXPECT_EQ((Rect{0, 140, 100, 50}), r[4]);

    grid->constraint = GridConstraint::Flexible;  // 400 wide: three columns of 110
    // Three cells and two gaps take 320 and a fourth would need 430. The count follows the new
    // constraint without a frame in between.
    EXPECT_EQ(3, grid->ColumnCount(5));
}

TEST(Layout, SkippedChildrenAndChildrenThatComeAndGoRelayTheGroup) {
    UiTestScene ui;
    RectTransform* g = Group(ui, {{100, 10}, {100, 10}, {100, 10}});
    GameObject* second = g->gameObject()->children()[1];
    // Hidden before the group exists, so the first layout already has to skip it.
    second->SetActive(false);
    g->gameObject()->AddComponentWith<HorizontalLayoutGroup>(
        [](HorizontalLayoutGroup& h) { h.childForceExpandWidth = false; });
    ui.Frame();
    EXPECT_EQ(100, Placed(g)[2].x);  // the hidden one takes no place

    second->SetActive(true);
    ui.Frame();
    EXPECT_EQ(100, Placed(g)[1].x);
    EXPECT_EQ(200, Placed(g)[2].x);

    // Ignored is not hidden: the child stays active but gives up its place, and the third moves
    // back to 100.
    second->AddComponentWith<LayoutElement>([](LayoutElement& e) { e.ignoreLayout = true; });
    ui.Frame();
    EXPECT_EQ(100, Placed(g)[2].x);

    Destroy(g->gameObject()->children()[0]);
    // Two frames leave time for the destroyed child to go and for the group to be laid out again.
    ui.Frames(2);
    // Index 0 is now the ignored child and index 1 the former third, the one child left in the
    // row, so it starts at 0.
    EXPECT_EQ(0, g->gameObject()->children()[1]->GetComponent<RectTransform>()->anchoredPosition.x);
}

TEST(Layout, AllHorizontalCallsComeBeforeAnyVerticalOneAndMarksClimbToTheOuterController) {
    UiTestScene ui;
    std::vector<std::string> log;
    RectTransform* outer = UiTestScene::Box("outer", ui.canvasObject, {0, 0, 400, 300});
    RectTransform* inner = UiTestScene::Box("inner", outer->gameObject(), {0, 0, 200, 100});
    RectTransform* leaf = UiTestScene::Box("leaf", inner->gameObject(), {0, 0, 10, 10});
    outer->gameObject()->AddComponentWith<Recorder>([&](Recorder& r) { r.log = &log; });
    inner->gameObject()->AddComponentWith<Recorder>([&](Recorder& r) { r.log = &log; });
    ui.Frame();
    // Widths are settled for the whole tree, parents first, before heights begin, so a height may
    // depend on a final width.
    EXPECT_EQ((std::vector<std::string>{"outer H", "inner H", "outer V", "inner V"}), log);

    log.clear();
    ui.Frame();
    EXPECT_TRUE(log.empty()) << "nothing changed, nothing runs";

    // The leaf has no controller of its own. The mark must pass the inner one and reach the outer,
    // or "outer H" would be missing below.
    LayoutRebuilder::MarkLayoutForRebuild(leaf);
    ui.Frame();
    EXPECT_EQ((std::vector<std::string>{"outer H", "inner H", "outer V", "inner V"}), log);
}

TEST(Layout, AResizedScreenRelaysStretchedGroups) {
    UiTestScene ui;
    RectTransform* g = Group(ui, {{100, 10}, {100, 10}});
    g->Stretch();
    g->gameObject()->AddComponentWith<HorizontalLayoutGroup>([](HorizontalLayoutGroup& h) {
        h.childForceExpandWidth = false;
        h.childAlignment = TextAnchor::UpperRight;
    });
    ui.Frame();
    // Stretched over the canvas, the group is 1280 wide, and two children of 100 set against the
    // right edge start at 1280 - 200.
    EXPECT_EQ(1080, Placed(g)[0].x);
    Canvas::SetScreenSize(1920, 720);  // canvas units: 1280 * sqrt(1.5) wide
    ui.Frame();
    // The scale is no longer 1, so the position is read in canvas units rather than through
    // Placed. Nobody marks the group here: the new screen size alone must cause the layout.
    EXPECT_NEAR(ui.canvas->size().x - 200, g->gameObject()->children()[0]->GetComponent<RectTransform>()->anchoredPosition.x, 1e-3f);
}
