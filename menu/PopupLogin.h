#pragma once
// The account form: register, log in or ask for the recovery mail. The e-mail
// and password go only to the back-end client; the password fields are masked
// and emptied when the form closes and after every submit.
#include <string>

#include "platform/engine/Math.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/IText.h"
#include "services/PopupBase.h"
#include "services/PopupLoginAccion.h"

namespace game {

class PopupLogin : public PopupBase, public IText, public IPopupLogin {
public:
    using Accion = PopupLoginAccion;
    // How far the groups move down when the confirmation field is hidden.
    static constexpr float kDesplazamiento = 25;

    // Scene values, in the form's order.
    platform::Ref<platform::Text> titleText, placeHolderEmail;
    platform::Ref<platform::InputField> inputEmail;
    platform::Ref<platform::Text> placeHolderPass;
    platform::Ref<platform::InputField> inputPass;
    platform::Ref<platform::Text> placeHolderPassConfirm;
    platform::Ref<platform::InputField> inputPassConfirm;
    platform::Ref<platform::Text> continueText;
    platform::Ref<platform::RectTransform> emailContainer, passContainer, passConfirmContainer;
    platform::Ref<platform::Text> recoveryText;
    // The groups' positions as laid out, taken the first time the form opens.
    platform::Vector2 mailOriginalPosition{0, 0}, passOriginalPosition{0, 0};
    Accion myAction = Accion::LOGIN;
    // The way from the log-in to the register form, shown only while logging in.
    platform::Ref<platform::GameObject> registerLink;

    void SetAccion(Accion accion) override { myAction = accion; }
    void OpenPopup() override;
    void ClosePopup() override;
    void ForceClosePopup() override;
    void ChangeText() override;

    void OnButton();
    void OpenRegisterPopup();
    void OnSelectEmailBox();
    void OnSelectPassBox();
    void OnSelectPassConfirmBox();
    void OnDeselectEmailBox();
    void OnDeselectPassBox();
    void OnDeselectPassConfirmBox();

protected:
    void Start() override;
    void OnDestroy() override { StopTexts(); }

private:
    void ClearPasswords();
    // A refused input: its notice, then the form again in REGISTER mode.
    void Refuse(const std::string& key);
    bool positionsTaken_ = false;
};

}  // namespace game
