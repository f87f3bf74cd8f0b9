#include "core/state/GlobalData.h"

#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/SongList.h"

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

}  // namespace game
