#pragma once
// The grade's word (or the miss word) over the rail's button, from a pool of
// labels copied from a template. A label goes back to the pool when its own
// animation deactivates it or disables its text.
#include <vector>

#include "core/content/LevelData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace game {

class MngGameplay;

class UIEfectosPrecisionNota : public platform::Component {
public:
    template <class T>
    using Ref = platform::Ref<T>;

    UIEfectosPrecisionNota() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    Ref<MngGameplay> gameplay;  // MngGameplay::Singleton() when unset
    Ref<platform::Text> template_;
    int cantPool = 10;
    Ref<platform::Canvas> canvas;
    std::vector<Ref<platform::Text>> textsUI;
    Ref<platform::Camera> mainCamera;

    MngGameplay* Gameplay() const;
    platform::Canvas* Canvas();

    void AlTocarNota(LevelData::Nota* nota);
    void AlPerderNota(LevelData::Nota* nota);

protected:
    void Start() override;

private:
    // The engine has no object copy, so a copy takes over what a label is made
    // of: its rectangle, text, animator controller and return hook.
    platform::Text* CopiarTemplate();
    platform::Text* EtiquetaLibre();
    void Mostrar(int riel, const DefinicionDePuntajesCombosEtc::ValorDePrecision* grado);
};

}  // namespace game
