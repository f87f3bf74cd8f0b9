#pragma once
// The equipped outfit, one item per category: built from the save on first use,
// changed by the wardrobe, announced through AlCambiarRopa on every change.
#include <map>
#include <string>

#include "core/content/RopaData.h"
#include "platform/engine/Event.h"

namespace game {

class MngSkin {
public:
    using EventoRopaData = platform::Event<RopaData*>;
    using Categoria = RopaData::Categoria;
    static constexpr const char* formatoKeyCategoria = "SkinElegido_{0}";

    static EventoRopaData& AlCambiarRopa();
    // Items of the catalogue in force, which lives for the run.
    static const std::map<Categoria, RopaData*>& RopaActual();
    static void Inicializar();
    // Equips (assign) and stores (save) an item; a preview does neither. The
    // event is raised in every case, never for a missing item.
    static void CambiarRopa(RopaData* data, bool guardarCambio, bool asignarComoRopaActual);
    static void CambiarRopa(const std::string& dataId, Categoria cat, bool guardarCambio, bool asignarComoRopaActual);
    static RopaData* PrendaActual(Categoria categoria);
    // Forgets the equipped outfit; the next use rebuilds it from the save.
    static void Olvidar();
};

}  // namespace game
