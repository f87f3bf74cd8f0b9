#pragma once
// The base of every dialog, and the kinds the popup layer knows them by.
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace game {

enum class PopupName {
    OPTIONS = 0,
    MESSAGE = 1,
    CONFIRMATION = 2,
    CONFIRMATION_AD = 3,
    SHOP = 4,
    LOGIN = 5,
    ONLINE = 6,
    PAYMETHOD = 7,
    AGREEMENT = 8,
    PLAYERDATA = 9,
};
const char* PopupNameText(PopupName name);

class PopupBase : public platform::Component {
public:
    PopupBase() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    bool isOpened = false;
    bool canBeClosed = true;

    virtual void OpenPopup();
    virtual void ClosePopup();
    // Hides the dialog without its own closing behaviour.
    virtual void ForceClosePopup() { PopupBase::ClosePopup(); }

    // Counts the openings, so a button can tell whether its action reopened
    // or replaced this dialog.
    int Openings() const { return openings_; }

protected:
    // For a button whose action may run at most once per opening: true for
    // the first such press since the dialog opened, false for every later one.
    bool TakeAction();
    // The click every dialog button makes.
    static void PlayClick();
    // Closes this dialog if the same opening is still shown (the action it
    // ran may have replaced it with another dialog, which must stay).
    void CloseIfStillOpen(int opening);

private:
    int openings_ = 0;
    bool acted_ = false;
};

// One row of a scene's dialog list.
struct PopupData {
    PopupName myName = PopupName::MESSAGE;
    platform::Ref<PopupBase> popup;
};

}  // namespace game
