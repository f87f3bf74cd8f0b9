/*
 * Loads outfit items into five category lists, finds them by id, and reads or changes their
 * ownership. Ownership is not stored in the item: it comes from the prices and from the ids in the
 * current save. The lists hold shared pointers, so copies of a catalogue share the same items.
 */
#include "core/content/RopaData.h"

#include <algorithm>

#include "core/content/ContentLoader.h"
#include "core/state/SaveManager.h"
#include "platform/engine/Log.h"

namespace game {

using platform::Json;

bool RopaData::Adquirida() const {
    // Needs both prices at zero and comes before the save check, so free items count as owned even
    // with no save loaded. Removing a free item's id therefore does not make it unowned.
    if (precioMonedas == 0 && precioGemas == 0) return true;
    if (!SaveManager::save) return false;
    const auto& ids = SaveManager::save->ropaData.ropasID;
    return std::find(ids.begin(), ids.end(), ID()) != ids.end();
}

void RopaData::Adquirida(bool value) {
    if (!SaveManager::save) return;
    auto& ids = SaveManager::save->ropaData.ropasID;
    bool listed = std::find(ids.begin(), ids.end(), ID()) != ids.end();
    // Stopping here when nothing would change prevents a second copy of the id and a needless
    // save.
    if (value == listed) return;
    if (value)
        ids.push_back(ID());
    else
        std::erase(ids, ID());
    // Without a SaveManager instance the change stays in memory only.
    if (SaveManager::Instance) SaveManager::Instance->SaveGameData(false);
}

RopaData RopaData::FromJson(const Json& j) {
    RopaData r;
    r.name = platform::JsonString(j, "name");
    r.identificadorUnico = platform::JsonString(j, "identificadorUnico");
    r.nombreVisible = platform::JsonString(j, "nombreVisible");
    r.vistaPrevia = platform::JsonString(j, "vistaPrevia");
    r.precioMonedas = platform::JsonInt(j, "precioMonedas");
    r.precioGemas = platform::JsonInt(j, "precioGemas");
    // An item that does not mention this key counts as available.
    r.disponible = platform::JsonBool(j, "disponible", true);
    r.esPremio = platform::JsonBool(j, "esPremio");
    r.conCodigo = platform::JsonBool(j, "conCodigo");
    r.conVideo = platform::JsonBool(j, "conVideo");
    r.remover = static_cast<RopasParaQuitar>(platform::JsonInt(j, "remover"));
    r.marca = static_cast<Marca>(platform::JsonInt(j, "marca"));
    r.showHair = platform::JsonBool(j, "showHair");
    r.showHead = platform::JsonBool(j, "showHead");
    r.handsToShow = platform::JsonString(j, "handsToShow");
    r.mesh = platform::JsonString(j, "mesh");
    r.texture = platform::JsonString(j, "texture");
    return r;
}

const RopaList::Lista& RopaList::Item(RopaData::Categoria cat) const {
    switch (cat) {
        case RopaData::Categoria::Top: return ropaTop;
        case RopaData::Categoria::Bot: return ropaBot;
        case RopaData::Categoria::Feet: return ropaFeet;
        case RopaData::Categoria::Face: return ropaFace;
        case RopaData::Categoria::Hair: return ropaHair;
    }
    // Reached only by a value outside the enum, for instance one cast from an int.
    return ropaTop;
}

RopaData* RopaList::Item(const std::string& id, RopaData::Categoria cat) const {
    const Lista& lista = Item(cat);
    if (lista.empty()) return nullptr;
    // The first item with the id decides: if it has no display name, the search ends and the
    // category's first item is returned. Callers that must tell a missing id from a found one need
    // Buscar, which returns null and ignores the display name.
    for (const auto& r : lista)
        if (r->ID() == id) return r->nombreVisible.empty() ? lista.front().get() : r.get();
    return lista.front().get();
}

RopaData* RopaList::Buscar(const std::string& id) const {
    // Goes through the categories by number, so kCategorias must match the enum and its values
    // must stay contiguous from 0. If two categories share an id, the lower number wins, Top
    // before Bot.
    for (int c = 0; c < RopaData::kCategorias; ++c)
        for (const auto& r : Item(static_cast<RopaData::Categoria>(c)))
            if (r->ID() == id) return r.get();
    return nullptr;
}

bool RopaList::Empty() const {
    return ropaFeet.empty() && ropaBot.empty() && ropaTop.empty() && ropaFace.empty() && ropaHair.empty();
}

RopaList RopaList::FromJson(const Json& j) {
    RopaList list;
    list.carpetaDeBusqueda = platform::JsonString(j, "carpetaDeBusqueda");
    // A missing key or a value that is not an array leaves that list empty, and entries that do
    // not resolve to an object are skipped.
    auto read = [&](const char* key, RopaData::Categoria cat, Lista& into) {
        const Json* items = platform::JsonMember(j, key);
        if (!items || !items->is_array()) return;
        for (const Json& ref : items->get_ref<const Json::array_t&>()) {
            std::optional<Json> asset = ContentLoader::Asset(&ref);
            if (!asset || !asset->is_object()) continue;
            auto item = std::make_shared<RopaData>(RopaData::FromJson(*asset));
            // Set from the list being read, because RopaData::FromJson leaves categoria at its
            // default of Top.
            item->categoria = cat;
            into.push_back(std::move(item));
        }
    };
    read("ropaFeet", RopaData::Categoria::Feet, list.ropaFeet);
    read("ropaBot", RopaData::Categoria::Bot, list.ropaBot);
    read("ropaTop", RopaData::Categoria::Top, list.ropaTop);
    read("ropaFace", RopaData::Categoria::Face, list.ropaFace);
    read("ropaHair", RopaData::Categoria::Hair, list.ropaHair);
    return list;
}

}  // namespace game
