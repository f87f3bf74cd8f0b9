/*
 * Funnels value changes from code and pointer alike through Set, which limits the value, stores
 * it, moves the anchors and then notifies. A pointer position becomes a fraction of the track and
 * then a value; UpdateVisuals goes back from value to fraction to anchors. Both paths must flip
 * reversed directions the same way, or the handle would leave the pointer.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace platform {

void Slider::Awake() {
    Selectable::Awake();
    Set(value_, false);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    // minValue may be above maxValue, but std::clamp needs its bounds in order.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != value_;
    value_ = v;
    // Runs even for an unchanged value, since the range or direction may have changed.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // Also works for a falling range: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
    return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) { SetValue(Lerp(minValue, maxValue, Clamp01(n))); }

void Slider::SetFromScreen(Vector2 screen) {
    // The fill's parent is the track the value runs along; else the handle's, else ours.
    RectTransform* area = nullptr;
    if (RectTransform* f = fillRect.Get()) area = f->parentRect();
    if (!area)
        if (RectTransform* h = handleRect.Get()) area = h->parentRect();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Rect r = area->ScreenRect();
    bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    float length = vertical ? r.height : r.width;
    if (length <= 0) return;
    float n = vertical ? (screen.y - r.y) / length : (screen.x - r.x) / length;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::UpdateVisuals() {
    int axis = (direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom) ? 1 : 0;
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    float n = normalizedValue();
    if (RectTransform* f = fillRect.Get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        // At n = 0.25 a reversed fill spans 0.75 to 1, a normal one 0 to 0.25.
        if (reversed)
            SetAxisOf(lo, axis, 1 - n);
        else
            SetAxisOf(hi, axis, n);
        f->SetAnchors(lo, hi);
    }
    if (RectTransform* h = handleRect.Get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        float at = reversed ? 1 - n : n;
        SetAxisOf(lo, axis, at);
        SetAxisOf(hi, axis, at);
        h->SetAnchors(lo, hi);
    }
}

}  // namespace platform
