#pragma once
// Outfit items and their catalogue, sorted into the avatar's five categories.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial/Json.h"

namespace game {

class RopaData {
public:
    enum class Categoria { Top = 0, Bot = 1, Feet = 2, Face = 3, Hair = 4 };
    enum class RopasParaQuitar { NoRemover = 0, TandaParaRemover1 = 1 };
    enum class Marca { Normal = 0, Wendmoor = 1 };
    static constexpr int kCategorias = 5;

    // identificadorUnico, or the asset name when it is empty.
    const std::string& ID() const { return identificadorUnico.empty() ? name : identificadorUnico; }
    // Free items are always owned; others when the save lists their id.
    bool Adquirida() const;
    // Ownership is a set: owning adds the id once, not owning removes every copy.
    // Writes the save when something changed.
    void Adquirida(bool value);
    bool ConVideo() const { return conVideo; }

    static RopaData FromJson(const platform::Json& j);

    std::string name;  // asset name
    std::string identificadorUnico;
    std::string nombreVisible;
    std::string vistaPrevia;  // picture name
    Categoria categoria = Categoria::Top;
    int precioMonedas = 0;
    int precioGemas = 0;
    bool disponible = true;
    bool esPremio = false;
    bool conCodigo = false;
    bool conVideo = false;
    RopasParaQuitar remover = RopasParaQuitar::NoRemover;
    Marca marca = Marca::Normal;
    bool showHair = false;
    bool showHead = false;
    std::string handsToShow;
    std::string mesh, texture;  // asset names
};

class RopaList {
public:
    using Lista = std::vector<std::shared_ptr<RopaData>>;

    // The category's list, in display order.
    const Lista& Item(RopaData::Categoria cat) const;
    // In the category's list, the item with that id when it has a display name;
    // otherwise the category's first item. Null when the category is empty.
    RopaData* Item(const std::string& id, RopaData::Categoria cat) const;
    // Any category; null when no item has that id.
    RopaData* Buscar(const std::string& id) const;
    bool Empty() const;

    // "ropaFeet" ... "ropaHair": item objects or asset names. An item's category
    // is the list it is in.
    static RopaList FromJson(const platform::Json& j);

    std::string carpetaDeBusqueda;
    Lista ropaFeet, ropaBot, ropaTop, ropaFace, ropaHair;
};

}  // namespace game
