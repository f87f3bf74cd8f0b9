/*
 * Sends simulated mouse and touch input to small canvases and checks which control reacts. Raw
 * input follows a fixed order: InputFeed::BeginFrame opens a frame, the pointer events are fed in,
 * and ui.Frame lets the event system act on them. Tap does a press and release in one call and
 * accepts a separate release point. Buttons add to the counters passed to AddButton, so the counts
 * show where a click landed, or that it was swallowed.
 */
#include <gtest/gtest.h>

#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestScene.h"

using namespace platform;
using uitest::UiTestScene;

namespace {

// Two buttons that overlap in 150..200 (x), both 100..200 high; "Front" is drawn later.
struct Overlap : UiTestScene {
    // Member order matters here: the counters must exist before their addresses are passed on, and
    // Back must be added before Front so that Front lies on top.
    int back = 0, front = 0;
    Button* backButton = AddButton("Back", canvasObject, {100, 100, 100, 100}, &back);
    Button* frontButton = AddButton("Front", canvasObject, {150, 100, 100, 100}, &front);
    Vector2 both{175, 150}, backOnly{120, 150}, nowhere{600, 600};
};

}  // namespace

TEST(EventSystem, MouseAndTouchClicksGoToTheTopmostControlOnly) {
    Overlap ui;
    ui.Tap(ui.both);
    EXPECT_EQ(0, ui.back);
    EXPECT_EQ(1, ui.front);
    ui.Tap(ui.backOnly);
    EXPECT_EQ(1, ui.back);

    // The press and the release go into separate frames and share finger id 3, which ties them
    // together.
    InputFeed::BeginFrame();
    InputFeed::TouchDown(3, ui.both);
    ui.Frame();
    InputFeed::BeginFrame();
    InputFeed::TouchUp(3, ui.both);
    ui.Frame();
    EXPECT_EQ(2, ui.front);
    EXPECT_EQ(1, ui.back);
}

TEST(EventSystem, ALabelOnAButtonClicksItAndAnImageOverItSwallowsThePress) {
    Overlap ui;
    // The label covers its parent button, so the press hits the text first and is handed up to the
    // button.
    RectTransform* label = UiTestScene::Box("label", ui.frontButton->gameObject(), {0, 0, 100, 100});
    label->gameObject()->AddComponent<Text>()->text = "OK";
    ui.Tap(ui.both);
    EXPECT_EQ(1, ui.front);

    // A full-screen blocker drawn on top, as a transition puts up.
    RectTransform* blocker = UiTestScene::Box("blocker", ui.canvasObject, {0, 0, 1280, 720});
    // The image has no click handler, yet being the topmost graphic it takes the press, so neither
    // counter moves.
    auto* image = blocker->gameObject()->AddComponent<Image>();
    ui.Tap(ui.both);
    EXPECT_EQ(1, ui.front);
    EXPECT_EQ(0, ui.back);

    image->raycastTarget = false;  // seen, but lets the pointer through
    ui.Tap(ui.both);
    EXPECT_EQ(2, ui.front);
}

TEST(EventSystem, ARaycasterSwitchedOffLetsItsCanvasReceiveNothing) {
    Overlap ui;
    GameObject* top = GameObject::Create("TopCanvas");
    // The higher sorting order puts this canvas in front, and its popup button covers the whole
    // screen.
    top->AddComponentWith<Canvas>([](Canvas& c) { c.sortingOrder = 5; });
    auto* topRaycaster = top->AddComponent<GraphicRaycaster>();
    int popup = 0;
    UiTestScene::AddButton("Popup", top, {0, 0, 1280, 720}, &popup);

    ui.Tap(ui.both);
    EXPECT_EQ(1, popup);
    EXPECT_EQ(0, ui.front);

    // Only the raycaster is switched off; the popup button itself stays in place.
    topRaycaster->SetEnabled(false);
    ui.Tap(ui.both);
    EXPECT_EQ(1, popup);
    EXPECT_EQ(1, ui.front) << "the canvas below gets the press";
}

TEST(EventSystem, ControlsThatCannotBeUsedIgnoreClicksWithoutPassingThemOn) {
    Overlap ui;
    ui.frontButton->interactable = false;
    ui.Tap(ui.both);
    // A click made from code respects interactable just as a pointer click does.
    ui.frontButton->Click();
    EXPECT_EQ(0, ui.front);
    EXPECT_EQ(0, ui.back) << "the disabled button still covers the one behind";

    ui.frontButton->interactable = true;
    auto* group = ui.frontButton->gameObject()->AddComponent<CanvasGroup>();
    // A group that is not interactable disables the button but still blocks what is behind it,
    // like the button's own flag.
    group->interactable = false;
    ui.Tap(ui.both);
    EXPECT_EQ(0, ui.front);
    group->blocksRaycasts = false;  // now the press falls through to the back button
    ui.Tap(ui.both);
    EXPECT_EQ(1, ui.back);

    // The group has to go, or it would still keep the final tap from reaching the front button.
    Destroy(group);
    ui.frontButton->gameObject()->SetActive(false);
    ui.Tap(ui.both);
    EXPECT_EQ(2, ui.back);
    ui.frontButton->gameObject()->SetActive(true);
    ui.Tap(ui.both);
    EXPECT_EQ(1, ui.front);
}

TEST(EventSystem, AClickNeedsTheReleaseOverTheSameControl) {
    Overlap ui;
    // First a press on Front released over nothing, then a press on Back released over Front.
    // Neither pair counts as a click for either button.
    ui.Tap(ui.both, ui.nowhere);
    ui.Tap(ui.backOnly, ui.both);
    EXPECT_EQ(0, ui.front);
    EXPECT_EQ(0, ui.back);
    // The release clears the pressed state even when no click results.
    EXPECT_FALSE(ui.frontButton->isPressed());
}

TEST(EventSystem, PointerOverUiQueryFollowsTheGraphicsAndGoesWithTheEventSystem) {
    Overlap ui;
    InputFeed::BeginFrame();
    InputFeed::MouseMove(ui.backOnly);
    InputFeed::TouchDown(4, ui.nowhere);
    ui.Frame();
    // Id -1 asks about the mouse; other ids name fingers, and an unknown finger gives false.
    EXPECT_TRUE(Input::IsPointerOverUi(-1));
    EXPECT_FALSE(Input::IsPointerOverUi(4));
    EXPECT_FALSE(Input::IsPointerOverUi(9)) << "no such finger";

    InputFeed::BeginFrame();
    InputFeed::MouseMove(ui.nowhere);
    InputFeed::TouchMove(4, ui.both);
    ui.Frame();
    EXPECT_FALSE(Input::IsPointerOverUi(-1));
    EXPECT_TRUE(Input::IsPointerOverUi(4));

    // Finger 4 still rests on a button, so the false answer below comes from the missing event
    // system.
    Destroy(ui.eventSystem->gameObject());
    ui.Frame();
    EXPECT_FALSE(Input::IsPointerOverUi(4));
}

TEST(EventSystem, ClickObjectPressesTheCentreAsAPointerWould) {
    Overlap ui;
    // Front's centre is (200, 150), where no other control lies above it, so the press arrives and
    // the call returns true.
    EXPECT_TRUE(ui.eventSystem->ClickObject("Front"));
    EXPECT_EQ(1, ui.front);
    // The back button's centre (150, 150) lies under the front one.
    EXPECT_FALSE(ui.eventSystem->ClickObject("Back"));
    EXPECT_EQ(0, ui.back);
    EXPECT_FALSE(ui.eventSystem->ClickObject("Missing"));
}

TEST(EventSystem, AThrowingListenerIsLoggedAndLaterClicksStillWork) {
    Overlap ui;
    ui.frontButton->onClick.AddListener([] { throw std::runtime_error("boom"); });
    LogCapture log;
    ui.Tap(ui.both);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
    // The exception must not leave the event system stuck in the middle of a press.
    ui.Tap(ui.backOnly);
    EXPECT_EQ(1, ui.back);
}

TEST(Toggle, FlipsOnClickAndShowsItsMark) {
    UiTestScene ui;
    RectTransform* rt = UiTestScene::Box("toggle", ui.canvasObject, {0, 0, 50, 50});
    rt->gameObject()->AddComponent<Image>();
    auto* mark = UiTestScene::Box("mark", rt->gameObject(), {0, 0, 50, 50})->gameObject()->AddComponent<Image>();
    // The mark covers the whole toggle, so it is taken out of hit testing and the press lands on
    // the toggle's own image.
    mark->raycastTarget = false;
    auto* toggle = rt->gameObject()->AddComponentWith<Toggle>([&](Toggle& t) { t.graphic = mark; });
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    // A new toggle is off, so its mark starts out disabled.
    EXPECT_FALSE(mark->enabled());
    ui.Tap({25, 25});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(mark->enabled());
    // The silent change adds no entry, so the list holds only the value from the tap.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ((std::vector<bool>{true}), seen);
}
