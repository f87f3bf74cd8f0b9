#pragma once
// The notice: a text and one button (OK or cancel, or none for waits). A notice
// opened as not closable refuses every close but its own button's.
#include <functional>

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/PopupBase.h"

namespace game {

class PopupMessage : public PopupBase {
public:
    platform::Ref<platform::Text> menuText;
    platform::Ref<platform::Button> buttonObject;
    std::function<void()> doSomething;

    void ClosePopup() override;
    // The notice's own button closes it, during the lock and even when it was
    // opened as not closable.
    void CloseButton();
};

}  // namespace game
