/*
 * Gives a graphic a RectTransform when it wakes and works out which part of an image's rectangle a
 * fill shows.
 */
#include "platform/ui/Graphic.h"

namespace platform {

void Graphic::Awake() { RectTransform::Of(gameObject()); }

Rect Image::FilledFraction() const {
    if (type != ImageType::Filled) return {0, 0, 1, 1};
    float f = Clamp01(fillAmount);
    // Any non-zero fillOrigin fills from the far edge: with fillAmount 0.3 the part starts at 0.7
    // and ends at 1.
    float start = fillOrigin == 0 ? 0.0f : 1.0f - f;
    return fillMethod == FillMethod::Horizontal ? Rect{start, 0, f, 1} : Rect{0, start, 1, f};
}

}  // namespace platform
