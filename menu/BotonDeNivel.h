#pragma once
// One recycled card slot of the campaign carousel: shows a level (number, song,
// difficulty, stars, chest, lock) and starts it.
#include <string>
#include <vector>

#include "core/content/CampaniaData.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "services/IText.h"

namespace game {

class AnimZunMenu;

class BotonDeNivel : public platform::Component, public IText {
public:
    enum class Estado { Oculto = 0, Desenfocado = 1, Enfocado = 2 };

    BotonDeNivel() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Scene values. Difficulty names are text keys.
    std::vector<std::string> difNames{"dif_facil", "dif_normal", "dif_dificil", "dif_experto"};
    std::vector<platform::Color> difColors{{0.45f, 0.85f, 0.45f, 1}, {0.95f, 0.8f, 0.3f, 1},
                                           {0.95f, 0.45f, 0.3f, 1}, {0.75f, 0.4f, 0.95f, 1}};
    std::string intEstado = "estado";
    std::string intEstrellas = "estrellas";
    std::string boolJugable = "jugable";
    platform::Ref<platform::Graphic> bloqueadoRenderer;
    platform::Ref<platform::Text> numeroRenderer;
    platform::Ref<platform::Text> tituloRenderer;
    platform::Ref<platform::Text> dificultadRenderer;
    platform::Ref<platform::Text> sombraDificultadRenderer;
    platform::Ref<platform::Image> imgCofre;
    platform::Ref<platform::Text> textoCofre;
    platform::Ref<platform::GameObject> contCofre;
    platform::Ref<platform::GameObject> newLevel;
    platform::Ref<platform::Image> imgPlay;
    platform::Color colorTextCofre{1, 0.85f, 0.3f, 1};
    std::vector<platform::Ref<platform::Image>> estrellasUI;
    std::string spriteEstrellaActiva, spriteEstrellaInactiva;
    platform::Ref<AnimZunMenu> animZunMenu;

    void SetLevel(CampaniaData::NivelDeCampania* level);
    void IniciarNivel();

    // Kept on the slot's own state when it has no animator, so a slot always
    // reads what it was told; the animator receives it when there is one.
    Estado EstadoActual() const;
    void EstadoActual(Estado value);
    int Estrellas() const { return estrellas; }
    void Estrellas(int value);
    bool Jugable() const { return jugable; }
    void Jugable(bool value);
    int IndiceDeMentirita() const { return _indiceDeMentirita; }
    void IndiceDeMentirita(int value);
    platform::Vector2 Posicion() const;
    void Posicion(platform::Vector2 value);
    CampaniaData::NivelDeCampania* Nivel() const { return nivel; }

    void ChangeText() override;

protected:
    void Start() override { StartTexts(); }
    void OnDestroy() override { StopTexts(); }

private:
    platform::Animator* GetAnimator();
    void SetDificultadText();

    int estrellas = 0;
    bool jugable = false;
    int _indiceDeMentirita = 0;
    Estado estado_ = Estado::Oculto;
    CampaniaData::NivelDeCampania* nivel = nullptr;  // owned by the campaign
    platform::Ref<platform::Animator> animator;
};

}  // namespace game
