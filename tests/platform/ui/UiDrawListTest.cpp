/*
 * Builds small scenes and compares the list from BuildUiDrawList() with the expected order,
 * rectangles, colours, corners and text runs. The list is built again after a change to the scene,
 * since a list already returned keeps the values of its own call. AddImage puts the name on the
 * GameObject and Order reads it back through an item's source, so draw order is checked as a plain
 * list of names. Coordinates start at the lower left with y upwards, at scale 1 unless a test
 * changes the screen size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiDrawList.h"
#include "tests/platform/ui/UiTestScene.h"

using namespace platform;
using uitest::UiTestScene;

namespace {

std::vector<std::string> Order(const std::vector<UiDrawItem>& items) {
    std::vector<std::string> names;
    for (const UiDrawItem& i : items) names.push_back(i.source->name());
    return names;
}

Image* AddImage(const std::string& name, GameObject* parent, Rect r) {
    return UiTestScene::Box(name, parent, r)->gameObject()->AddComponent<Image>();
}

}  // namespace

TEST(UiDrawList, CanvasesBySortingOrderThenParentsBeforeChildren) {
    // The popup is created before the panel, so creation order alone would list it first;
    // sortingOrder 2 is what moves it to the end.
    UiTestScene ui;
    GameObject* over = GameObject::Create("Over");
    over->AddComponentWith<Canvas>([](Canvas& c) { c.sortingOrder = 2; });
    AddImage("popup", over, {0, 0, 10, 10});
    Image* panel = AddImage("panel", ui.canvasObject, {0, 0, 10, 10});
    AddImage("icon", panel->gameObject(), {0, 0, 10, 10});
    AddImage("footer", ui.canvasObject, {0, 0, 10, 10});
    // Two ways to leave the list: "hidden" has its whole GameObject inactive, "off" only its Image
    // disabled.
    AddImage("hidden", ui.canvasObject, {0, 0, 10, 10})->gameObject()->SetActive(false);
    AddImage("off", ui.canvasObject, {0, 0, 10, 10})->SetEnabled(false);
    EXPECT_EQ((std::vector<std::string>{"panel", "icon", "footer", "popup"}), Order(BuildUiDrawList()));

    over->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ((std::vector<std::string>{"panel", "icon", "footer"}), Order(BuildUiDrawList()));
}

TEST(UiDrawList, GroupsFadeAndBarsShowTheirFilledPart) {
    UiTestScene ui;
    GameObject* dialog = UiTestScene::Box("dialog", ui.canvasObject, {0, 0, 400, 300})->gameObject();
    dialog->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Image* bar = AddImage("bar", dialog, {100, 50, 200, 20});
    bar->sprite = "barra";
    bar->color = {1, 0, 0, 0.8f};
    bar->type = ImageType::Filled;
    bar->fillAmount = 0.25f;
    auto* label = UiTestScene::Box("label", dialog, {0, 0, 400, 40})->gameObject()->AddComponent<Text>();
    label->text = "<color=#00FF00>1</color>/4";
    label->fontSize = 20;
    label->alignment = TextAnchor::MiddleCenter;

    // Twice the scene's 1280 x 720, hence scale 2. The size is static, and UiTestScene's
    // destructor puts it back for the next test.
    Canvas::SetScreenSize(2560, 1440);
    std::vector<UiDrawItem> items = BuildUiDrawList();
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(UiDrawItem::Kind::Image, items[0].kind);
    EXPECT_EQ("barra", items[0].sprite);
    // The whole bar is (200, 100, 400, 40) in pixels; a quarter filled keeps 100 of its 400 width,
    // and uv is cut to the same quarter so the sprite is cropped, not squeezed.
    EXPECT_EQ((Rect{200, 100, 100, 40}), items[0].rect);
    EXPECT_EQ((Rect{0, 0, 0.25f, 1}), items[0].uv);
    // The image's own alpha times the group's: 0.8 x 0.5 = 0.4.
    EXPECT_FLOAT_EQ(0.4f, items[0].color.a);

    EXPECT_EQ(UiDrawItem::Kind::Text, items[1].kind);
    EXPECT_EQ(TextAnchor::MiddleCenter, items[1].alignment);
    ASSERT_EQ(2u, items[1].runs.size());
    EXPECT_FLOAT_EQ(40, items[1].runs[0].size) << "pixels at scale 2";
    EXPECT_EQ((Color{0, 1, 0, 0.5f}), items[1].runs[0].color);
    EXPECT_EQ((Color{1, 1, 1, 0.5f}), items[1].runs[1].color);

    // Origin 1 of a vertical fill is the top: half of the 40 pixels remains, from y = 100 + 20 up.
    bar->fillOrigin = 1;
    bar->fillMethod = FillMethod::Vertical;
    bar->fillAmount = 0.5f;
    EXPECT_EQ((Rect{200, 120, 400, 20}), BuildUiDrawList()[0].rect);
    bar->fillAmount = 0;
    EXPECT_EQ(1u, BuildUiDrawList().size()) << "an empty bar draws nothing";
}

TEST(UiDrawList, ATurnedImageAndTheChildrenOfATurnedParentTurnAboutTheirPivots) {
    UiTestScene ui;
    // A 100 x 20 bar whose pivot is its centre (150, 110), turned a quarter to the left.
    Image* bar = AddImage("bar", ui.canvasObject, {150, 110, 100, 20});
    // Box placed a lower-left pivot at (150, 110). The position stays with the pivot, so centring
    // it moves the rectangle to x 100..200, y 100..120.
    bar->rectTransform()->pivot = {0.5f, 0.5f};
    Image* tip = AddImage("tip", bar->gameObject(), {0, 0, 10, 10});
    std::vector<UiDrawItem> flat = BuildUiDrawList();
    ASSERT_EQ(2u, flat.size());
    EXPECT_FALSE(flat[0].rotated);
    // Corners run from the bottom left through bottom right and top right to top left; the turned
    // ones below keep that order.
    EXPECT_EQ((std::array<Vector2, 4>{Vector2{100, 100}, Vector2{200, 100}, Vector2{200, 120}, Vector2{100, 120}}),
              flat[0].corners);

    bar->gameObject()->transform().localRotation = Quaternion::Euler({0, 0, 90});
    std::vector<UiDrawItem> turned = BuildUiDrawList();
    ASSERT_EQ(2u, turned.size());
    EXPECT_TRUE(turned[0].rotated);
    EXPECT_EQ(flat[0].rect, turned[0].rect) << "layout and pointer keep the unturned rectangle";
    // Its bottom-left corner goes to the bottom-right: (100, 100) about (150, 110).
    const Vector2 want[4] = {{160, 60}, {160, 160}, {140, 160}, {140, 60}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(want[i].x, turned[0].corners[static_cast<size_t>(i)].x, 1e-3) << i;
        EXPECT_NEAR(want[i].y, turned[0].corners[static_cast<size_t>(i)].y, 1e-3) << i;
    }
    // The child is carried round its parent's pivot as well.
    EXPECT_TRUE(turned[1].rotated);
    // A quarter turn left sends an offset (dx, dy) to (-dy, dx). The tip's corner (100, 100) is
    // (-50, -10) from the bar's pivot, so it lands on (160, 60).
    Vector2 c0 = flat[1].corners[0], r0 = turned[1].corners[0];
    EXPECT_NEAR(150 - (c0.y - 110), r0.x, 1e-3);
    EXPECT_NEAR(110 + (c0.x - 150), r0.y, 1e-3);
    EXPECT_EQ(tip->gameObject(), turned[1].source);
}

// A strip scrolled past its viewport: what crosses the viewport's edge is
// neither drawn nor pressed; what lies wholly inside is both.
TEST(UiDrawList, AMaskShowsAndPressesOnlyWhatLiesWhollyInsideIt) {
    UiTestScene ui;
    // On screen the viewport spans x 100..400 and y 100..160; the strip starts at x = 50.
    GameObject* viewport = UiTestScene::Box("viewport", ui.canvasObject, {100, 100, 300, 60})->gameObject();
    viewport->AddComponent<RectMask>();
    GameObject* strip = UiTestScene::Box("strip", viewport, {-50, 0, 600, 60})->gameObject();
    int inside = 0, crossing = 0, beyond = 0;
    UiTestScene::AddButton("crossing", strip, {0, 5, 100, 50}, &crossing);  // 50..150 on screen
    UiTestScene::AddButton("inside", strip, {150, 5, 100, 50}, &inside);    // 200..300
    UiTestScene::AddButton("beyond", strip, {420, 5, 100, 50}, &beyond);    // 470..570
    EXPECT_EQ((std::vector<std::string>{"inside"}), Order(BuildUiDrawList()));
    ui.Tap({250, 130}, {250, 130});
    // This point is within both the viewport and the visible part of "crossing", so only the
    // wholly-inside rule keeps the click from counting.
    ui.Tap({120, 130}, {120, 130});
    ui.Tap({390, 130}, {390, 130});
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(crossing, 0);
    EXPECT_EQ(beyond, 0);

    viewport->GetComponent<RectMask>()->SetEnabled(false);
    EXPECT_EQ((std::vector<std::string>{"crossing", "inside", "beyond"}), Order(BuildUiDrawList()));
}
