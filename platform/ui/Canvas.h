#pragma once
// The root of a UI tree: a screen-space overlay as large as the screen, scaled
// from a reference size; CanvasGroup fades or freezes a branch; GraphicRaycaster
// lets a canvas receive the pointer.
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class Canvas : public Component {
public:
    Canvas() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Root canvases draw in ascending order (later ones on top; ties by creation).
    int sortingOrder = 0;
    // The size the UI was made for; the canvas scales to the screen from it,
    // matching width (0), height (1) or a blend of both in between.
    Vector2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;

    // The screen in pixels: 1280 x 720 until the window says otherwise.
    static void SetScreenSize(int width, int height);
    static Vector2 ScreenSize();

    float scaleFactor() const;
    // The canvas in its own units: the screen divided by the scale factor.
    Vector2 size() const { return ScreenSize() / scaleFactor(); }
    // False for a canvas nested inside another one (it then places like any rect).
    bool isRootCanvas() const;

protected:
    void Awake() override;
};

class CanvasGroup : public Component {
public:
    CanvasGroup() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Stops the groups above this one from counting.
    bool ignoreParentGroups = false;

    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // What the enabled groups on `object` and above it make of it.
    static Effect Evaluate(const GameObject* object);
};

// Shows only what lies wholly inside its object's rectangle: a graphic under it
// that would cross the edge is neither drawn nor pressed (a strip of buttons
// scrolled past the edge of its viewport).
class RectMask : public Component {
public:
    RectMask() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
};

// A canvas (or a branch under one) receives pointer presses only through its
// nearest GraphicRaycaster, and only while that is enabled.
class GraphicRaycaster : public Component {
public:
    GraphicRaycaster() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
};

}  // namespace platform
