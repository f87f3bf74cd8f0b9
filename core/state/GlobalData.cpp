#include "core/state/GlobalData.h"

#include <algorithm>

#include "core/content/CampaniaData.h"
#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/LevelData.h"
#include "core/content/SongList.h"
#include "platform/engine/Log.h"
#include "platform/store/Preferences.h"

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

struct CurrentPlay {
    LevelMode mode = LevelMode::Campaign;
    std::shared_ptr<LevelData> nivelDeUsuario;
    std::shared_ptr<CampaniaData::NivelDeCampania> nivelDeCampania;
    std::shared_ptr<ChallengeData> challenge;
    std::shared_ptr<ChallengeLevelData> challengeLevel;
    const OnlineSongData* onlineSong = nullptr;
    OnlineDifficulty onlineDifficulty = OnlineDifficulty::Easy;
    int nivelDeCampaniaActualIndex = 0;
    int currentChallengeLevelIndex = 0;
};

std::string& AuthorSlot() {
    static std::string name;
    return name;
}

CurrentPlay& Play() {
    static CurrentPlay play;
    return play;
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

std::shared_ptr<const DefinicionDificultad> GlobalData::GetDificultad(int index) {
    CampaniaData* c = Campania();
    if (c && index >= 0 && static_cast<size_t>(index) < c->dificultades.size()) return c->dificultades[static_cast<size_t>(index)];
    platform::Log::Warning("Dificultad {0} no existe en la campania; se usa la vacia", index);
    // The empty difficulty lives for the whole run: a pointer that owns nothing.
    return std::shared_ptr<const DefinicionDificultad>(std::shared_ptr<void>(), DefinicionDificultad::DificultadVacia());
}

LevelMode GlobalData::ModoDeNivel() { return Play().mode; }
void GlobalData::ModoDeNivel(LevelMode mode) { Play().mode = mode; }
LevelData* GlobalData::NivelDeUsuario() { return Play().nivelDeUsuario.get(); }
void GlobalData::NivelDeUsuario(std::shared_ptr<LevelData> level) { Play().nivelDeUsuario = std::move(level); }
CampaniaData::NivelDeCampania* GlobalData::NivelDeCampaniaActual() { return Play().nivelDeCampania.get(); }
void GlobalData::NivelDeCampaniaActual(std::shared_ptr<CampaniaData::NivelDeCampania> level) {
    Play().nivelDeCampania = std::move(level);
}
ChallengeData* GlobalData::CurrentChallenge() { return Play().challenge.get(); }
void GlobalData::CurrentChallenge(std::shared_ptr<ChallengeData> challenge) {
    Play().challenge = std::move(challenge);
}
ChallengeLevelData* GlobalData::CurrentChallengeLevel() { return Play().challengeLevel.get(); }
void GlobalData::CurrentChallengeLevel(std::shared_ptr<ChallengeLevelData> stage) {
    Play().challengeLevel = std::move(stage);
}
const OnlineSongData* GlobalData::CurrentOnlineSong() { return Play().onlineSong; }
void GlobalData::CurrentOnlineSong(const OnlineSongData* song) { Play().onlineSong = song; }
OnlineDifficulty GlobalData::CurrentOnlineDifficulty() { return Play().onlineDifficulty; }
void GlobalData::CurrentOnlineDifficulty(OnlineDifficulty difficulty) { Play().onlineDifficulty = difficulty; }

SongData* GlobalData::CurrentSong() {
    CurrentPlay& p = Play();
    switch (p.mode) {
        case LevelMode::Campaign: return p.nivelDeCampania ? p.nivelDeCampania->Song() : nullptr;
        case LevelMode::Custom: return p.nivelDeUsuario ? p.nivelDeUsuario->Song() : nullptr;
        case LevelMode::Online: return p.onlineSong ? p.onlineSong->song : nullptr;
        case LevelMode::Challenge: return p.challengeLevel ? p.challengeLevel->song : nullptr;
    }
    return nullptr;
}

TypeOfObjective GlobalData::CurrentObjective() {
    CurrentPlay& p = Play();
    if (p.mode == LevelMode::Challenge && p.challengeLevel) return p.challengeLevel->objective;
    if (p.mode == LevelMode::Campaign && p.nivelDeCampania) return p.nivelDeCampania->objetivo;
    return TypeOfObjective::None;
}

int GlobalData::CurrentObjectiveAmount() {
    CurrentPlay& p = Play();
    if (p.mode == LevelMode::Challenge && p.challengeLevel) return p.challengeLevel->objectiveAmount;
    if (p.mode == LevelMode::Campaign && p.nivelDeCampania) return p.nivelDeCampania->objetivoCantidad;
    return -1;
}

int GlobalData::NivelDeCampaniaActualIndex() { return Play().nivelDeCampaniaActualIndex; }

void GlobalData::NivelDeCampaniaActualIndex(int position) {
    int count = CampaniaCount();
    position = std::max(0, std::min(position, count - 1));
    Play().nivelDeCampaniaActualIndex = position;
    if (CampaniaData* c = Campania(); c && count > 0) {
        int indice = c->IndiceEnLista(position);
        if (indice >= 0 && indice < count) {
            c->Item(indice);  // the level learns its index
            Play().nivelDeCampania = c->nivelesDeCampania[static_cast<size_t>(indice)];
        }
    }
}

int GlobalData::CampaniaCount() {
    CampaniaData* c = Campania();
    return c ? c->Count() : 0;
}

int GlobalData::CurrentChallengeLevelIndex() { return Play().currentChallengeLevelIndex; }
void GlobalData::CurrentChallengeLevelIndex(int index) { Play().currentChallengeLevelIndex = index; }

int GlobalData::CampaignLevelsCompleted() { return platform::Preferences::GetInt("campaignLevelsCompleted", 0); }
void GlobalData::CampaignLevelsCompleted(int count) { platform::Preferences::SetInt("campaignLevelsCompleted", count); }


const std::string& GlobalData::AuthorName() { return AuthorSlot(); }
void GlobalData::AuthorName(const std::string& name) { AuthorSlot() = name; }

void GlobalData::ResetCurrentPlay() {
    Play() = CurrentPlay{};
    animarPasoAlSigNivel = false;
}

}  // namespace game
