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
    UiTestScene ui;
    GameObject* over = GameObject::Create("Over");
    over->AddComponentWith<Canvas>([](Canvas& c) { c.sortingOrder = 2; });
    AddImage("popup", over, {0, 0, 10, 10});
    Image* panel = AddImage("panel", ui.canvasObject, {0, 0, 10, 10});
    AddImage("icon", panel->gameObject(), {0, 0, 10, 10});
    AddImage("footer", ui.canvasObject, {0, 0, 10, 10});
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

    Canvas::SetScreenSize(2560, 1440);
    std::vector<UiDrawItem> items = BuildUiDrawList();
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(UiDrawItem::Kind::Image, items[0].kind);
    EXPECT_EQ("barra", items[0].sprite);
    EXPECT_EQ((Rect{200, 100, 100, 40}), items[0].rect);
    EXPECT_EQ((Rect{0, 0, 0.25f, 1}), items[0].uv);
    EXPECT_FLOAT_EQ(0.4f, items[0].color.a);

    EXPECT_EQ(UiDrawItem::Kind::Text, items[1].kind);
    EXPECT_EQ(TextAnchor::MiddleCenter, items[1].alignment);
    ASSERT_EQ(2u, items[1].runs.size());
    EXPECT_FLOAT_EQ(40, items[1].runs[0].size) << "pixels at scale 2";
    EXPECT_EQ((Color{0, 1, 0, 0.5f}), items[1].runs[0].color);
    EXPECT_EQ((Color{1, 1, 1, 0.5f}), items[1].runs[1].color);

    bar->fillOrigin = 1;
    bar->fillMethod = FillMethod::Vertical;
    bar->fillAmount = 0.5f;
    EXPECT_EQ((Rect{200, 120, 400, 20}), BuildUiDrawList()[0].rect);
    bar->fillAmount = 0;
    EXPECT_EQ(1u, BuildUiDrawList().size()) << "an empty bar draws nothing";
}
