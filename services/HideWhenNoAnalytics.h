#pragma once
// Hides its object as soon as it is created: the analytics consent it stood for
// is not offered.
#include "platform/engine/GameObject.h"

namespace game {

class HideWhenNoAnalytics : public platform::Component {
public:
    HideWhenNoAnalytics() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

protected:
    void Awake() override { gameObject()->SetActive(false); }
};

}  // namespace game
