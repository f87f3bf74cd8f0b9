#pragma once
// The terms agreement. Its text is the scene's; yes runs the caller's action,
// which decides what comes next.
#include <functional>

#include "platform/ui/Text.h"
#include "services/PopupBase.h"

namespace game {

class PopupAgreement : public PopupBase {
public:
    platform::Ref<platform::Text> menuText;
    std::function<void()> confirmed;

    void OnConfirmation() {
        if (!TakeAction()) return;
        PlayClick();
        if (confirmed) confirmed();
    }
    void OnDenegate() {
        if (!TakeAction()) return;
        PlayClick();
        CloseIfStillOpen(Openings());
    }
};

}  // namespace game
