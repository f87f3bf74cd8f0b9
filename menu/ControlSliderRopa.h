#pragma once
// The wardrobe's garment carousel: a ring of recycled slots showing one
// category's items, wrapping endlessly. The focused garment is tried on the
// avatar at once; tapping it equips, unlocks or buys it.
#include <functional>
#include <vector>

#include "core/content/RopaData.h"
#include "menu/BotonDeRopa.h"
#include "menu/DragRouter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace game {

class ControlSliderRopa : public platform::Component, public IDragReceiver {
public:
    using Categoria = RopaData::Categoria;

    ControlSliderRopa() { wantsLateUpdate_ = false; }

    // Scene values.
    bool previsualizarRopa = true;
    int ropasExtraPorLado = 1;
    float velocidadScroll = 3;
    // A fraction of the screen width per drag event.
    float umbralDeltaScroll = 1;
    platform::Ref<BotonDeRopa> _template;
    // Makes a slot under the template's parent (a copy of the template).
    std::function<BotonDeRopa*(platform::GameObject* parent)> clonar;
    platform::Ref<platform::GameObject> lineaFondo;
    // 1, 2 or 3 for the background line's trigger; injectable for tests.
    std::function<int()> randomLinea;

    int RopaMostradaTotal() const { return 2 * ropasExtraPorLado + 3; }
    Categoria CategoriaActual() const { return categoria; }
    void CategoriaActual(Categoria value);
    const std::vector<RopaData*>& ListaDeCategoria() const { return listaDeCategoria; }
    const std::vector<platform::Ref<BotonDeRopa>>& SlotsBotones() const { return slotsBotones; }
    int PosicionCero() const { return posicionCero; }
    bool Navegando() const { return navegando; }
    bool CambiandoCategoria() const { return cambiandoCategoria; }
    int IndiceRopaVista() const { return indiceRopaVista; }
    // The slot shown at a visual position (the centre is RopaMostradaTotal() / 2).
    BotonDeRopa* SlotEnPosicion(int p) const;

    void Navegar(int dir);
    void NavegarSegunOffet(int botonTocado);
    void ActualizarPosiciones(float offset);
    platform::Vector2 PosEnSlider(float i) const;

    void OnDrag(const DragEvent& e) override;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Construir();
    void OcultarTodos();
    int PosicionEquipada() const;
    platform::Routine Deslizar(int dir);
    platform::Routine CambiarCategoria();

    Categoria categoria = Categoria::Face;
    std::vector<RopaData*> listaDeCategoria;
    std::vector<platform::Ref<BotonDeRopa>> slotsBotones;
    int posicionCero = 0;
    bool navegando = false;
    bool cambiandoCategoria = false;
    int indiceRopaVista = 0;
    bool construido_ = false;
};

}  // namespace game
