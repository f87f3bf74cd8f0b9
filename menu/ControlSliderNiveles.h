#pragma once
// The campaign carousel: level cards in the campaign's display order, the
// focused one in the centre. A fixed ring of 2 x (cards per side) + 3 slots is
// recycled: the slot at visual position p shows display position
// a - (e + 1) + p, and is the list slot (p + posicionCero) mod n; a slide shifts
// posicionCero by one and eases an offset from +-1 to 0. The two end slots are
// hidden buffers, so a card slides in from out of sight.
#include <functional>
#include <random>
#include <vector>

#include "menu/BotonDeNivel.h"
#include "menu/DragRouter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace game {

class ControlSliderNiveles : public platform::Component, public IDragReceiver {
public:
    // Scene values.
    int nivelesExtraPorLado = 1;
    float velocidadScroll = 3;
    // A fraction of the screen width per drag event.
    float umbralDeltaScroll = 1;
    // The card in the scene; the other slots are made by `clonar` under the
    // template's parent (a bare card when it is not set).
    platform::Ref<BotonDeNivel> _template;
    std::function<BotonDeNivel*(platform::GameObject* parent)> clonar;
    platform::Ref<platform::GameObject> lineaFondo;
    // 1, 2 or 3 for the background line's trigger; injectable for tests.
    std::function<int()> randomLinea;

    int NivelesMostradosTotal() const { return 2 * nivelesExtraPorLado + 3; }
    const std::vector<platform::Ref<BotonDeNivel>>& SlotsBotones() const { return slotsBotones; }
    int PosicionCero() const { return posicionCero; }
    bool Navegando() const { return navegando; }
    bool Inicializado() const { return inicializado; }
    bool Touched() const { return touched; }
    int Direction() const { return direction; }
    float Speed() const { return speed; }
    // The slot shown at a visual position.
    BotonDeNivel* SlotEnPosicion(int p) const;

    void Navegar(int dir);
    void NavegarSegunOffet(int botonTocado);
    void ActualizarPosiciones(float offset);
    platform::Vector2 PosEnSlider(float i) const;

    void OnPointerEnter(const DragEvent& e) override;
    void OnDrag(const DragEvent& e) override;
    void OnEndDrag(const DragEvent& e) override;
    void OnPointerUp(const DragEvent& e) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    BotonDeNivel* NuevoSlot();
    platform::Routine Inicializar();
    platform::Routine Deslizar(int dir);
    int CampaniaCount() const;
    static int Enfocado(int count);

    float speed = 1;
    int direction = 0;
    bool touched = false;
    bool soundIsPlaying = false;
    std::vector<platform::Ref<BotonDeNivel>> slotsBotones;
    int posicionCero = 0;
    bool navegando = false;
    bool inicializado = false;
    int initializer = 0;
    int slide_ = 0;
    std::mt19937 rng_{std::random_device{}()};
};

}  // namespace game
