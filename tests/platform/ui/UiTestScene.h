#pragma once
// A UI scene for tests: an engine, a 1280 x 720 canvas (scale 1) that takes the
// pointer, an EventSystem, and helpers for boxes, buttons and taps.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace uitest {

using namespace platform;

class UiTestScene {
public:
    UiTestScene() {
        InputFeed::Reset();
        Canvas::SetScreenSize(1280, 720);
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        raycaster = canvasObject->AddComponent<GraphicRaycaster>();
        eventSystem = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    ~UiTestScene() {
        Canvas::SetScreenSize(1280, 720);
        InputFeed::Reset();
    }

    // A rectangle whose lower-left corner sits at (x, y) of its parent's lower-left.
    static RectTransform* Box(const std::string& name, GameObject* parent, Rect r) {
        GameObject* o = GameObject::Create(name, parent);
        RectTransform* rt = RectTransform::Of(o);
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        return rt;
    }
    // An image with a button; counts its clicks in `clicks` when given.
    static Button* AddButton(const std::string& name, GameObject* parent, Rect r, int* clicks = nullptr) {
        RectTransform* rt = Box(name, parent, r);
        rt->gameObject()->AddComponent<Image>();
        auto* b = rt->gameObject()->AddComponent<Button>();
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    void Frame() { engine.Step(1.0 / 60); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // The left mouse button down at `at` in one frame and up in the next.
    void Tap(Vector2 at, Vector2 releaseAt) {
        InputFeed::BeginFrame();
        InputFeed::MouseMove(at);
        InputFeed::MouseButtonDown(0);
        Frame();
        InputFeed::BeginFrame();
        InputFeed::MouseMove(releaseAt);
        InputFeed::MouseButtonUp(0);
        Frame();
    }
    void Tap(Vector2 at) { Tap(at, at); }

    Engine engine;
    GameObject* canvasObject;
    Canvas* canvas;
    GraphicRaycaster* raycaster;
    EventSystem* eventSystem;
};

}  // namespace uitest
