#include "core/state/GlobalData.h"

#include "core/content/CampaniaData.h"
#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/SongList.h"
#include "platform/engine/Log.h"

namespace game {
namespace {

std::shared_ptr<const DefinicionDePuntajesCombosEtc>& RulesSlot() {
    static std::shared_ptr<const DefinicionDePuntajesCombosEtc> rules;
    return rules;
}

std::shared_ptr<SongList>& SongsSlot() {
    static std::shared_ptr<SongList> songs;
    return songs;
}

std::shared_ptr<CampaniaData>& CampaniaSlot() {
    static std::shared_ptr<CampaniaData> campania;
    return campania;
}

}  // namespace

const DefinicionDePuntajesCombosEtc* GlobalData::PuntosCombosEtc() {
    if (RulesSlot()) return RulesSlot().get();
    static const DefinicionDePuntajesCombosEtc defaults = [] {
        DefinicionDePuntajesCombosEtc r;
        r.OnAfterDeserialize();  // the tables exist, all zero
        return r;
    }();
    return &defaults;
}

void GlobalData::SetPuntosCombosEtc(std::shared_ptr<const DefinicionDePuntajesCombosEtc> rules) {
    RulesSlot() = std::move(rules);
}

SongList* GlobalData::Songs() { return SongsSlot().get(); }

void GlobalData::SetSongs(std::shared_ptr<SongList> songs) { SongsSlot() = std::move(songs); }

CampaniaData* GlobalData::Campania() { return CampaniaSlot().get(); }

void GlobalData::SetCampania(std::shared_ptr<CampaniaData> campania) { CampaniaSlot() = std::move(campania); }

const DefinicionDificultad* GlobalData::GetDificultad(int index) {
    CampaniaData* c = Campania();
    if (c && index >= 0 && static_cast<size_t>(index) < c->dificultades.size()) return c->dificultades[static_cast<size_t>(index)].get();
    platform::Log::Warning("Dificultad {0} no existe en la campania; se usa la vacia", index);
    return DefinicionDificultad::DificultadVacia();
}

}  // namespace game
