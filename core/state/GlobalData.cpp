#include "core/state/GlobalData.h"

#include <algorithm>

#include "core/content/CampaniaData.h"
#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/LevelData.h"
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

struct CurrentPlay {
    LevelMode mode = LevelMode::Campaign;
    std::shared_ptr<LevelData> nivelDeUsuario;
    std::shared_ptr<CampaniaData::NivelDeCampania> nivelDeCampania;
    std::shared_ptr<ChallengeData> challenge;
    std::shared_ptr<ChallengeLevelData> challengeLevel;
    const OnlineSongData* onlineSong = nullptr;
    OnlineDifficulty onlineDifficulty = OnlineDifficulty::Easy;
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
CampaniaData::NivelDeCampania* GlobalData::NivelDeCampaniaActual() {
    if (Play().nivelDeCampania) return Play().nivelDeCampania.get();
    return Campania() && Campania()->Count() > 0 ? GetNivelDeCampania(GetIndiceReordenado(nivelDeCampaniaActualIndex)) : nullptr;
}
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

const std::string& GlobalData::AuthorName() { return AuthorSlot(); }
void GlobalData::AuthorName(const std::string& name) { AuthorSlot() = name; }

void GlobalData::ResetCurrentPlay() {
    Play() = CurrentPlay{};
    nivelDeCampaniaActualIndex = 0;
    animarPasoAlSigNivel = false;
}

int GlobalData::GetIndiceReordenado(int position) {
    CampaniaData* c = Campania();
    return c ? c->IndiceEnLista(position) : 0;
}

CampaniaData::NivelDeCampania* GlobalData::GetNivelDeCampania(int listIndex) {
    CampaniaData* c = Campania();
    return c ? c->Item(listIndex) : nullptr;
}

void GlobalData::NivelDeCampaniaActualIndex(int value) {
    CampaniaData* c = Campania();
    int count = c ? c->Count() : 0;
    nivelDeCampaniaActualIndex = count == 0 ? 0 : std::clamp(value, 0, count - 1);
    if (count > 0) {
        int indice = c->IndiceEnLista(nivelDeCampaniaActualIndex);
        c->Item(indice);
        Play().nivelDeCampania = c->nivelesDeCampania[static_cast<size_t>(indice)];
    }
}

void GlobalData::CheckLevelsProgress() {
    CampaniaData* c = Campania();
    int count = c ? c->Count() : 0;
    for (int p = 0; p < count; ++p) {
        CampaniaData::NivelDeCampania* nivel = c->Item(GetIndiceReordenado(p));
        nivel->jugable = p == 0 || nivel->Completado() || c->Item(GetIndiceReordenado(p - 1))->Completado();
    }
    levelsChecked = true;
}

}  // namespace game
