/*
 * Checks how a Slider turns set values and pointer positions into a value within its range, a fill
 * width and change events. SliderScene builds a track 200 pixels wide for the range 0 to 10, so 20
 * pixels are one unit, and logs the values notified. Values set from code act at once, while the
 * pointer needs a frame per step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Slider.h"
#include "tests/platform/ui/UiTestScene.h"

using namespace platform;
using uitest::UiTestScene;

namespace {

struct SliderScene : UiTestScene {
    std::vector<float> changes;
    RectTransform* fill = nullptr;
    Slider* slider = nullptr;
    SliderScene() {
        // A 200-wide track at x 100..300; the fill lives in a child area of the same size.
        RectTransform* track = Box("Slider", canvasObject, {100, 100, 200, 20});
        track->gameObject()->AddComponent<Image>();
        RectTransform* area = Box("Fill Area", track->gameObject(), {0, 0, 200, 20});
        fill = RectTransform::Of(GameObject::Create("Fill", area->gameObject()));
        // The fill lies over the track, so it is taken out of the pointer's way and the press
        // lands on the track.
        fill->gameObject()->AddComponent<Image>()->raycastTarget = false;
        // With no size of its own the fill is as large as its anchors span, so its width follows
        // from the anchors.
        fill->sizeDelta = {0, 0};
        slider = track->gameObject()->AddComponentWith<Slider>([&](Slider& s) {
            s.minValue = 0;
            s.maxValue = 10;
            s.fillRect = fill;
        });
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }
};

}  // namespace

TEST(Slider, ValuesAreClampedRoundedAndNotifiedOnlyWhenAsked) {
    SliderScene ui;
    ui.slider->SetValueWithoutNotify(4);
    EXPECT_TRUE(ui.changes.empty());
    EXPECT_FLOAT_EQ(4, ui.slider->value());
    EXPECT_FLOAT_EQ(0.4f, ui.slider->normalizedValue());
    // 4 of 10 is 0.4 of the track, 80 of 200 pixels, although no event was raised.
    EXPECT_EQ((Rect{100, 100, 80, 20}), ui.fill->ScreenRect());

    ui.slider->SetValue(4);   // no change, no event
    ui.slider->SetValue(25);  // clamped to 10
    ui.slider->wholeNumbers = true;
    ui.slider->SetValue(3.6f);
    // 25 is held at 10, and 3.6 is rounded to 4 because wholeNumbers was switched on before it.
    EXPECT_EQ((std::vector<float>{10, 4}), ui.changes);
}

TEST(Slider, PressAndDragSetTheValueFromThePointer) {
    SliderScene ui;
    InputFeed::BeginFrame();
    InputFeed::MouseMove({150, 110});
    InputFeed::MouseButtonDown(0);
    ui.Frame();
    // The pointer is 50 pixels into the track: 50 / 200 of 10 is 2.5.
    EXPECT_FLOAT_EQ(2.5f, ui.slider->value());
    InputFeed::BeginFrame();
    // The button is still down from the frame before, so this move is a drag, and it keeps hold
    // beyond the track's end at 300.
    InputFeed::MouseMove({400, 110});  // dragged past the end
    ui.Frame();
    EXPECT_FLOAT_EQ(10, ui.slider->value());
    InputFeed::BeginFrame();
    InputFeed::MouseButtonUp(0);
    ui.Frame();
    EXPECT_EQ((std::vector<float>{2.5f, 10}), ui.changes);

    ui.slider->interactable = false;
    // A working slider would go to 0.5 here.
    ui.Tap({110, 110});
    EXPECT_FLOAT_EQ(10, ui.slider->value());
}
