/*
 * Reads and writes the scoring rules and answers look-ups for grades, combo tiers, note values and
 * star fill. Loading runs in two stages: FromJson puts the stored arrays in each table, then
 * OnAfterDeserialize copies them into the maps that look-ups use and links healing to damage.
 * Grade and tier searches depend on the order of their lists, which is not sorted here.
 */
#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace game {

using platform::Json;
using Tabla = DefinicionDePuntajesCombosEtc::ValoresSegunTipoDeNota;

namespace {

std::vector<int> IntArray(const Json& j, const char* key) {
    std::vector<int> out;
    const Json* m = platform::JsonMember(j, key);
    if (!m || !m->is_array()) return out;
    for (const Json& e : *m) {
        // JsonInt reads a member by key, so each element is wrapped in a small object to get the
        // same conversion as other integers.
        Json wrapper = {{"v", e}};
        out.push_back(platform::JsonInt(wrapper, "v"));
    }
    return out;
}

// Keys are dropped and values come out in ascending key order. An index equals its note kind only
// while the keys run from 0 without gaps, as the constructor sets them up.
std::vector<int> MapValues(const std::map<int, int>& m) {
    std::vector<int> out;
    out.reserve(m.size());
    for (const auto& [k, v] : m) out.push_back(v);
    return out;
}

// Overwrites only the kinds the array covers: {5, 7} sets kinds 0 and 1, and later kinds keep
// their earlier values. An empty array changes nothing.
void FillFrom(std::map<int, int>& m, const std::vector<int>& stored) {
    for (size_t k = 0; k < stored.size(); ++k) m[static_cast<int>(k)] = stored[k];
}

}  // namespace

// ---- grades and tiers ----

DefinicionDePuntajesCombosEtc::ValorDePrecision DefinicionDePuntajesCombosEtc::ValorDePrecision::FromJson(
    const Json& j) {
    ValorDePrecision v;
    v.nombreDePrecision = platform::JsonString(j, "nombreDePrecision", v.nombreDePrecision);
    v.precisionMinimaNecesaria = platform::JsonGetFloat(j, "precisionMinimaNecesaria", v.precisionMinimaNecesaria);
    // Without a colour member the default white stays; a colour that lacks a channel gets 1 for
    // it.
    if (const Json* c = platform::JsonMember(j, "colorDePrecision")) {
        v.colorDePrecision = {platform::JsonGetFloat(*c, "r", 1), platform::JsonGetFloat(*c, "g", 1),
                              platform::JsonGetFloat(*c, "b", 1), platform::JsonGetFloat(*c, "a", 1)};
    }
    v.aumentaCombo = platform::JsonBool(j, "aumentaCombo", v.aumentaCombo);
    v.porcentajePuntaje = platform::JsonGetFloat(j, "porcentajePuntaje", v.porcentajePuntaje);
    v.impactoEnCalculoDePrecision =
        platform::JsonGetFloat(j, "impactoEnCalculoDePrecision", v.impactoEnCalculoDePrecision);
    return v;
}

Json DefinicionDePuntajesCombosEtc::ValorDePrecision::ToJson() const {
    using platform::JsonFloat;
    return Json{{"nombreDePrecision", nombreDePrecision},
                {"precisionMinimaNecesaria", JsonFloat(precisionMinimaNecesaria)},
                {"colorDePrecision",
                 {{"r", JsonFloat(colorDePrecision.r)},
                  {"g", JsonFloat(colorDePrecision.g)},
                  {"b", JsonFloat(colorDePrecision.b)},
                  {"a", JsonFloat(colorDePrecision.a)}}},
                {"aumentaCombo", aumentaCombo},
                {"porcentajePuntaje", JsonFloat(porcentajePuntaje)},
                {"impactoEnCalculoDePrecision", JsonFloat(impactoEnCalculoDePrecision)}};
}

DefinicionDePuntajesCombosEtc::ComboBonus DefinicionDePuntajesCombosEtc::ComboBonus::FromJson(const Json& j) {
    ComboBonus b;
    b.comboMinimo = platform::JsonInt(j, "comboMinimo", b.comboMinimo);
    b.multiplicador = platform::JsonInt(j, "multiplicador", b.multiplicador);
    b.materialDeNotas = platform::JsonString(j, "materialDeNotas", b.materialDeNotas);
    return b;
}

Json DefinicionDePuntajesCombosEtc::ComboBonus::ToJson() const {
    return Json{{"comboMinimo", comboMinimo}, {"multiplicador", multiplicador}, {"materialDeNotas", materialDeNotas}};
}

// ---- tables ----

Tabla::ValoresSegunTipoDeNota() {
    // Every kind gets an entry in both maps. The factor of 1 makes a new relative table repeat its
    // base, while a new absolute one gives 0.
    for (int k = 0; k < kCantidadTiposDeNota; ++k) {
        valores[k] = 0;
        valoresRelativos[k] = 1;
    }
}

// The delegated constructor fills the maps first. A null base leaves the table absolute.
Tabla::ValoresSegunTipoDeNota(ValoresSegunTipoDeNota* base) : ValoresSegunTipoDeNota() { RelativoAQue(base); }

int Tabla::Get(TipoDeNota tipo) const { return Get(static_cast<int>(tipo)); }

int Tabla::Get(int tipo) const {
    auto read = [tipo](const std::map<int, int>& m) {
        auto it = m.find(tipo);
        return it == m.end() ? 0 : it->second;
    };
    // A relative table multiplies its factor by the base's own result, so chains resolve step by
    // step: factor 3 over a base value of 20 gives 60. A kind missing from the map reads as 0,
    // which also makes a relative result 0. Without a base the absolute values are used.
    if (!esRelativo || !relativoAQue) return read(valores);
    return read(valoresRelativos) * relativoAQue->Get(tipo);
}

void Tabla::Set(TipoDeNota tipo, int valor) {
    (esRelativo ? valoresRelativos : valores)[static_cast<int>(tipo)] = valor;
}

// A refused base leaves the earlier base and flag untouched. Null skips the walk, clears the link
// and makes the table absolute.
void Tabla::RelativoAQue(ValoresSegunTipoDeNota* base) {
    for (const ValoresSegunTipoDeNota* t = base; t; t = t->relativoAQue)
        if (t == this) return;  // a loop of bases would never end a look-up
    relativoAQue = base;
    esRelativo = relativoAQue != nullptr;
}

// Refreshes the stored arrays from the maps; ToJson builds its own from the maps and does not read
// these.
void Tabla::BeforeSerialize() {
    valoresSerializados = MapValues(valores);
    valoresRelativosSerializados = MapValues(valoresRelativos);
}

void Tabla::AfterDeserialize() {
    FillFrom(valores, valoresSerializados);
    FillFrom(valoresRelativos, valoresRelativosSerializados);
}

std::unique_ptr<Tabla> Tabla::FromJson(const Json& j) {
    auto t = std::make_unique<Tabla>();
    // Set on the field directly, because the setter would turn true into false while the table has
    // no base. The maps hold the constructor's defaults until AfterDeserialize runs.
    t->esRelativo = platform::JsonBool(j, "esRelativo");
    t->valoresSerializados = IntArray(j, "valoresSerializados");
    t->valoresRelativosSerializados = IntArray(j, "valoresRelativosSerializados");
    return t;
}

Json Tabla::ToJson() const {
    return Json{{"esRelativo", esRelativo},
                {"valoresSerializados", MapValues(valores)},
                {"valoresRelativosSerializados", MapValues(valoresRelativos)}};
}

// ---- look-ups ----

const DefinicionDePuntajesCombosEtc::ValorDePrecision* DefinicionDePuntajesCombosEtc::PrecisionDeNota(
    float precision, bool devuelveMiss) const {
    // Lifts any very low precision to -1 so that a miss grade with that minimum can catch it. With
    // minimums 0.9, 0.5 and -1, a precision of 0.6 gets the 0.5 grade, and -3 gets the -1 grade
    // only when devuelveMiss is set; otherwise the result is null.
    if (devuelveMiss && precision < -1) precision = -1;
    for (const ValorDePrecision& v : valorDePrecisions)
        if (v.precisionMinimaNecesaria <= precision) return &v;
    return nullptr;
}

const DefinicionDePuntajesCombosEtc::ComboBonus* DefinicionDePuntajesCombosEtc::BonusSegunCombo(
    int comboInput) const {
    // The last tier that fits wins, hence the ascending order: with minimums 10, 20 and 50, a
    // combo of 25 gets the 20 tier. A combo below every minimum gives null.
    const ComboBonus* found = nullptr;
    for (const ComboBonus& b : comboBonus)
        if (b.comboMinimo <= comboInput) found = &b;
    return found;
}

float DefinicionDePuntajesCombosEtc::ValorEstrellaSegundDificultad(int indice, float dificultadEstrella) const {
    if (indice < 0 || indice >= static_cast<int>(estrellasDificultad.size()))
        throw std::out_of_range("Estrella fuera de la tabla: " + std::to_string(indice));
    const platform::Vector2& v = estrellasDificultad[static_cast<size_t>(indice)];
    // x is the threshold at difficulty 0 and y the one at 1. For x 0.2 and y 0.6, difficulty 0.5
    // gives 0.4; difficulties outside 0 to 1 use the nearer end.
    float d = platform::Clamp01(dificultadEstrella);
    return v.x + d * (v.y - v.x);
}

float DefinicionDePuntajesCombosEtc::PorcentajeDeEstrella(int indiceEstrella, float puntaje, float puntajeMaximo,
                                                          float dificultadEstrella) const {
    // Each star fills from the previous star's threshold to its own, and the first starts at 0.
    // With thresholds 0.2 and 0.4 and a maximum of 1000, a score of 300 fills star 1 by (300 -
    // 200) / 200 = 0.5.
    float lower = indiceEstrella == 0
                      ? 0.0f
                      : ValorEstrellaSegundDificultad(indiceEstrella - 1, dificultadEstrella) * puntajeMaximo;
    float upper = ValorEstrellaSegundDificultad(indiceEstrella, dificultadEstrella) * puntajeMaximo;
    // Prevents a division by zero, for instance when puntajeMaximo is 0 and both bounds collapse
    // to 0.
    if (lower == upper) return 0;
    float fill = (puntaje - lower) / (upper - lower);
    return std::clamp(fill, 0.0f, 1.0f);
}

// ---- serialisation ----

void DefinicionDePuntajesCombosEtc::OnBeforeSerialize() {
    for (Tabla* t : {puntos.get(), comboDa.get(), comboQuita.get(), dano.get(), curacion.get()})
        if (t) t->BeforeSerialize();
}

void DefinicionDePuntajesCombosEtc::OnAfterDeserialize() {
    // Healing is left out here because it needs damage as its base, and this loop guarantees that
    // dano exists first.
    for (std::unique_ptr<Tabla>* t : {&puntos, &comboDa, &comboQuita, &dano}) {
        if (!*t) *t = std::make_unique<Tabla>();
        (*t)->AfterDeserialize();
    }
    if (curacion) {
        // Attaching a base switches the table to relative, so the stored flag is kept and put
        // back. An absolute healing table thus stays absolute but keeps its link to damage.
        bool storedRelative = curacion->esRelativo;
        curacion->RelativoAQue(dano.get());
        curacion->EsRelativo(storedRelative);
    } else {
        // Without its own table, healing mirrors damage kind by kind.
        curacion = std::make_unique<Tabla>(dano.get());
    }
    // A table just made from damage has empty stored arrays, so this leaves its factors at 1:
    // damage 15 heals 15.
    curacion->AfterDeserialize();
}

DefinicionDePuntajesCombosEtc DefinicionDePuntajesCombosEtc::FromJson(const Json& j) {
    DefinicionDePuntajesCombosEtc r;
    r.tiempoFuturoMostradoBase = platform::JsonDouble(j, "tiempoFuturoMostradoBase", r.tiempoFuturoMostradoBase);
    r.cantidadDeRielesBase = platform::JsonInt(j, "cantidadDeRielesBase", r.cantidadDeRielesBase);
    r.cantRielesMinimo = platform::JsonInt(j, "cantRielesMinimo", r.cantRielesMinimo);
    r.cantRielesMaximo = platform::JsonInt(j, "cantRielesMaximo", r.cantRielesMaximo);
    r.vidaMaximaBase = platform::JsonInt(j, "vidaMaximaBase", r.vidaMaximaBase);
    // A missing or non-object member gives null, which OnAfterDeserialize later replaces with a
    // default table.
    auto table = [&j](const char* key) -> std::unique_ptr<Tabla> {
        const Json* m = platform::JsonMember(j, key);
        return m && m->is_object() ? Tabla::FromJson(*m) : nullptr;
    };
    r.dano = table("dano");
    r.curacion = table("curacion");
    r.puntos = table("puntos");
    r.comboDa = table("comboDa");
    r.comboQuita = table("comboQuita");
    if (const Json* m = platform::JsonMember(j, "valorDePrecisions"); m && m->is_array())
        for (const Json& e : *m) r.valorDePrecisions.push_back(ValorDePrecision::FromJson(e));
    if (const Json* m = platform::JsonMember(j, "comboBonus"); m && m->is_array())
        for (const Json& e : *m) r.comboBonus.push_back(ComboBonus::FromJson(e));
    if (const Json* m = platform::JsonMember(j, "estrellasDificultad"); m && m->is_array()) {
        // Drops the five default pairs so that the authored ones start at index 0; an empty array
        // leaves no stars at all.
        r.estrellasDificultad.clear();
        for (const Json& e : *m)
            r.estrellasDificultad.push_back({platform::JsonGetFloat(e, "x"), platform::JsonGetFloat(e, "y")});
        // Equal thresholds leave the later star unfillable, so authored rules must climb.
        for (size_t i = 1; i < r.estrellasDificultad.size(); ++i) {
            const platform::Vector2& a = r.estrellasDificultad[i - 1];
            const platform::Vector2& b = r.estrellasDificultad[i];
            // Both columns must rise, since difficulty blends between them. A pair that fails is
            // only logged and still loaded.
            if (!(b.x > a.x) || !(b.y > a.y))
                platform::Log::Warning("Umbrales de estrellas no crecientes en la estrella {0}", i);
        }
    }
    // Must follow all the table reads: until it runs, the maps lack the stored values and healing
    // has no base.
    r.OnAfterDeserialize();
    return r;
}

Json DefinicionDePuntajesCombosEtc::ToJson() {
    // Updates the tables' stored arrays, which is why this method is not const.
    OnBeforeSerialize();
    Json j{{"tiempoFuturoMostradoBase", tiempoFuturoMostradoBase},
           {"cantidadDeRielesBase", cantidadDeRielesBase},
           {"cantRielesMinimo", cantRielesMinimo},
           {"cantRielesMaximo", cantRielesMaximo},
           {"vidaMaximaBase", vidaMaximaBase}};
    const std::pair<const char*, const Tabla*> tables[] = {
        {"dano", dano.get()}, {"curacion", curacion.get()}, {"puntos", puntos.get()},
        {"comboDa", comboDa.get()}, {"comboQuita", comboQuita.get()}};
    for (const auto& [key, t] : tables)
        if (t) j[key] = t->ToJson();
    // Starting from an explicit array makes an empty list come out as [] and not null.
    j["valorDePrecisions"] = Json::array();
    for (const ValorDePrecision& v : valorDePrecisions) j["valorDePrecisions"].push_back(v.ToJson());
    j["comboBonus"] = Json::array();
    for (const ComboBonus& b : comboBonus) j["comboBonus"].push_back(b.ToJson());
    j["estrellasDificultad"] = Json::array();
    for (const platform::Vector2& v : estrellasDificultad)
        j["estrellasDificultad"].push_back({{"x", platform::JsonFloat(v.x)}, {"y", platform::JsonFloat(v.y)}});
    return j;
}

}  // namespace game
