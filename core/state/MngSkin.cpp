/*
 * Keeps the equipped items in a map inside an optional, where an empty optional means not built
 * yet. RopaActual and PrendaActual build it before reading, CambiarRopa updates the map, the save
 * and the listeners according to its flags, and Olvidar empties the optional again.
 */
#include "core/state/MngSkin.h"

#include <memory>
#include <optional>

#include "core/state/GlobalData.h"
#include "core/state/SaveManager.h"

namespace game {
namespace {

std::optional<std::map<MngSkin::Categoria, RopaData*>>& Actual() {
    static std::optional<std::map<MngSkin::Categoria, RopaData*>> actual;
    return actual;
}

}  // namespace

MngSkin::EventoRopaData& MngSkin::AlCambiarRopa() {
    static EventoRopaData evento;
    return evento;
}

const std::map<MngSkin::Categoria, RopaData*>& MngSkin::RopaActual() {
    Inicializar();
    return *Actual();
}

void MngSkin::Inicializar() {
    if (Actual()) return;
    // The map must exist before the loop: CambiarRopa calls Inicializar again when it equips, and
    // the check above then returns instead of recursing without end.
    Actual().emplace();
    const RopaList* catalogo = GlobalData::RopaList();
    for (int c = 0; c < RopaData::kCategorias; ++c) {
        auto cat = static_cast<Categoria>(c);
        std::string id = SaveManager::save ? SaveManager::save->ropaData.ropaEquipadaPorCategoria[static_cast<size_t>(c)]
                                           : std::string();
        // A category with no saved id equips its first catalogue item and stores that choice; a
        // saved id is equipped without being stored again.
        if (id.empty()) {
            const RopaList::Lista* lista = catalogo ? &catalogo->Item(cat) : nullptr;
            CambiarRopa(lista && !lista->empty() ? lista->front().get() : nullptr, true, true);
        } else {
            CambiarRopa(id, cat, false, true);
        }
    }
}

void MngSkin::CambiarRopa(RopaData* data, bool guardarCambio, bool asignarComoRopaActual) {
    // A null item, as the id overload passes when there is no catalogue, leaves the map and the
    // save as they were.
    if (!data) return;
    if (asignarComoRopaActual) {
        // The other categories come from the save first, or they would stay empty.
        Inicializar();
        (*Actual())[data->categoria] = data;
    }
    if (guardarCambio && SaveManager::save) {
        SaveManager::save->ropaData.ropaEquipadaPorCategoria[static_cast<size_t>(data->categoria)] = data->ID();
        if (SaveManager::Instance) SaveManager::Instance->SaveGameData(false);
    }
    // Inicializar also ends up here, so the first read of the outfit raises the event for each
    // category that gets an item.
    AlCambiarRopa().Invoke(data);
}

void MngSkin::CambiarRopa(const std::string& dataId, Categoria cat, bool guardarCambio, bool asignarComoRopaActual) {
    const RopaList* catalogo = GlobalData::RopaList();
    CambiarRopa(catalogo ? catalogo->Item(dataId, cat) : nullptr, guardarCambio, asignarComoRopaActual);
}

RopaData* MngSkin::PrendaActual(Categoria categoria) {
    const auto& actual = RopaActual();
    auto it = actual.find(categoria);
    return it == actual.end() ? nullptr : it->second;
}

void MngSkin::Olvidar() { Actual().reset(); }

}  // namespace game
