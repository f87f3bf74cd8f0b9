#pragma once
// Small layout helpers over rect transforms.
#include "platform/ui/RectTransform.h"

namespace platform {

struct RectTransformExtensions {
    // Moves the top edge `top` units below the top of the anchors (the upper
    // right offset becomes (its x, -top)); the other edges stay.
    static void SetTop(RectTransform& rt, float top) { rt.SetOffsetMax({rt.offsetMax().x, -top}); }
};

}  // namespace platform
