/*
 * Keeps the run's shared state in statics and moves it between memory and the save tree. Awake
 * fills the empty catalogue slots and Start launches LoadData, which waits for the tree, copies
 * the profile values out of it and then opens levels and restores won outfits. Several setters
 * call SaveData, which copies the statics back into the tree and hands it to SaveManager. Lookups
 * give null, zero or a fallback while a catalogue is not loaded, so they also work without the
 * component. The leaderboard back-fill is a chain: one score is submitted, a coroutine waits for
 * its answer, and that coroutine starts the next step.
 */
#include "core/state/GlobalData.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "backend/AdManager.h"
#include "backend/AnalyticsManager.h"
#include "backend/BackendManager.h"
#include "backend/ServerTimeManager.h"
#include "core/content/CampaniaData.h"
#include "core/content/CodesToRedeem.h"
#include "core/content/ContentLoader.h"
#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/LevelData.h"
#include "core/content/RanksList.h"
#include "core/content/RopaData.h"
#include "core/content/SongList.h"
#include "core/state/MngCurrency.h"
#include "core/state/MngSkin.h"
#include "core/state/PetsManager.h"
#include "core/state/PowerupManager.h"
#include "core/state/SaveManager.h"
#include "menu/ChallengesManager.h"
#include "menu/CosasGratisManager.h"
#include "menu/ZunMeshReferences.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/hosted/BackendService.h"
#include "platform/engine/Random.h"
#include "platform/store/Preferences.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/UISuperiorManager.h"

namespace game {

using platform::Log;

namespace {

// One shared pointer per type, reached by reference so that callers can read it, replace it or
// reset it.
template <class T>
std::shared_ptr<T>& Slot() {
    // A function-local static is built at the first call, so a slot can be used from other static
    // initialisers without depending on their order.
    static std::shared_ptr<T> slot;
    return slot;
}

// The const is part of the slot's identity: Slot<X> and Slot<const X> are two separate pointers.
// All access to the rules goes through here so that the same one is meant everywhere.
auto& RulesSlot() { return Slot<const DefinicionDePuntajesCombosEtc>(); }

// A catalogue from content, when the slot is still empty.
template <class T, class Parse>
void CargarSiFalta(const char* asset, Parse parse) {
    // A catalogue set earlier by hand wins over the content. If the load gives nothing the slot
    // stays empty, and a later call tries again.
    if (Slot<T>()) return;
    if (std::optional<platform::Json> j = ContentLoader::Load(asset)) Slot<T>() = std::make_shared<T>(parse(*j));
}

// Old scores above 999999 were cut in memory when the results were loaded; on a
// version-0 save the cut results are stored too, and the tree marked migrated with
// them. Otherwise the next save writes version 1 over the uncut scores, and those
// come back (uncut, and never cut again) in the next session; nor may a second
// migration cut an already cut score once more.
void GuardarPuntajesCortados(CampaniaData* campania, int version) {
    if (!campania || !SaveManager::save) return;
    bool cortado = false;
    for (int i = 0; i < campania->Count(); ++i) {
        // A campaign may have more levels than the save has results. With 50 levels and 40 stored
        // results the loop ends at i = 40, since the rest have no stored score to compare.
        if (static_cast<std::size_t>(i) >= SaveManager::save->levelData.levelsResults.size()) break;
        CampaniaData::NivelDeCampania* nivel = campania->Item(i);
        // The stored score is compared with the one in memory. 1200000 stored against 999999 in
        // memory differs and is rewritten; equal scores are left alone.
        if (LevelResult::CargarData(i).puntajeFinal == nivel->Resultados().puntajeFinal) continue;
        LevelResult::GuardarData(nivel->resultados, i, false);
        cortado = true;
    }
    // The version moves only when a score was rewritten; otherwise the next SaveData sets it.
    // LoadData has already entered its version-0 branch by now, so CheckObtainedRewards still
    // runs.
    if (cortado) SaveManager::save->globalData.version = version;
}

bool Contiene(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// An outfit id won or redeemed becomes owned, when the catalogue knows it.
void AgregarRopa(const std::string& id, const char* origen) {
    if (!SaveManager::save || id.empty()) return;
    const RopaList* ropa = GlobalData::RopaList();
    // Without a catalogue the id cannot be checked and is accepted, so a failed content load does
    // not cost the player an outfit.
    if (ropa && !ropa->Buscar(id)) {
        Log::Warning("La ropa {0} de {1} no esta en el catalogo; no se agrega", id, origen);
        return;
    }
    auto& ids = SaveManager::save->ropaData.ropasID;
    // The check for duplicates lets CheckPremios and CheckCodes run at every load without growing
    // the list. This changes only the tree in memory; a later save has to write it.
    if (!Contiene(ids, id)) ids.push_back(id);
}

}  // namespace

// ---- catalogues ----

const DefinicionDePuntajesCombosEtc* GlobalData::PuntosCombosEtc() {
    // The caller gets a borrowed pointer. It stays good while the slot, or another owner, keeps
    // these rules.
    if (RulesSlot()) return RulesSlot().get();
    // The lambda runs once, at the first call that finds no rules, and later calls share the same
    // object.
    static const DefinicionDePuntajesCombosEtc defaults = [] {
        DefinicionDePuntajesCombosEtc r;
        r.OnAfterDeserialize();  // the tables exist, all zero
        return r;
    }();
    return &defaults;
}

// Setting null is allowed and sends readers back to the default rules.
void GlobalData::SetPuntosCombosEtc(std::shared_ptr<const DefinicionDePuntajesCombosEtc> rules) {
    RulesSlot() = std::move(rules);
}
SongList* GlobalData::Songs() { return Slot<SongList>().get(); }
void GlobalData::SetSongs(std::shared_ptr<SongList> songs) { Slot<SongList>() = std::move(songs); }
CampaniaData* GlobalData::Campania() { return Slot<CampaniaData>().get(); }
void GlobalData::SetCampania(std::shared_ptr<CampaniaData> campania) { Slot<CampaniaData>() = std::move(campania); }
OnlineSongList* GlobalData::GetOnlineSongList() { return Slot<OnlineSongList>().get(); }
void GlobalData::SetOnlineSongList(std::shared_ptr<OnlineSongList> list) { Slot<OnlineSongList>() = std::move(list); }
game::RopaList* GlobalData::RopaList() { return Slot<game::RopaList>().get(); }
void GlobalData::SetRopaList(std::shared_ptr<game::RopaList> list) {
    Slot<game::RopaList>() = std::move(list);
    MngSkin::Olvidar();
}
ChallengesList* GlobalData::Challenges() { return Slot<ChallengesList>().get(); }
void GlobalData::SetChallenges(std::shared_ptr<ChallengesList> list) { Slot<ChallengesList>() = std::move(list); }
game::CodesToRedeem* GlobalData::CodesToRedeem() { return Slot<game::CodesToRedeem>().get(); }
void GlobalData::SetCodesToRedeem(std::shared_ptr<game::CodesToRedeem> codes) {
    Slot<game::CodesToRedeem>() = std::move(codes);
}
RanksList* GlobalData::GetRanksList() { return Slot<RanksList>().get(); }
void GlobalData::SetRanksList(std::shared_ptr<RanksList> ranks) { Slot<RanksList>() = std::move(ranks); }

void GlobalData::CargarCatalogos() {
    // Loaded by hand because CargarSiFalta with the plain type would fill the non-const slot,
    // which PuntosCombosEtc does not read.
    if (!RulesSlot())
        if (std::optional<platform::Json> j = ContentLoader::Load("rules"))
            RulesSlot() = std::make_shared<DefinicionDePuntajesCombosEtc>(DefinicionDePuntajesCombosEtc::FromJson(*j));
    CargarSiFalta<SongList>("songs", [](const platform::Json& j) { return SongList::FromJson(j); });
    CargarSiFalta<CampaniaData>("campaign", [](const platform::Json& j) { return CampaniaData::FromJson(j); });
    CargarSiFalta<OnlineSongList>("online_songs", [](const platform::Json& j) { return OnlineSongList::FromJson(j); });
    CargarSiFalta<ChallengesList>("challenges", [](const platform::Json& j) { return ChallengesList::FromJson(j); });
    CargarSiFalta<game::CodesToRedeem>("codes", [](const platform::Json& j) { return CodesToRedeem::FromJson(j); });
    CargarSiFalta<RanksList>("ranks", [](const platform::Json& j) { return RanksList::FromJson(j); });
    // Goes through SetRopaList, not straight to the slot, so that the equipped outfit is forgotten
    // along with the change of catalogue. QuitarCatalogos does the same.
    if (!RopaList())
        if (std::optional<platform::Json> j = ContentLoader::Load("outfits"))
            SetRopaList(std::make_shared<game::RopaList>(RopaList::FromJson(*j)));
}

void GlobalData::QuitarCatalogos() {
    RulesSlot().reset();
    Slot<SongList>().reset();
    Slot<CampaniaData>().reset();
    Slot<OnlineSongList>().reset();
    Slot<ChallengesList>().reset();
    Slot<game::CodesToRedeem>().reset();
    Slot<RanksList>().reset();
    SetRopaList(nullptr);
}

// The counts are 0 without a catalogue, so the loops further down simply do not run and need no
// null check of their own.
int GlobalData::CampaniaCount() { return Campania() ? Campania()->Count() : 0; }
int GlobalData::ChallengeCount() { return Challenges() ? Challenges()->Count() : 0; }
int GlobalData::SongListCount() { return Songs() ? Songs()->Count() : 0; }
SongData* GlobalData::GetSong(int index) { return Songs() ? Songs()->Item(index) : nullptr; }
SongData* GlobalData::GetSong(const std::string& id) { return Songs() ? Songs()->Item(id) : nullptr; }
const OnlineSongData* GlobalData::GetOnlineSong(const std::string& id) {
    return GetOnlineSongList() ? GetOnlineSongList()->GetOnlineSong(id) : nullptr;
}
const OnlineSongData* GlobalData::GetOnlineSong(int index) {
    return GetOnlineSongList() ? GetOnlineSongList()->GetOnlineSong(index) : nullptr;
}
int GlobalData::GetOnlineSongCost() { return GetOnlineSongList() ? GetOnlineSongList()->OnlineEntryCost() : 0; }
CurrencyType GlobalData::GetOnlineSongCurrency() {
    return GetOnlineSongList() ? GetOnlineSongList()->OnlineEntryType() : CurrencyType::Oro;
}
std::shared_ptr<ChallengeData> GlobalData::GetChallenge(int index) {
    return Challenges() ? Challenges()->GetChallenge(index) : nullptr;
}
CampaniaData::NivelDeCampania* GlobalData::GetNivelDeCampania(int listIndex) {
    return Campania() ? Campania()->Item(listIndex) : nullptr;
}

// The result shares ownership with the campaign's list, so a caller that holds it can go on using
// the difficulty after the campaign is replaced.
std::shared_ptr<const DefinicionDificultad> GlobalData::GetDificultad(int index) {
    CampaniaData* c = Campania();
    if (c && index >= 0 && static_cast<size_t>(index) < c->dificultades.size()) return c->dificultades[static_cast<size_t>(index)];
    Log::Warning("Dificultad {0} no existe en la campania; se usa la vacia", index);
    // The empty difficulty lives for the whole run: a pointer that owns nothing.
    return std::shared_ptr<const DefinicionDificultad>(std::shared_ptr<void>(), DefinicionDificultad::DificultadVacia());
}

// ---- campaign position ----

int GlobalData::GetIndiceReordenado(int position) {
    // The early return is needed because the clamp below would get an upper bound of -1, under its
    // lower bound, which std::clamp does not allow. With 40 levels a stored position of 57 becomes
    // 39 and is then mapped to its list index.
    int count = CampaniaCount();
    if (count == 0) return position;
    // The stored position may come from a longer campaign.
    return Campania()->IndiceEnLista(std::clamp(position, 0, count - 1));
}

CampaniaData::NivelDeCampania* GlobalData::NivelDeCampaniaActual() {
    return GetNivelDeCampania(GetIndiceReordenado(nivelDeCampaniaActualIndex));
}

void GlobalData::NivelDeCampaniaActualIndex(int value) {
    // The inner max keeps the range valid when there is no campaign: the bounds are then 0 and 0,
    // and whatever is passed becomes 0. With 40 levels, 40 becomes 39.
    nivelDeCampaniaActualIndex = std::clamp(value, 0, std::max(0, CampaniaCount() - 1));
    if (singleton) singleton->SaveData(false);
}

// ---- the current play ----

void GlobalData::SetOnlineSong(const std::string& id) { currentOnlineSong = GetOnlineSong(id); }
void GlobalData::SetOnlineSong(int index) { currentOnlineSong = GetOnlineSong(index); }
void GlobalData::SetRandomOnlineSong() {
    OnlineSongList* pool = GetOnlineSongList();
    int count = pool ? pool->GetOnlineSongsAmount() : 0;
    // The count is checked before drawing, so no number is drawn from an empty range. An empty
    // pool clears the earlier song instead of leaving it selected.
    currentOnlineSong = count > 0 ? pool->GetOnlineSong(platform::Random::Range(0, count)) : nullptr;
}

SongData* GlobalData::CurrentSong() {
    // Only the source that belongs to the mode is read. Selections left over from another mode may
    // still be set and are ignored.
    switch (modoDeNivel) {
        case LevelMode::Campaign: {
            auto* nivel = NivelDeCampaniaActual();
            return nivel ? nivel->Song() : nullptr;
        }
        case LevelMode::Custom: return nivelDeUsuario ? nivelDeUsuario->Song() : nullptr;
        case LevelMode::Online: return currentOnlineSong ? currentOnlineSong->song : nullptr;
        case LevelMode::Challenge: return currentChallengeLevel ? currentChallengeLevel->song : nullptr;
    }
    return nullptr;
}

std::vector<Premiodata> GlobalData::CurrentRewards() {
    // A challenge has a single reward, its entry reward, while a campaign level gives copies of
    // its whole prize list. In challenge mode with no challenge set the result is empty.
    if (modoDeNivel == LevelMode::Challenge && currentChallenge) return {currentChallenge->EntryReward()};
    if (modoDeNivel == LevelMode::Campaign)
        if (auto* nivel = NivelDeCampaniaActual()) return {nivel->premios.begin(), nivel->premios.end()};
    return {};
}

TypeOfObjective GlobalData::CurrentObjective() {
    if (modoDeNivel == LevelMode::Challenge && currentChallengeLevel) return currentChallengeLevel->objective;
    if (modoDeNivel == LevelMode::Campaign)
        if (auto* nivel = NivelDeCampaniaActual()) return nivel->objetivo;
    return TypeOfObjective::None;
}

int GlobalData::CurrentObjectiveAmount() {
    if (modoDeNivel == LevelMode::Challenge && currentChallengeLevel) return currentChallengeLevel->objectiveAmount;
    if (modoDeNivel == LevelMode::Campaign)
        if (auto* nivel = NivelDeCampaniaActual()) return nivel->objetivoCantidad;
    // -1 tells "no objective" apart from an objective whose amount is 0.
    return -1;
}

void GlobalData::ResetCurrentPlay() {
    modoDeNivel = LevelMode::Campaign;
    animarPasoAlSigNivel = false;
    nivelDeUsuario.reset();
    currentChallenge.reset();
    currentChallengeLevel.reset();
    CurrentChallengeLevelIndex = 0;
    currentOnlineSong = nullptr;
    currentOnlineDifficulty = OnlineDifficulty::Easy;
}

// ---- challenges ----

ChallengeData* GlobalData::UnlockNewChallenge(int index) {
    std::shared_ptr<ChallengeData> c = GetChallenge(index);
    // A failed lookup returns before any static is touched, so the challenge in progress stays
    // current. ContinueChallenge does the same.
    if (!c) return nullptr;
    currentChallenge = c;
    CurrentChallengeLevelIndex = 0;
    currentChallengeLevel = c->GetChallengeLevel(0);
    // The challenge must already be the current one, since the save acts on that static. The score
    // is 0 and the index is not advanced because nothing has been played yet.
    SaveCurrentChallenge(true, 0, false);
    return c.get();
}

ChallengeData* GlobalData::ContinueChallenge(int index) {
    std::shared_ptr<ChallengeData> c = GetChallenge(index);
    if (!c) return nullptr;
    currentChallenge = c;
    // The stage comes from the challenge's own progress, and the static copy has to be set before
    // the stage is looked up with it.
    CurrentChallengeLevelIndex = c->CurrentLevelIndex();
    currentChallengeLevel = c->GetChallengeLevel(CurrentChallengeLevelIndex);
    c->ContinueChallenge(true);
    return c.get();
}

void GlobalData::SaveCurrentChallenge(bool inGame, int levelScore, bool updateIndex) {
    if (currentChallenge) currentChallenge->SaveChallengeProgress(updateIndex, levelScore, inGame, true);
}

bool GlobalData::ProgressCurrentChallenge(int levelScore) {
    // The finished stage is saved before the local index moves on. The challenge keeps its own
    // index, so updateIndex is passed as true here while the static is advanced separately below.
    SaveCurrentChallenge(false, levelScore, true);
    ++CurrentChallengeLevelIndex;
    int stages = currentChallenge ? static_cast<int>(currentChallenge->ChallengeLevels().size()) : 0;
    // With three stages, winning index 2 makes the index 3 and the challenge is over; the current
    // stage then stays on the last one. Without a current challenge the stage count is 0, so this
    // returns before the pointer is used below.
    if (CurrentChallengeLevelIndex >= stages) return true;
    currentChallengeLevel = currentChallenge->GetChallengeLevel(CurrentChallengeLevelIndex);
    return false;
}

void GlobalData::LoseCurrentChallenge() {
    if (!currentChallenge) return;
    // The index counts from 0 and the event from 1: losing the first stage is reported as 1.
    AnalyticsManager::AddChallengeLose(currentChallenge->ChallengeId(), CurrentChallengeLevelIndex + 1);
    AnalyticsManager::AddEventWithParameters("ChallengeLose_2", "challenge_name", currentChallenge->ChallengeId());
    currentChallenge->RestartChallengeProgress(true);
}

// ---- profile ----

void GlobalData::AuthorName(const std::string& value) {
    authorName = value;
    // Raised after the value is set, so listeners that read AuthorName get the new name.
    onAuthorNameChange.Invoke();
    if (singleton) singleton->SaveData(false);
}

void GlobalData::Trophies(int value) {
    trophies = value;
    // The one setter here that asks for a forced save. The rig is checked afterwards and may be
    // absent, as in scenes that do not have it.
    if (singleton) singleton->SaveData(true);
    if (ZunMeshReferences* rig = ZunMeshReferences::Singleton()) rig->CheckTrophies();
}

void GlobalData::TrophyHidden(bool value) {
    trophyHidden = value;
    if (singleton) singleton->SaveData(false);
}

// The preference store already keeps it in memory, and forgets it with its data folder.
int GlobalData::CampaignLevelsCompleted() {
    return platform::Preferences::GetInt("campaignLevelsCompleted", 0);
}

void GlobalData::CampaignLevelsCompleted(int value) {
    // This counter goes straight to the preferences and is not part of SaveData or LoadData.
    platform::Preferences::SetInt("campaignLevelsCompleted", value);
}

// ---- life cycle ----

void GlobalData::Awake() {
    wantsUpdate_ = wantsLateUpdate_ = false;
    // A second hub stops here. It stays out of the singleton, and Start then skips the load for
    // it.
    if (!platform::ClaimSingleton(singleton, this)) return;
    if (!gameObject()->parent()) platform::DontDestroyOnLoad(gameObject());
    // The catalogues are filled in Awake because the load begun in Start works on the campaign,
    // the challenges and the codes.
    CargarCatalogos();
}

void GlobalData::Start() {
    if (singleton == this) Restart();
}

void GlobalData::OnDestroy() {
    // Destroying a duplicate must not clear the pointer or the Loaded flag of the hub in use.
    if (singleton != this) return;
    singleton = nullptr;
    Loaded = false;
}

void GlobalData::Restart() {
    // A load still waiting for the tree is stopped first, so that two loads never run side by
    // side. Zero means that none is running.
    if (loadRoutine_ != 0) StopCoroutine(loadRoutine_);
    loadRoutine_ = StartCoroutine(LoadData());
}

// The only suspension is the wait for the tree. After it the steps run in one go, so no frame sees
// a half-restored state, and their order matters because later checks read what earlier steps
// loaded.
platform::Routine GlobalData::LoadData() {
    while (!SaveManager::save) co_await platform::EndOfFrame{};
    // Read here, never kept: the tree is replaced whole at restarts.
    const GlobalDataSave& g = SaveManager::save->globalData;
    // The equipped outfit was built from the tree this load replaces.
    MngSkin::Olvidar();

    // Each name goes out before its step starts, so the last name a listener heard is the step in
    // progress.
    Paso("Perfil");
    // As stored: a position past a shortened campaign is clamped where it is read.
    nivelDeCampaniaActualIndex = g.currentLevelIndex;
    BackendManager* backend = BackendManager::Instance;
    authorName = backend ? backend->titleDisplayName : std::string();
    // The stored name is kept beside the account's name, which may still be empty, so that
    // SaveData has something to fall back on.
    legacyAuthorName = g.authorName;
    trophies = g.trophies;
    trophyHidden = g.trophyHidden;
    rankPoints = g.rankPoints;
    rewardChainActivated = g.rewardChainActivated;
    currentRewardIndex = g.currentRewardIndex;
    dailyRewardIndex = g.currentDailyRewardIndex;

    Paso("MngCurrency.LoadData");
    MngCurrency::LoadData();
    // The header is refreshed only after the currency is loaded, or it would show the old amounts.
    if (UISuperiorManager* top = UISuperiorManager::Instance()) {
        top->UpdateGemas();
        top->UpdateOro();
    }
    Paso("CampaniaData.CargarData");
    // Must come before CheckLevelsProgress and the reward checks, which all depend on the levels'
    // results.
    if (CampaniaData* c = Campania()) c->CargarData();
    Paso("ChallengesList.LoadData");
    if (ChallengesList* c = Challenges()) c->LoadData();
    Paso("TiemposDeRecompensas");
    initialRewardTime = DateTime::Parse(g.InitialRewardTime);
    initialDailyRewardTime = DateTime::Parse(g.initialDailyRewardTime);
    Paso("CosasGratisManager.Reset");
    if (CosasGratisManager* free = CosasGratisManager::Instance()) free->Reset();
    Paso("PetsManager.StartManager");
    if (PetsManager* pets = PetsManager::Instance()) pets->StartManager();
    Paso("PowerupManager.Initialize");
    if (PowerupManager* shields = PowerupManager::Instance()) shields->Initialize();
    Paso("ChallengesManager.Restart");
    if (ChallengesManager* screen = ChallengesManager::Instance()) screen->Restart();
    Paso("CodesToRedeem.CheckRemoteValue");
    if (game::CodesToRedeem* codes = CodesToRedeem()) codes->CheckRemoteValue();
    Paso("ChallengesList.GetRemoteValues");
    if (ChallengesList* c = Challenges()) c->GetRemoteValues();
    Paso("CheckLevelsProgress");
    CheckLevelsProgress();
    // Version 0 is a save that SaveData has not stamped yet. This has to run before CheckPremios:
    // it marks the chests of finished levels as opened, and CheckPremios hands over outfits only
    // for opened chests.
    if (SaveManager::save->globalData.version == 0) {
        Paso("CheckObtainedRewards");
        GuardarPuntajesCortados(Campania(), currentSaveVersion);
        CheckObtainedRewards();
    }
    Paso("CheckPremios");
    CheckPremios();
    Paso("CheckCodes");
    CheckCodes();
    Paso("Loaded");
    // Raised last, so that whoever waits for the first load finds every step done.
    Loaded = true;
    loadRoutine_ = 0;
}

// Walks the display positions in order. A level opens when the one shown before it is completed,
// or when it is completed itself: if position 4 is completed, positions 4 and 5 open. Levels are
// only ever opened here, never locked again.
void GlobalData::CheckLevelsProgress() {
    CampaniaData* c = Campania();
    int count = CampaniaCount();
    for (int p = 0; p < count; ++p) {
        if (p == 0) {
            c->Item(0)->jugable = true;
            continue;
        }
        CampaniaData::NivelDeCampania* nivel = c->Item(GetIndiceReordenado(p));
        if (c->Item(GetIndiceReordenado(p - 1))->Completado()) nivel->jugable = true;
        if (nivel->Completado()) nivel->jugable = true;
    }
    levelsChecked = true;
}

void GlobalData::CheckObtainedRewards() {
    for (int i = 0; i < CampaniaCount(); ++i) {
        CampaniaData::NivelDeCampania* nivel = Campania()->Item(i);
        // Unfinished levels and levels without prizes have no chest to mark.
        if (!nivel->Completado() || !nivel->HasPremios()) continue;
        nivel->resultados.chestOpened = true;
        LevelResult::GuardarData(nivel->resultados, nivel->Indice(), false);
    }
}

// Derives the outfits the player should own from the opened chests, at every load. Only outfits
// are handled, since owning one twice changes nothing, whereas an amount would be paid out again
// each time.
void GlobalData::CheckPremios() {
    for (int i = 0; i < CampaniaCount(); ++i) {
        CampaniaData::NivelDeCampania* nivel = Campania()->Item(i);
        if (!nivel->Completado() || !nivel->HasPremios() || !nivel->Resultados().chestOpened) continue;
        for (const Premiodata& premio : nivel->Premios())
            if (premio.premioType == TypeOfPremio::Ropa) AgregarRopa(premio.ropa, "un premio de campania");
    }
}

void GlobalData::CheckCodes() {
    game::CodesToRedeem* codes = CodesToRedeem();
    if (!codes || !SaveManager::save) return;
    // A copy, so the loop does not depend on the tree while AgregarRopa changes it.
    const std::vector<std::string> canjeados = SaveManager::save->codesData.codesID;
    for (const CodesData& code : codes->data)
        if (code.gift == TypeOfPremio::Ropa && Contiene(canjeados, code.ID)) AgregarRopa(code.ropa, "un codigo");
}

// Overwrites the stored profile with the statics, so LoadData must have filled them first; their
// starting values are zero and empty. A setter that does not save, such as RankPoints, has its
// value written by the next call.
void GlobalData::SaveData(bool force) {
    if (!SaveManager::save) return;
    GlobalDataSave& g = SaveManager::save->globalData;
    g.currentLevelIndex = nivelDeCampaniaActualIndex;
    // Before the account's name arrives, the saved one is kept, not erased.
    g.authorName = authorName.empty() ? legacyAuthorName : authorName;
    g.rankPoints = rankPoints;
    g.rewardChainActivated = rewardChainActivated;
    g.currentRewardIndex = currentRewardIndex;
    g.InitialRewardTime = initialRewardTime.ToText();
    g.currentDailyRewardIndex = dailyRewardIndex;
    g.initialDailyRewardTime = initialDailyRewardTime.ToText();
    g.trophies = trophies;
    g.trophyHidden = trophyHidden;
    // Stamping the version is what keeps the version-0 steps from running again in a later
    // session.
    g.version = currentSaveVersion;
    // The tree is brought up to date first. Without a SaveManager instance it stays changed in
    // memory only.
    if (SaveManager::Instance) SaveManager::Instance->SaveGameData(force);
}

void GlobalData::SaveDataFromOutside() {
    if (singleton) singleton->SaveData(false);
}

void GlobalData::OnApplicationPause(bool paused) { appMinimized = paused; }

void GlobalData::OnApplicationFocus(bool focused) {
    // Only a focus that follows a pause counts. The flag is cleared below, so each pause is
    // handled once.
    if (!focused || !appMinimized) return;
    appMinimized = false;
    AdManager* ads = AdManager::Instance();
    // Coming back from an ad uses up the pause without checking the server clock, and lowers
    // ViewingAds for the next return.
    if (ads && ads->ViewingAds) {
        ads->ViewingAds = false;
        return;
    }
    if (ServerTimeManager* clock = ServerTimeManager::Instance()) clock->CheckAgain();
}

// ---- the leaderboard back-fill ----

namespace {
void AvisoDeSubida(const char* key, bool closable) {
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad(key), {}, closable, "activar_message_gral");
}
// The answer to the submission of `leaderboardId`: true accepted, false
// refused, none while it is pending. A later request taking the back end's
// flags over loses this one's answer, which counts as refused.
// A submission with no answer by then ends the back-fill: the player waits
// behind its notice no longer than one request's time-out, and what is left
// is offered again by the next one.
constexpr double kSubidaSinRespuesta = platform::BackendAnswers::kDefaultTimeoutSeconds;
std::optional<bool> RespuestaDeSubida(const std::string& leaderboardId) {
    BackendManager* b = BackendManager::Instance;
    // The leaderboard is compared before the done flag is read, because the flags describe only
    // the latest request.
    if (!b || b->rankingLeaderboardId != leaderboardId) return false;
    if (!b->RankingRequestDone) return std::nullopt;
    return b->RankingSuccess;
}
}  // namespace

void GlobalData::CheckForLevelsOnCloud() {
    BackendManager* b = BackendManager::Instance;
    if (!b || !b->LoggedWithMail()) return;
    if (backfill_) {
        platform::Log::Message("Ya se estan subiendo los puntajes");
        return;
    }
    // Set before the first step, because with nothing to send the chain reaches TerminarSubida
    // within that same call. Setting it afterwards would leave the back-fill marked as running.
    backfill_ = true;
    AvisoDeSubida("rankings_submitting", false);
    // One set of answer flags: the challenges follow once the levels are done.
    CheckForLevelUpload(0);
}

void GlobalData::CheckForLevelUpload(int indice) {
    for (int i = std::max(indice, 0); i < CampaniaCount(); ++i) {
        CampaniaData::NivelDeCampania* nivel = GetNivelDeCampania(i);
        // Skips what is already on its leaderboard or not completed. With levels 0 and 1 skipped,
        // level 2 is submitted and the chain resumes at 3.
        if (!nivel || nivel->EnNube() || !nivel->Completado()) continue;
        BackendManager* b = BackendManager::Instance;
        // Without a back end the challenge pass stops in the same way, so the back-fill still ends
        // with its closing notice.
        if (!b) break;
        // The leaderboard number is the list index plus one, not the display position: index 0
        // gives "level_classic_1".
        const std::string id = "level_classic_" + std::to_string(i + 1);
        b->SubmitScore(id, nivel->Resultados().puntajeFinal);
        StartCoroutine(WaitForLevelSubmit(i, id));
        // Leaves after one submission; the coroutine calls back with the next index. Going on here
        // would start a second request over the same answer flags.
        return;
    }
    SaveData(false);
    CheckForChallengeUpload(0);
}

// The parameters are taken by value because the coroutine outlives the call that starts it, and
// references would be left dangling.
platform::Routine GlobalData::WaitForSubmit(std::string leaderboardId, std::function<void()> accepted,
                                           std::function<void()> next) {
    double waited = 0;
    // Tests whether there is an answer, not what it says, so a refusal also ends the wait. The
    // answer is looked at before the time, so one that arrives in the frame where the time runs
    // out still counts.
    while (!RespuestaDeSubida(leaderboardId) && waited < kSubidaSinRespuesta) {
        co_await platform::EndOfFrame{};
        // Unscaled time keeps the time-out running even when the game's time scale is zero.
        waited += platform::Time::unscaledDeltaTime();
    }
    const std::optional<bool> answer = RespuestaDeSubida(leaderboardId);
    if (!answer) {
        // Neither callback runs, so the chain stops and the score stays unmarked.
        TerminarSubida();
        co_return;
    }
    // A refused score is not marked as sent, but the chain still moves on to the next one.
    if (*answer) accepted();
    next();
}

platform::Routine GlobalData::WaitForLevelSubmit(int indice, std::string leaderboardId) {
    // Not a coroutine itself: it passes on the routine of WaitForSubmit. The lambdas capture by
    // value, since this call has returned before they run.
    return WaitForSubmit(
        std::move(leaderboardId),
        [indice] {
            // The level is looked up again by index, since the campaign may have been replaced
            // during the wait and a kept pointer would then be stale.
            if (CampaniaData::NivelDeCampania* nivel = GetNivelDeCampania(indice)) {
                nivel->resultados.enNube = true;
                LevelResult::GuardarData(nivel->resultados, indice, false);
            }
        },
        [this, indice] { CheckForLevelUpload(indice + 1); });
}

void GlobalData::CheckForChallengeUpload(int indice) {
    for (int i = std::max(indice, 0); i < ChallengeCount(); ++i) {
        std::shared_ptr<ChallengeData> c = GetChallenge(i);
        // Only a challenge won at least once has a score to send.
        if (!c || c->EnNube() || c->TimesWon() <= 0) continue;
        BackendManager* b = BackendManager::Instance;
        if (!b) break;
        // Built from the challenge's own id, so unlike the level boards it does not depend on the
        // position in the list.
        const std::string id = "challenge_" + c->ChallengeId();
        b->SubmitScore(id, c->HighScore());
        StartCoroutine(WaitForChallengeSubmit(c, i, id));
        return;
    }
    TerminarSubida();
}

// Reached both when the list is finished and when an answer never came, with the same notice in
// either case. The flag is lowered so that another back-fill can start.
void GlobalData::TerminarSubida() {
    SaveData(false);
    backfill_ = false;
    AvisoDeSubida("rankings_submitted", true);
}

platform::Routine GlobalData::WaitForChallengeSubmit(std::shared_ptr<ChallengeData> challenge, int indice,
                                                     std::string leaderboardId) {
    // The captured shared pointer keeps the challenge alive until the answer arrives, even if the
    // catalogue is replaced meanwhile.
    return WaitForSubmit(
        std::move(leaderboardId), [challenge] { challenge->SetCloud(true); },
        [this, indice] { CheckForChallengeUpload(indice + 1); });
}

}  // namespace game
