#include "services/LayoutSizeHandler.h"

namespace game {

using platform::RectAxis;
using platform::RectTransform;

void LayoutSizeHandler::Awake() {
    _horizontalLayout = GetComponent<platform::HorizontalLayoutGroup>();
    _verticalLayout = GetComponent<platform::VerticalLayoutGroup>();
    _isHorizontal = static_cast<bool>(_horizontalLayout);
}

void LayoutSizeHandler::Start() {
    platform::HorizontalOrVerticalLayoutGroup* group =
        _isHorizontal ? static_cast<platform::HorizontalOrVerticalLayoutGroup*>(_horizontalLayout.Get())
                      : _verticalLayout.Get();
    auto* rt = GetComponent<RectTransform>();
    // Without a group there is no axis to size along.
    if (!group || !rt) return;
    _axisLength += group->spacing;
    const float length =
        _axisLength * static_cast<float>(gameObject()->children().size()) + _extraOffset;
    rt->SetSizeWithCurrentAnchors(_isHorizontal ? RectAxis::Horizontal : RectAxis::Vertical, length);
    const platform::Vector2 size = rt->rect().size();
    // UI objects are placed by their rectangle, so its anchored position stands
    // for the local position.
    rt->anchoredPosition = _isHorizontal ? platform::Vector2{-size.x / 2, rt->anchoredPosition.y}
                                         : platform::Vector2{rt->anchoredPosition.x, -size.y / 2};
}

}  // namespace game
