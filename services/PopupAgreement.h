#pragma once
// The terms agreement. Its text is the scene's; yes runs the caller's action,
// which decides what comes next, and no closes the dialog. The two buttons
// answer independently: a yes whose action opens nothing leaves no usable.
#include <functional>

#include "platform/ui/Text.h"
#include "services/PopupBase.h"

namespace game {

class PopupAgreement : public PopupBase {
public:
    platform::Ref<platform::Text> menuText;
    std::function<void()> confirmed;

    void OnConfirmation();
    void OnDenegate();
};

}  // namespace game
