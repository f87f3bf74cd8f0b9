/*
 * Keeps one screen size for all canvases, derives each canvas's scale from it, and combines the
 * CanvasGroups found on the way up the parents. Scale and group effect are worked out anew at each
 * call, so changed fields count at once.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/ui/LayoutRebuilder.h"

namespace platform {
namespace {
Vector2& Screen() {
    static Vector2 size{1280, 720};
    return size;
}
}  // namespace

void Canvas::SetScreenSize(int width, int height) {
    // At least 1 pixel each way, since log2 of 0 in scaleFactor would be minus infinity.
    Screen() = {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
}

Vector2 Canvas::ScreenSize() { return Screen(); }

float Canvas::scaleFactor() const {
    Vector2 screen = ScreenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // Blended in log space, so a screen twice as wide and half as high is 1 at 0.5.
    float w = std::log2(screen.x / referenceResolution.x);
    float h = std::log2(screen.y / referenceResolution.y);
    // For 2560 x 720 against 1280 x 720, w is 1 and h is 0; a match of 0.5 gives 2^0.5, about
    // 1.41.
    return std::exp2(Lerp(w, h, Clamp01(matchWidthOrHeight)));
}

bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Awake() {
    RectTransform::Of(gameObject());
    LayoutRebuilder::HookEngine();
}

CanvasGroup::Effect CanvasGroup::Evaluate(const GameObject* object) {
    Effect e;
    for (const GameObject* o = object; o; o = o->parent()) {
        bool stop = false;
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            // A disabled group neither contributes nor stops the climb.
            if (!g->enabled()) continue;
            e.alpha *= g->alpha;
            e.interactable = e.interactable && g->interactable;
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Checked after the whole object, so other groups beside the one that ignores its parents
        // still count.
        if (stop) break;
    }
    return e;
}

}  // namespace platform
