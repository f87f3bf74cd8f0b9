/*
 * Loads challenges and their stages from JSON and keeps each challenge's running state in step
 * with its entry in the save tree, found by challenge id. LoadData copies the saved progress into
 * the challenges once a save exists. During a run SetChallengeActive or ContinueChallenge marks
 * the entry as in game, and SaveChallengeProgress adds a stage's score and can move to the next
 * stage. WinChallenge compares the total with the best, so it belongs after the last score is
 * added and before RestartChallengeProgress sets the total to zero.
 */
#include "core/content/ChallengeData.h"

#include <algorithm>

#include "backend/ServerTimeManager.h"
#include "core/content/BusquedaPorId.h"
#include "core/content/ContentLoader.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"
#include "core/state/NetworkReachability.h"
#include "core/state/SaveManager.h"
#include "platform/engine/Log.h"

namespace game {

using platform::Json;
using platform::Log;

namespace {

// An old scoring let this challenge's best run far past what its stages give.
constexpr const char* kDravikId = "Dravik'";
constexpr int kDravikMaxHighScore = 572999;

// Without a SaveManager instance this and WriteSaveLocally do nothing, and the change stays in
// memory.
void WriteSave() {
    if (SaveManager::Instance) SaveManager::Instance->SaveGameData(false);
}

void WriteSaveLocally() {
    if (SaveManager::Instance) SaveManager::Instance->SaveWithoutCloud();
}

platform::Color ColorFromJson(const Json* c) {
    // A missing colour becomes fully transparent instead of failing the load.
    if (!c || !c->is_object()) return platform::Color::Clear();
    return {platform::JsonGetFloat(*c, "r"), platform::JsonGetFloat(*c, "g"), platform::JsonGetFloat(*c, "b"),
            platform::JsonGetFloat(*c, "a")};
}

Premiodata RewardFromJson(const Json& j, const char* key) {
    const Json* r = platform::JsonMember(j, key);
    return r && r->is_object() ? Premiodata::FromJson(*r) : Premiodata{};
}

}  // namespace

// ---- stages ----

ChallengeLevelData ChallengeLevelData::FromJson(const Json& j, const SongList* songs) {
    ChallengeLevelData s;
    // Without a catalogue or a song name the stage keeps a null song, so users of Song() must
    // check it.
    if (const Json* song = platform::JsonMember(j, "song"); song && song->is_string() && songs)
        s.song = songs->Item(song->get<std::string>());
    // The chart is stored as compact text whether it came from an asset or was written inline.
    if (const Json* chart = platform::JsonMember(j, "songJson"))
        if (std::optional<Json> asset = ContentLoader::Asset(chart)) s.songJson = platform::JsonCompact(*asset);
    if (const Json* d = platform::JsonMember(j, "difficulty"))
        if (std::optional<Json> asset = ContentLoader::Asset(d))
            s.difficulty = std::make_shared<DefinicionDificultad>(DefinicionDificultad::FromJson(*asset));
    // Without a chart of its own a stage plays its song's chart.
    if (s.songJson.empty() && s.song && s.song->OriginalLevelData()) s.songJson = *s.song->OriginalLevelData();
    s.objective = static_cast<TypeOfObjective>(platform::JsonInt(j, "objective"));
    s.objectiveAmount = platform::JsonInt(j, "objectiveAmount");
    return s;
}

// ---- one challenge ----

void ChallengeData::GetRemoteValue() { _available = NetworkReachability::Any() || _defaultAvailable; }

std::shared_ptr<ChallengeLevelData> ChallengeData::GetChallengeLevel(int index) const {
    // Checked first because the fallback below takes the front element, which an empty list does
    // not have.
    if (_challengeLevels.empty()) return nullptr;
    if (index >= 0 && static_cast<size_t>(index) < _challengeLevels.size()) return _challengeLevels[static_cast<size_t>(index)];
    Log::Message("Index {0} mayor al count. se usara Song[0]", index);
    return _challengeLevels.front();
}

ChallengeLevelSaveData* ChallengeData::Entry() const {
    if (!SaveManager::save) return nullptr;
    for (ChallengeLevelSaveData& e : SaveManager::save->challengesData.challengeLevels)
        if (e.challengeLevelId == _challengeId) return &e;
    return nullptr;
}

ChallengeLevelSaveData* ChallengeData::EnsureEntry() {
    // An existing entry is reused, so calling this repeatedly never adds a second one for the same
    // id. The result is null only when there is no save tree.
    if (ChallengeLevelSaveData* e = Entry()) return e;
    if (!SaveManager::save) return nullptr;
    auto& list = SaveManager::save->challengesData.challengeLevels;
    list.emplace_back(_challengeId, false, false);
    return &list.back();
}

void ChallengeData::LoadChallengeProgress(int index) {
    // Set before the save check, so a challenge knows its place in the list even when no progress
    // can be loaded.
    _index = index;
    if (!SaveManager::save) return;
    // Cannot be null here: the tree exists, and a missing entry is added to it.
    ChallengeLevelSaveData* e = EnsureEntry();
    // For this one challenge a best of 573000 is reset to 0, while 572999 is kept. The number of
    // wins is not touched.
    if (_challengeId == kDravikId && e->highScore > kDravikMaxHighScore) {
        e->highScore = 0;
        WriteSave();
        // Looked up again so that no pointer taken before the save call is used after it.
        e = Entry();
    }
    _timesWon = e->timesWon;
    _highScore = e->highScore;
    // The leaderboard mark follows the save, so a best already sent is not offered again.
    _enNube = e->inCloud;
    // The flag is set when a stage starts, so finding it at load means the stage was never closed.
    // Wins and best score were read above and survive; only the run's stage, total and active
    // state are dropped.
    if (e->inGame) {
        // The game ended during a stage: that run is over.
        _active = false;
        _currentLevelIndex = 0;
        _accumulatedScore = 0;
        return;
    }
    // A save from a longer version of the challenge stays inside its stages.
    int last = std::max(0, static_cast<int>(_challengeLevels.size()) - 1);
    // With 4 stages a saved index of 6 becomes 3. The lower bound of 0 on the last index keeps the
    // clamp range valid for a challenge without stages.
    _currentLevelIndex = std::clamp(e->levelIndex, 0, last);
    _accumulatedScore = e->actualScore;
    _active = e->active;
}

void ChallengeData::SaveChallengeProgress(bool updateIndex, int levelScore, bool inGame, bool saveFile) {
    _active = true;
    if (ChallengeLevelSaveData* e = Entry()) {
        // Stops at the last stage: with 4 stages, index 2 moves to 3 and 3 stays 3. The index
        // alone therefore does not tell that the run is finished.
        if (updateIndex)
            _currentLevelIndex = std::min(_currentLevelIndex + 1, std::max(0, static_cast<int>(_challengeLevels.size()) - 1));
        // Adds on each call, so a stage's score must be passed once: 12000 followed by 5000 gives
        // 17000. A call that only updates flags should pass 0.
        _accumulatedScore += levelScore;
        e->actualScore = _accumulatedScore;
        e->inGame = inGame;
        e->active = true;
        e->levelIndex = _currentLevelIndex;
    } else if (SaveManager::save) {
        SaveManager::save->challengesData.challengeLevels.emplace_back(_challengeId, true, inGame);
    }
    // Without saveFile the entry is changed in memory only, and a later write has to store it.
    if (saveFile) WriteSaveLocally();
}

void ChallengeData::SetChallengeActive() {
    _active = true;
    ChallengeLevelSaveData* e = EnsureEntry();
    if (!e) return;
    // Set before the stage is played and written below, so a game that closes midway is recognised
    // at the next load.
    e->inGame = true;
    // Only the first stage stamps the time; later stages keep the start of the whole run.
    if (_currentLevelIndex == 0) {
        // The start is stamped on the server clock only; offline it stays unknown.
        ServerTimeManager* clock = ServerTimeManager::Instance();
        e->startedTime = clock && clock->Online() ? clock->STime().ToText() : std::string();
        Log::Message("Arranco el challenge en este momento: " + e->startedTime);
    }
    WriteSave();
}

void ChallengeData::ContinueChallenge(bool saveFile) {
    // Only the in-game mark changes; stage, total and start time stay, so the run goes on where it
    // was.
    if (ChallengeLevelSaveData* e = EnsureEntry()) e->inGame = true;
    if (saveFile) WriteSave();
}

void ChallengeData::RestartChallengeProgress(bool saveFile) {
    // Ends the run but keeps the best score, the wins and the leaderboard mark, which belong to
    // the challenge and not to one run.
    if (ChallengeLevelSaveData* e = Entry()) {
        _currentLevelIndex = 0;
        _accumulatedScore = 0;
        _active = false;
        e->levelIndex = 0;
        e->actualScore = 0;
        e->active = false;
        e->inGame = false;
        e->startedTime.clear();
    }
    if (saveFile) WriteSave();
}

bool ChallengeData::WinChallenge() {
    // From here on EntryCost and EntryReward give the repeat terms, so a caller that wants the
    // reward for a first win must read it before this call.
    ++_timesWon;
    // Equalling the best does not count: with a best of 40000, a total of 40000 returns false and
    // 40001 returns true.
    bool best = _accumulatedScore > _highScore;
    if (best) {
        _highScore = _accumulatedScore;
        // A new best has not been sent yet, so the mark left by the previous one is removed.
        SetCloud(false);
    }
    if (ChallengeLevelSaveData* e = Entry()) {
        if (best) e->highScore = _highScore;
        e->timesWon = _timesWon;
        WriteSaveLocally();
    }
    return best;
}

void ChallengeData::SetCloud(bool value) {
    // The mark in memory changes even without an entry; only the saved copy depends on one.
    _enNube = value;
    if (ChallengeLevelSaveData* e = Entry()) {
        e->inCloud = value;
        WriteSave();
    }
}

std::string ChallengeData::GetStartedTime() const {
    const ChallengeLevelSaveData* e = Entry();
    // An empty text is also possible: it means the run has an entry but no known start time.
    return e ? e->startedTime : std::string("Error");
}

ChallengeData ChallengeData::FromJson(const Json& j, const SongList* songs) {
    ChallengeData c;
    c.name = platform::JsonString(j, "name");
    c._challengeId = platform::JsonString(j, "_challengeId");
    c._challengeScreenName = platform::JsonString(j, "_challengeScreenName");
    c._defaultAvailable = platform::JsonBool(j, "_defaultAvailable");
    // Counts as available when the key is absent, until GetRemoteValue replaces the value.
    c._available = platform::JsonBool(j, "_available", true);
    c._backgroundColorUp = ColorFromJson(platform::JsonMember(j, "_backgroundColorUp"));
    c._backgroundColorDown = ColorFromJson(platform::JsonMember(j, "_backgroundColorDown"));
    c._header = platform::JsonString(j, "_header");
    c._headerAnim = platform::JsonString(j, "_headerAnim");
    c._logoImage = platform::JsonString(j, "_logoImage");
    // Stages keep their order in the file, and that order is what the saved stage index refers to.
    if (const Json* ls = platform::JsonMember(j, "_challengeLevels"); ls && ls->is_array())
        for (const Json& l : *ls)
            if (l.is_object()) c._challengeLevels.push_back(std::make_shared<ChallengeLevelData>(ChallengeLevelData::FromJson(l, songs)));
    c._firstTimeCurrency = static_cast<CurrencyType>(platform::JsonInt(j, "_firstTimeCurrency"));
    c._firstTimeCost = platform::JsonInt(j, "_firstTimeCost");
    c._firstTimeReward = RewardFromJson(j, "_firstTimeReward");
    c._secondTimeCurrency = static_cast<CurrencyType>(platform::JsonInt(j, "_secondTimeCurrency"));
    c._secondTimeCost = platform::JsonInt(j, "_secondTimeCost");
    c._secondTimeReward = RewardFromJson(j, "_secondTimeReward");
    // Save entries are matched by id, so challenges with an empty id would share one entry. The
    // message is only a warning; the challenge is still returned.
    if (c._challengeId.empty()) Log::Error("El desafio {0} no tiene _challengeId", c.name);
    return c;
}

// ---- the catalogue ----

void ChallengesList::LoadData() {
    // Hands each challenge its list position along with its saved progress; call it again whenever
    // another save is loaded.
    for (int i = 0; i < Count(); ++i) _challenges[static_cast<size_t>(i)]->LoadChallengeProgress(i);
}

void ChallengesList::GetRemoteValues() {
    for (auto& c : _challenges) c->GetRemoteValue();
}

std::shared_ptr<ChallengeData> ChallengesList::GetChallenge(int index) const {
    if (_challenges.empty()) return nullptr;
    if (index >= 0 && index < Count()) return _challenges[static_cast<size_t>(index)];
    Log::Message("SongId : index {0} muy alto. se usara Song[0]", index);
    return _challenges.front();
}

std::shared_ptr<ChallengeData> ChallengesList::GetChallenge(const std::string& id) const {
    // An id that matches nothing yields index 0 and so the first challenge; only an empty list
    // gives -1 and a null result.
    int i = BuscarPorTresClaves(
        Count(),
        [this](int k) {
            // The middle key is null because the screen name is not searched. Asset names are
            // tried over the whole list before any challenge id, so a name match further down
            // beats an id match near the top.
            const ChallengeData& c = *_challenges[static_cast<size_t>(k)];
            return std::array<const std::string*, 3>{&c.name, nullptr, &c._challengeId};
        },
        id);
    return i < 0 ? nullptr : _challenges[static_cast<size_t>(i)];
}

ChallengesList ChallengesList::FromJson(const Json& j, const SongList* songs) {
    // Chosen before parsing because each stage resolves its song name while it is read.
    if (!songs) songs = GlobalData::Songs();
    ChallengesList list;
    list.challengesVersion = platform::JsonInt(j, "challengesVersion");
    if (const Json* cs = platform::JsonMember(j, "_challenges"); cs && cs->is_array())
        for (const Json& ref : cs->get_ref<const Json::array_t&>())
            if (std::optional<Json> c = ContentLoader::Asset(&ref); c && c->is_object())
                list._challenges.push_back(std::make_shared<ChallengeData>(ChallengeData::FromJson(*c, songs)));
    return list;
}

}  // namespace game
