#pragma once
// What a UI tree shows: Graphic is the base (colour, whether it takes the
// pointer); Image is a sprite or a plain coloured box, optionally filled in part.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class Graphic : public Component {
public:
    Graphic() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    Color color = Color::White();
    // Takes pointer presses (and hides what lies behind it from them).
    bool raycastTarget = true;

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }

protected:
    void Awake() override;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic {
public:
    // Empty: a plain box of `color`.
    std::string sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // 0 fills from the left (or bottom), 1 from the right (or top).
    int fillOrigin = 0;
    float fillAmount = 1;

    // The shown part of the rectangle, as fractions of it (the sprite's uv too).
    Rect FilledFraction() const;
};

}  // namespace platform
