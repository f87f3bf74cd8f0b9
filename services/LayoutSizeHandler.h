#pragma once
// Sizes a scrolling list's content once, from the item length and the child count
// of the row or column layout group on the same object.
#include "platform/engine/GameObject.h"
#include "platform/ui/LayoutGroup.h"

namespace game {

class LayoutSizeHandler : public platform::Component {
public:
    LayoutSizeHandler() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    float _axisLength = 88;
    float _extraOffset = 0;
    bool _isHorizontal = false;
    platform::Ref<platform::HorizontalLayoutGroup> _horizontalLayout;
    platform::Ref<platform::VerticalLayoutGroup> _verticalLayout;

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace game
