/*
 * Makes up a bot's name and outfit by random draws from shared name tables and the clothing
 * catalogue. The tables are read from content on the first request and held through a shared
 * pointer, which each BotData copies when it is built. A name is a table entry with an occasional
 * prefix or suffix. An outfit starts from a set id, or from an empty id meaning no set, and the
 * SetSkin methods turn that id into one item per category, with fallbacks when the set lacks a
 * piece.
 */
#include "online/BotData.h"

#include "core/content/ContentLoader.h"
#include "core/state/GlobalData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace game {

namespace {

// Returned by reference so that UsarTablas can replace the pointer and TablasCompartidas can fill
// it in place.
std::shared_ptr<const BotData::Tablas>& Compartidas() {
    static std::shared_ptr<const BotData::Tablas> tablas;
    return tablas;
}

// A random entry; "" for an empty table, so a thin catalogue never indexes
// past its end (the rival's rig falls back for an empty id).
const std::string& AlAzar(const std::vector<std::string>& tabla) {
    static const std::string vacio;
    if (tabla.empty()) return vacio;
    // The upper bound of the integer Range is exclusive, so the size itself is a valid limit: 5
    // entries give 0 to 4.
    return tabla[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(tabla.size())))];
}

const RopaList::Lista* Categoria(RopaData::Categoria cat) {
    RopaList* ropa = GlobalData::RopaList();
    return ropa ? &ropa->Item(cat) : nullptr;
}

// Gives an empty id when the catalogue or the category is missing or empty, and also when the
// drawn slot holds no item.
std::string ItemAlAzar(RopaData::Categoria cat) {
    const RopaList::Lista* lista = Categoria(cat);
    if (!lista || lista->empty()) return "";
    const auto& item = (*lista)[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(lista->size())))];
    return item ? item->ID() : "";
}

std::string PrimerItem(RopaData::Categoria cat) {
    const RopaList::Lista* lista = Categoria(cat);
    if (!lista) return "";
    for (const auto& item : *lista)
        if (item) return item->ID();
    return "";
}

// The last catalogue item of the category with that id; "" when none.
std::string Buscar(RopaData::Categoria cat, const std::string& id) {
    const RopaList::Lista* lista = Categoria(cat);
    std::string encontrado;
    if (lista)
        for (const auto& item : *lista)
            if (item && item->ID() == id) encontrado = item->ID();
    return encontrado;
}

}  // namespace

BotData::BotData() : tablas_(TablasCompartidas()) {}

// Tolerates partial content: a missing table logs a warning and stays empty while the others load.
// A root that is not an object gives empty tables without warnings.
BotData::Tablas BotData::TablasDeJson(const platform::Json& j) {
    Tablas t;
    auto leer = [&](const char* key, std::vector<std::string>& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_array()) {
            platform::Log::Warning("BotData: falta la tabla {0}", key);
            return;
        }
        // Empty strings are dropped because an empty set id already means "no set" in
        // GenerateSkin.
        for (const auto& v : *it)
            if (v.is_string() && !v.get<std::string>().empty()) out.push_back(v.get<std::string>());
    };
    if (!j.is_object()) return t;
    leer("nombresMasculinos", t.nombresMasculinos);
    leer("nombresFemeninos", t.nombresFemeninos);
    leer("diminutivosMasculinos", t.diminutivosMasculinos);
    leer("diminutivosFemeninos", t.diminutivosFemeninos);
    leer("bizarros", t.bizarros);
    leer("trap", t.trap);
    leer("zun", t.zun);
    leer("sets", t.sets);
    return t;
}

std::shared_ptr<const BotData::Tablas> BotData::TablasCompartidas() {
    auto& t = Compartidas();
    // Empty tables are stored too when the content cannot be loaded, so the load is not tried
    // again on later calls.
    if (!t) {
        auto json = ContentLoader::Load("bot_names");
        t = std::make_shared<const Tablas>(json ? TablasDeJson(*json) : Tablas{});
    }
    return t;
}

// BotData objects already built keep the tables they hold. Passing null makes the next
// TablasCompartidas call load the content again.
void BotData::UsarTablas(std::shared_ptr<const Tablas> tablas) { Compartidas() = std::move(tablas); }

std::string BotData::GenerateRandomName() const {
    // The 6 matches the enum values 0 to 5. A new category needs a higher bound here and a case
    // below, or tabla would stay null when it is dereferenced.
    auto c = static_cast<TipoDeNombres>(platform::Random::Range(0, 6));
    auto [prefijo, sufijo] = GetPrefijoSufijo(c);
    const std::vector<std::string>* tabla = nullptr;
    switch (c) {
        case TipoDeNombres::Masculino: tabla = &nombresMasculinos(); break;
        case TipoDeNombres::Femenino: tabla = &nombresFemeninos(); break;
        case TipoDeNombres::DiminutivosMasculinos: tabla = &diminutivosMasculinos(); break;
        case TipoDeNombres::DiminutivosFemeninos: tabla = &diminutivosFemeninos(); break;
        case TipoDeNombres::Bizarros: tabla = &bizarros(); break;
        case TipoDeNombres::Otros: tabla = platform::Random::Range(0, 2) == 1 ? &zun() : &trap(); break;
    }
    const std::string& base = AlAzar(*tabla);
    platform::Log::Message("Nombre del bot: " + base);
    return prefijo + base + sufijo;
}

std::pair<std::string, std::string> BotData::GetPrefijoSufijo(TipoDeNombres c) const {
    // Draws 0 to 15 out of 100 go on, so 16% of the names get a decoration roll and the rest stay
    // plain.
    if (platform::Random::Range(0, 100) > 15) return {"", ""};
    // The 22 draws split into bands: 0-1 wraps the name in x, 2-5 adds a number, 6-10 a prefix,
    // 11-15 a suffix, and 16-21 a title chosen by category. In the last band Bizarros and Otros
    // stay plain.
    int a = platform::Random::Range(0, 22);
    if (a <= 1) return {"x", "x"};
    if (a <= 5) return {"", std::to_string(platform::Random::Range(0, 1000))};
    if (a <= 10) {
        static const char* const prefijos[] = {"Zun", "Trap", "Drux", "Quib"};
        return {prefijos[platform::Random::Range(0, 4)], ""};
    }
    if (a <= 15) {
        static const char* const sufijos[] = {"Zun", "Trap", "Drux", "Army"};
        return {"", sufijos[platform::Random::Range(0, 4)]};
    }
    static const char* const masculino[] = {"Lord", "El", "x", "mr"};
    static const char* const diminutivo[] = {"Lord", "El", "Little", "mr"};
    static const char* const femenino[] = {"Lady", "La", "x", "ms"};
    switch (c) {
        case TipoDeNombres::Masculino: return {masculino[platform::Random::Range(0, 4)], ""};
        case TipoDeNombres::DiminutivosMasculinos: return {diminutivo[platform::Random::Range(0, 4)], ""};
        case TipoDeNombres::Femenino:
        case TipoDeNombres::DiminutivosFemeninos: return {femenino[platform::Random::Range(0, 4)], ""};
        default: return {"", ""};
    }
}

std::vector<std::string> BotData::GenerateSkin() const {
    std::string id;
    // One draw in four asks for a set. Otherwise the id stays empty and the five pieces are drawn
    // independently.
    if (platform::Random::Range(0, 4) == 0) id = AlAzar(sets());
    platform::Log::Message("Me toco el set " + id);
    return {SetSkinTop(id), SetSkinBot(id), SetSkinFeet(id), SetSkinFace(id), SetSkinHair(id)};
}

// A set lacking this piece gets a random item instead: for "dravent" the top looked up is
// "top_dravent", and if the catalogue has none, any top may come out.
std::string BotData::PorPrefijo(RopaData::Categoria cat, const std::string& prefijo, const std::string& ID) const {
    if (!ID.empty()) {
        std::string item = Buscar(cat, prefijo + ID);
        if (!item.empty()) return item;
    }
    return ItemAlAzar(cat);
}

std::string BotData::SetSkinTop(const std::string& ID) const { return PorPrefijo(RopaData::Categoria::Top, "top_", ID); }
std::string BotData::SetSkinBot(const std::string& ID) const { return PorPrefijo(RopaData::Categoria::Bot, "bot_", ID); }
std::string BotData::SetSkinFeet(const std::string& ID) const {
    return PorPrefijo(RopaData::Categoria::Feet, "feet_", ID);
}

std::string BotData::SetSkinFace(const std::string& ID) const {
    if (ID.empty()) return ItemAlAzar(RopaData::Categoria::Face);
    std::string item = Buscar(RopaData::Categoria::Face, "face_" + ID);
    // Unlike tops, bottoms and feet, a set without its own face takes the first catalogue face,
    // not a random one.
    return item.empty() ? PrimerItem(RopaData::Categoria::Face) : item;
}

std::string BotData::SetSkinHair(const std::string& ID) const {
    if (ID.empty()) return ItemAlAzar(RopaData::Categoria::Hair);
    // Three sets have a hair piece of their own, filed in the Hair category under a "face_" id:
    // "velmarino" looks for "face_beanie_velmarino". Other sets, and a lookup that fails, take the
    // first hair.
    std::string buscado;
    if (ID == "halloween_mk")
        buscado = "face_hood_" + ID;
    else if (ID == "dravent")
        buscado = "face_" + ID;
    else if (ID == "velmarino")
        buscado = "face_beanie_" + ID;
    std::string item = buscado.empty() ? std::string() : Buscar(RopaData::Categoria::Hair, buscado);
    return item.empty() ? PrimerItem(RopaData::Categoria::Hair) : item;
}

}  // namespace game
