#pragma once
// The create-level wizard's three steps inside the levels screen's container:
// the author name (only for an account without a display name), the song, and
// the rail count, which opens the editor on the new level.
#include <functional>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/IText.h"

namespace game {

class PopUpCrearRieles;

// What every step shares: it shows itself and plays its trigger.
class PasoCrearNivel : public platform::Component {
public:
    PasoCrearNivel() { wantsLateUpdate_ = false; }
    platform::Ref<platform::Animator> animator;
    std::string strTrigger;
    virtual void Show();
    void Hide() { gameObject()->SetActive(false); }
};

class PopUpCrearCancion : public PasoCrearNivel {
public:
    PopUpCrearCancion() { wantsUpdate_ = false; }
    platform::Ref<PopUpCrearRieles> popUpCrearRieles;
    // A new empty chart of the song becomes the current player-made level, to
    // be edited; false (with a notice or an error) when none was made.
    bool ElegirCancion(const std::string& songName);
};

class PopUpCrearRieles : public PasoCrearNivel {
public:
    PopUpCrearRieles() { wantsUpdate_ = false; }
    // The new chart gets its rails and the editor opens on it.
    bool ElegirCancion(int rieles);
};

class PopUpCrearAutor : public PasoCrearNivel, public IText {
public:
    using Respuesta = std::function<void()>;
    platform::Ref<platform::Text> errorText;
    platform::Ref<platform::Text> placeHolderText;
    platform::Ref<platform::Button> botonAceptar;
    platform::Ref<platform::InputField> inputText;
    platform::Ref<PopUpCrearCancion> popUpCrearCancion;
    // Sets the account's display name; answers through one of the two.
    std::function<void(const std::string& name, Respuesta success, Respuesta fail)>
        actualizarNombre;
    static constexpr float kDemoraPasoCancion = 0.1f;

    void Show() override;
    void ChangeText() override;
    void OnSelectTextBox();
    void OnDeselectTextBox();
    void ElegirAutor();

protected:
    void Awake() override;
    void Start() override { StartTexts(); }
    void OnDestroy() override { StopTexts(); }
    void Update() override;

private:
    float esperaCancion_ = -1;
    void Aceptado(const std::string& name);
};

}  // namespace game
