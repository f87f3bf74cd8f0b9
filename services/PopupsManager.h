#pragma once
// The popup layer of a scene: every dialog opens and closes through it. One
// dialog shows at a time over a dimmer (a notice opened as not closable stays
// underneath), every open holds a short close lock, and the back key closes
// the most recent dialog.
#include <functional>
#include <string>
#include <vector>

#include "core/content/CurrencyType.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Graphic.h"
#include "services/PopupBase.h"
#include "services/PopupLoginAccion.h"

namespace game {

class PopupsManager : public platform::Component {
public:
    static constexpr float kCloseLockSeconds = 0.75f;
    static constexpr float kPayActionDelay = 0.15f;

    static PopupsManager* Instance() { return instance_; }

    PopupsManager() { wantsLateUpdate_ = false; }

    // Scene values.
    platform::Ref<platform::Image> _closePopUpImage;
    std::vector<PopupData> _popups;

    bool PopUpOpened() const { return _popUpOpened; }
    void PopUpOpened(bool value);

    // The close lock: CloseLastPopUp acts only while it is true. Every open
    // starts its own lock routine; `setClosable` is the newest one.
    bool canClose = false;
    int setClosable = 0;

    void OpenPopUpOptions();
    // The account form in one of its modes.
    void OpenPopupLogin(PopupLoginAccion accion);
    void OpenPopUpOnline();
    void OpenPopUpPlayerData();
    void OpenPopUpMessage(const std::string& text, std::function<void()> doSomething = {},
                          bool canBeClosed = true, const std::string& anim = "activar_message_gral");
    void OpenPopUpConfirm(const std::string& text, std::function<void()> confirme,
                          std::function<void()> denegate = {});
    void OpenPopUpConfirmAd(const std::string& text, std::function<void()> confirme,
                            std::function<void()> denegate = {});
    void OpenPopUpShop(CurrencyType currency);
    void OpenPopupPaymethod(const std::string& buttonText, std::function<void()> action,
                            std::function<void()> actionVideo, CurrencyType currency, int price,
                            bool notPay);
    // The agreement keeps its own text; `text` is not shown.
    void OpenPopUpAgreement(const std::string& text, std::function<void()> action);

    // Closes the most recent open dialog, unless the lock holds.
    void CloseLastPopUp();
    // Closes the most recent open dialog whatever the lock says, without its
    // own closing behaviour.
    void ForceCloseLastPopUp();
    void CancelClosableCoroutine();
    // Closes one given dialog (its own button), lock or not.
    void ClosePopUp(PopupBase* popup);

    PopupBase* GetPopup(PopupName name) const;
    template <class T>
    T* Get(PopupName name) const {
        return dynamic_cast<T*>(GetPopup(name));
    }
    // The open dialog that opened last, or null.
    PopupBase* LastOpenPopup() const;
    bool AnyOpen() const { return LastOpenPopup() != nullptr; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool Open(PopupName name, const char* trigger, bool closable,
              const std::function<void(PopupBase&)>& fill);
    void SetTrigger(const std::string& trigger);
    void AfterClose();
    platform::Routine SetClosable(bool closable, float delay);

    struct Row {
        PopupName name;
        platform::Ref<PopupBase> popup;
    };
    std::vector<Row> _popupsDictionary;  // in list order
    std::vector<platform::Ref<PopupBase>> openOrder_;
    platform::Ref<platform::Animator> _anim;
    bool _popUpOpened = false;

    static inline PopupsManager* instance_ = nullptr;
};

}  // namespace game
