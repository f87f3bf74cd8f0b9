#pragma once
// The editor's part of the pause dialog: the level-name field and the buttons
// save and play, save and exit, exit without saving, and (when a player-made
// level is played) edit. The pause dialog wires its buttons to these.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/InputField.h"

namespace game {

class MngGameplay;

class EditorSaveDialog : public platform::Component {
public:
    platform::Ref<MngGameplay> gameplay;
    // The name field on screen; without it the name is `textInput` alone.
    platform::Ref<platform::InputField> campo;
    // What the name field holds (read from `campo` when it is wired).
    std::string textInput;

    MngGameplay* Gameplay() const;

    // The field starts with the level's name.
    void Prellenar();
    bool JugarNivel();
    bool GuardarNivel();
    void SalirSinGuardar();
    bool EditarNivel();

protected:
    void Awake() override { wantsUpdate_ = wantsLateUpdate_ = false; }
    void Start() override { Prellenar(); }

private:
    // Whether the field holds a name to save under; when not, its notice is shown.
    bool NombreAceptado();
};

}  // namespace game
