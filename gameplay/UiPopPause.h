#pragma once
// The pause dialog of a song scene: the level line, the quick settings (sound
// effects, vibration, graphics quality, rail width) and the buttons to resume,
// replay or leave, which the scene binds to the HUD.
#include <string>

#include "platform/engine/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/PopupBase.h"

namespace game {

class UiPopPause : public PopupBase {
public:
    template <class T>
    using Ref = platform::Ref<T>;

    Ref<platform::Text> soundButtonText, vibrationButtonText, qualityButtonText, anchoText;
    Ref<platform::Text> textTitle, textNivelCancion;
    Ref<platform::Button> btnReplay, btnMenu, btnMenuCentrado;
    Ref<platform::Button> btnSound, btnVibration, btnQuality, btnAncho;

    void OpenPopup() override;
    void ClosePopup() override;

    void ToggleSounds();
    void ToggleVibration();
    void ToggleQuality();
    void ToggleAncho();
    // The four setting labels, again on every language change.
    void ChangeText();

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    int idiomaId_ = 0;
    bool botonesAtados_ = false;
};

}  // namespace game
