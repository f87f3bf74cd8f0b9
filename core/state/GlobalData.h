#pragma once
// The global state, reduced for now to what the content model and a song scene
// read: the scoring rules in force, the song catalogue and the current play. The
// full persistent hub (profile, timers, save restore) grows here later.
#include <memory>
#include <string>

#include "core/content/CampaniaData.h"
#include "core/content/ChallengeData.h"
#include "core/content/OnlineSongList.h"
#include "core/content/TypeOfObjective.h"
#include "platform/engine/GameObject.h"

namespace game {

class CampaniaData;
class DefinicionDePuntajesCombosEtc;
class DefinicionDificultad;
class LevelData;
class SongData;
class SongList;

enum class LevelMode { Campaign = 0, Custom = 1, Online = 2, Challenge = 3 };

class GlobalData : public platform::Component {
public:
    // Stand-in for the campaign position of the persistent hub, which replaces
    // it: the names are the hub's, the position is not saved here.
    static GlobalData* Singleton() { return singleton; }
    static inline GlobalData* singleton = nullptr;
    static int GetIndiceReordenado(int position);
    static CampaniaData::NivelDeCampania* GetNivelDeCampania(int listIndex);
    static int NivelDeCampaniaActualIndex() { return nivelDeCampaniaActualIndex; }
    // Clamped into the campaign; makes that level the current campaign level.
    static void NivelDeCampaniaActualIndex(int value);
    static inline int nivelDeCampaniaActualIndex = 0;
    static inline bool animarPasoAlSigNivel = false;
    static inline bool Loaded = false;
    bool levelsChecked = false;
    void CheckLevelsProgress();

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
    static std::shared_ptr<const DefinicionDificultad> GetDificultad(int index);
    // The current play, written by every screen that starts a level.
    static LevelMode ModoDeNivel();
    static void ModoDeNivel(LevelMode mode);
    // The player-made level of mode Custom, or null.
    static LevelData* NivelDeUsuario();
    static void NivelDeUsuario(std::shared_ptr<LevelData> level);
    static CampaniaData::NivelDeCampania* NivelDeCampaniaActual();
    static void NivelDeCampaniaActual(std::shared_ptr<CampaniaData::NivelDeCampania> level);
    static ChallengeData* CurrentChallenge();
    static void CurrentChallenge(std::shared_ptr<ChallengeData> challenge);
    static ChallengeLevelData* CurrentChallengeLevel();
    static void CurrentChallengeLevel(std::shared_ptr<ChallengeLevelData> stage);
    static const OnlineSongData* CurrentOnlineSong();
    static void CurrentOnlineSong(const OnlineSongData* song);
    static OnlineDifficulty CurrentOnlineDifficulty();
    static void CurrentOnlineDifficulty(OnlineDifficulty difficulty);

    // The song of the current play by mode; null when there is none.
    static SongData* CurrentSong();
    // The objective of a campaign level or challenge stage; None (amount -1) otherwise.
    static TypeOfObjective CurrentObjective();
    static int CurrentObjectiveAmount();

    // The player's display name, written into the levels they make; "" until known.
    static const std::string& AuthorName();
    static void AuthorName(const std::string& name);

    // Forgets the current play (tests start from a clean slate).
    static void ResetCurrentPlay();

protected:
    void Awake() override { platform::ClaimSingleton(singleton, this); }
    void OnDestroy() override { platform::ReleaseSingleton(singleton, this); }
};

}  // namespace game
