#pragma once
// Makes room for a banner once its height is known: a black filler takes the
// banner's size, any other element has its top edge pushed down by it. Until
// the ads client has measured the banner, the element stays as laid out.
#include "platform/engine/GameObject.h"

namespace game {

class UIBannerHeightAdapter : public platform::Component {
public:
    UIBannerHeightAdapter() { wantsLateUpdate_ = false; }
    bool isBlackFiller = false;
    static constexpr float kAnchoRelleno = 720;

protected:
    void Update() override;
};

}  // namespace game
