#pragma once
// The settings dialog: the player's options (language, sound effects, haptics,
// graphics quality, rail width), the account area (register, log in, reset the
// password, log out, the public display name), the redeem-code field and the
// version line.
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/IText.h"
#include "services/PopupBase.h"

namespace game {

class CanjeadorDeCodigos;

class PopupOptions : public PopupBase, public IText {
public:
    // Scene values, in the dialog's order.
    platform::Ref<platform::Text> soundButtonText, vibrationButtonText, qualityButtonText, anchoText,
        languageButtonText;
    platform::Ref<platform::Text> versionText, textLogeado, resetPassword, logInButtonText, logOutButtonText,
        registerButtonText, accountText, accountExplanationText, authorText, titleText, privacyPolicy, terms,
        codeTopText, placeHolderCodeText;
    platform::Ref<platform::InputField> CodeText;
    // Shown while not logged in by e-mail / while logged in.
    platform::Ref<platform::GameObject> logueoThings, deslogueoThings;
    platform::Ref<platform::InputField> authorInput;
    platform::Ref<platform::Image> InputAuthorImage, ButtonAuthorImage;
    // The name's confirm button.
    platform::Ref<platform::Button> authorButton;
    // The application's version, shown as "v. " and this.
    std::string version;
    // Redeems what the code field holds.
    platform::Ref<CanjeadorDeCodigos> canjeador;

    void OpenPopup() override;
    void ChangeText() override;

    void ToggleLanguage();
    void ToggleSounds();
    void ToggleVibration();
    void ToggleQuality();
    void ToggleAncho();
    void Register();
    void Login();
    void ResetPassword();
    void Logout();
    void ButtonAuthor();
    void OnSelectTextBox();
    void OnDeselectTextBox();
    void CheckCode();

    // The five option labels as they read now.
    void RefreshLabels();

protected:
    void Start() override;
    void OnDestroy() override { StopTexts(); }

private:
    // The name field and its button: editable only while logged in without a name.
    void RefreshAccount();
    void CloseSelf();
};

}  // namespace game
