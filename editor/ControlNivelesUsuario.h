#pragma once
// The player-made levels screen: one item per level file in "Creados", each
// with play, edit, rename (its title field), share and delete, and the create
// button that opens the create-level wizard.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/content/LevelData.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/IText.h"

namespace game {

class ControlNivelesUsuario;
class PopUpCrearAutor;
class PopUpCrearCancion;
class PopUpCrearRieles;

class BotonDeNivelDeUsuario : public platform::Component, public IText {
public:
    BotonDeNivelDeUsuario() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    platform::Ref<ControlNivelesUsuario> myController;
    platform::Ref<platform::InputField> tituloRenderer;
    platform::Ref<platform::Text> placeholderRenderer;
    platform::Ref<platform::Text> subdataRenderer;
    platform::Ref<platform::Text> cantRielesRenderer;
    platform::Ref<platform::Button> botonJugar, botonEditar, botonCompartir, botonBorrar,
        botonArchivo;
    std::string formatoSubData = "{0} <color=#777>({1})</color>";
    std::string levelToDelete;
    platform::Ref<platform::Text> textoJugar, textoEditar, textoCompartir;
    // Where the share link of the level is shown.
    platform::Ref<platform::Text> enlaceRenderer;

    const LevelData* levelData() const { return metaData.get(); }
    void levelData(LevelData chart);
    std::string FileName() const { return metaData ? metaData->strFileName : std::string(); }
    void FileName(const std::string& name) {
        if (metaData) metaData->strFileName = name;
    }
    platform::GameObject* Parent() const;

    void ChangeText() override;
    void UpdateRielesText();

    void Jugar();
    void Editar();
    // The compact link of the level, shown on the item; empty when it has none.
    std::string Compartir();
    void CompartirArchivo();
    void ShowPopupDelete();
    // True when the file was deleted and the item removed.
    bool DeleteSong();
    void SaveNewName(const std::string& name);
    static void PlayBtnSound();

    // Rich text from a player's file shows as typed, never as markup.
    static std::string SinMarcas(const std::string& text);

protected:
    void Awake() override;
    void Start() override { StartTexts(); }
    void OnDestroy() override { StopTexts(); }

private:
    std::unique_ptr<LevelData> metaData;
    // The chart as its file holds it now; nothing (with a notice) when it cannot be read.
    std::unique_ptr<LevelData> LeerDelArchivo();
    // Play and edit: the chart read again becomes the current player-made level.
    void Abrir(bool editar);
};

class ControlNivelesUsuario : public platform::Component {
public:
    ControlNivelesUsuario() { wantsLateUpdate_ = false; }

    platform::Ref<BotonDeNivelDeUsuario> botonTemplate;
    // Makes a new item under `parent`, as the scene builds the template.
    std::function<BotonDeNivelDeUsuario*(platform::GameObject* parent)> clonar;
    std::vector<platform::Ref<BotonDeNivelDeUsuario>> botones;
    platform::Ref<platform::Button> crearNivel;
    platform::Ref<platform::GameObject> contenedorPopUps;
    platform::Ref<PopUpCrearAutor> popUpCrearAutor;
    platform::Ref<PopUpCrearCancion> popUpCrearCancion;
    platform::Ref<PopUpCrearRieles> popUpCrearRieles;
    // The create-level wizard or one of its dialogs is showing.
    bool popupsMostrados = false;

    void DesactivarPopUps();
    void LoadLevels();
    void AbrirPopUpCrear();
    void CerrarPopUps();
    // The item leaves the screen (after its file was deleted).
    void Quitar(BotonDeNivelDeUsuario* item);

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace game
