#pragma once
// The yes/no question with a banner ad at the centre of the screen (the quit
// question of the menu).
#include <functional>

#include "platform/ui/Text.h"
#include "services/PopupBase.h"

namespace game {

class PopupComfirmAd : public PopupBase {
public:
    platform::Ref<platform::Text> menuText;
    std::function<void()> confirme;
    std::function<void()> denegate;

    void OpenPopup() override;
    void ClosePopup() override;
    // A forced close removes the banner too: nothing else would.
    void ForceClosePopup() override;

    void OnConfirmation() { Answer(confirme); }
    void OnDenegate() { Answer(denegate); }

private:
    void Answer(const std::function<void()>& action);
};

}  // namespace game
