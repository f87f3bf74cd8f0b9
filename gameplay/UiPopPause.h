#pragma once
// The pause dialog of a song scene: the level line, the quick settings (sound
// effects, vibration, graphics quality, rail width) and the buttons to resume,
// replay or leave, which the scene binds to the HUD. In a player-made level it
// also carries the editor's part: while editing, the level-name field, the note
// count and the save buttons; while playing it, the button back to the editor.
#include <string>

#include "platform/engine/Object.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/PopupBase.h"

namespace game {

class EditorSaveDialog;

class UiPopPause : public PopupBase {
public:
    template <class T>
    using Ref = platform::Ref<T>;

    Ref<platform::Text> soundButtonText, vibrationButtonText, qualityButtonText, anchoText;
    Ref<platform::Text> textTitle, textNivelCancion;
    Ref<platform::Button> btnReplay, btnMenu, btnMenuCentrado;
    Ref<platform::Button> btnSound, btnVibration, btnQuality, btnAncho;

    // The editor's part.
    Ref<platform::Text> textCantNotasSombra, textCantNotasFill;
    Ref<platform::Graphic> placeHolder;
    Ref<platform::InputField> textInput;
    std::string formatoNotasCount = "{0} / {1}";
    Ref<platform::GameObject> cancionText;
    Ref<platform::Button> botonEditar;
    Ref<platform::Text> placeholderText, saveAndPlayText, saveAndExitText, exitText, editarText;
    Ref<platform::Button> btnSaveAndPlay, btnSaveAndExit, btnExit;
    Ref<EditorSaveDialog> dialogoEditor;

    void OpenPopup() override;
    void ClosePopup() override;

    void ToggleSounds();
    void ToggleVibration();
    void ToggleQuality();
    void ToggleAncho();
    // The four setting labels, again on every language change.
    void ChangeText();
    // The name field's selection hooks: the placeholder hides while typing.
    void OnSelect();
    void OnDeselect();

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    int idiomaId_ = 0;
    bool botonesAtados_ = false;
};

}  // namespace game
