#pragma once
// The global state, reduced for now to what the content model reads: the scoring
// rules in force and the song catalogue. The full persistent hub (profile,
// current play, timers, save restore) grows here later.
#include <memory>

namespace game {

class CampaniaData;
class DefinicionDePuntajesCombosEtc;
class DefinicionDificultad;
class SongList;

class GlobalData {
public:
    // Never null: with nothing set, a rules object with the code's defaults.
    static const DefinicionDePuntajesCombosEtc* PuntosCombosEtc();
    static void SetPuntosCombosEtc(std::shared_ptr<const DefinicionDePuntajesCombosEtc> rules);

    // Null until a catalogue is set.
    static SongList* Songs();
    static void SetSongs(std::shared_ptr<SongList> songs);

    // Null until a campaign is set.
    static CampaniaData* Campania();
    static void SetCampania(std::shared_ptr<CampaniaData> campania);
    // A campaign difficulty by index; out of range (or without a campaign) the
    // shared empty difficulty, with a developer warning.
    static const DefinicionDificultad* GetDificultad(int index);
};

}  // namespace game
