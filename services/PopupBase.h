#pragma once
// The base of every dialog: shown and hidden by activation. Stand-in until the
// popup layer's work lands, with the same three virtual operations.
#include "platform/engine/GameObject.h"

namespace game {

class PopupBase : public platform::Component {
public:
    bool isOpened = false;
    bool canBeClosed = true;

    virtual void OpenPopup() {
        isOpened = true;
        if (gameObject()) gameObject()->SetActive(true);
    }
    virtual void ClosePopup() {
        if (!isOpened) return;
        isOpened = false;
        if (gameObject()) gameObject()->SetActive(false);
    }
    virtual void ForceClosePopup() { PopupBase::ClosePopup(); }
};

}  // namespace game
