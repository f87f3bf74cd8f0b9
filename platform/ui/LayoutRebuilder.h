#pragma once
// The layout pass. Components that place rectangles implement ILayoutController;
// a change marks a rectangle for rebuild, and once a frame, before drawing, every
// marked layout runs: first SetLayoutHorizontal on all its controllers (parents
// before children), then SetLayoutVertical on all of them.
//
// A mark climbs to the topmost ancestor that has a controller, so a child that
// appears, goes or changes size re-runs the group that places it. Objects mark
// themselves when their RectTransform is enabled or disabled (created, shown,
// hidden, destroyed), layout groups and elements when enabled or disabled, and a
// canvas when the screen size changes; code that changes sizes, fields of a group
// or parents by hand calls MarkLayoutForRebuild. Marks made during the pass are
// ignored, as the pass itself moves rectangles.
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

class LayoutRebuilder {
public:
    static void MarkLayoutForRebuild(RectTransform* rect);
    // Runs the layout of `rect` (with its controllers below it) right now.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
    // Runs every marked layout; the engine's draw phase calls it, and so does the
    // draw list, so what is drawn is laid out.
    static void RunPending();
    static bool IsPending();
    // Makes sure the pass runs in this engine's frames.
    static void HookEngine();
};

// Per-child settings for layout groups: sizes they should use, or leave it out.
class LayoutElement : public Component {
public:
    LayoutElement() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    bool ignoreLayout = false;
    float preferredWidth = -1;  // -1: the child's current size
    float preferredHeight = -1;
    float flexibleWidth = -1;  // a share of left-over space, with control of child size
    float flexibleHeight = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
