#pragma once
// The persistent hub: one component on an object kept for the whole run. It
// holds the read-only catalogues, the player's profile values, the current play
// (written by the screen that starts a level, read by the song scene) and the
// reward timers, and restores all of it from the save tree at start-up and after
// every log-in or log-out, in one fixed order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/content/CampaniaData.h"
#include "core/content/ChallengeData.h"
#include "core/content/OnlineSongList.h"
#include "core/content/Premiodata.h"
#include "core/content/TypeOfObjective.h"
#include "core/state/DateTime.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace game {

class CodesToRedeem;
class DefinicionDePuntajesCombosEtc;
class DefinicionDificultad;
class LevelData;
class RanksList;
class RopaList;
class SongData;
class SongList;

enum class LevelMode { Campaign = 0, Custom = 1, Online = 2, Challenge = 3 };

class GlobalData : public platform::Component {
public:
    static GlobalData* Singleton() { return singleton; }
    static inline GlobalData* singleton = nullptr;

    // Content-editor markers: a song picker and a difficulty picker.
    struct SongPopupAttribute {};
    struct DificultadPopupAttribute {};

    // ---- catalogues, read-only; kept in static slots so a song scene or a
    // test can run without the hub ----

    // Never null: with nothing set, a rules object with the code's defaults.
    static const DefinicionDePuntajesCombosEtc* PuntosCombosEtc();
    static void SetPuntosCombosEtc(std::shared_ptr<const DefinicionDePuntajesCombosEtc> rules);
    // The rest are null until set.
    static SongList* Songs();
    static void SetSongs(std::shared_ptr<SongList> songs);
    static CampaniaData* Campania();
    static void SetCampania(std::shared_ptr<CampaniaData> campania);
    static OnlineSongList* GetOnlineSongList();
    static void SetOnlineSongList(std::shared_ptr<OnlineSongList> list);
    static game::RopaList* RopaList();
    // A new catalogue also forgets the equipped outfit built from the old one.
    static void SetRopaList(std::shared_ptr<game::RopaList> list);
    static ChallengesList* Challenges();
    static void SetChallenges(std::shared_ptr<ChallengesList> list);
    static game::CodesToRedeem* CodesToRedeem();
    static void SetCodesToRedeem(std::shared_ptr<game::CodesToRedeem> codes);
    static RanksList* GetRanksList();
    static void SetRanksList(std::shared_ptr<RanksList> ranks);
    // Loads from content every catalogue not set yet.
    static void CargarCatalogos();
    // Drops every catalogue (tests start from a clean slate).
    static void QuitarCatalogos();

    static int CampaniaCount();
    static int ChallengeCount();
    static int GetChallengesAmount() { return ChallengeCount(); }
    static int SongListCount();
    static SongData* GetSong(int index);
    static SongData* GetSong(const std::string& id);
    static const OnlineSongData* GetOnlineSong(const std::string& id);
    static const OnlineSongData* GetOnlineSong(int index);
    static int GetOnlineSongCost();
    static CurrencyType GetOnlineSongCurrency();
    static std::shared_ptr<ChallengeData> GetChallenge(int index);
    static CampaniaData::NivelDeCampania* GetNivelDeCampania(int listIndex);
    // A campaign difficulty by index; out of range (or without a campaign) the
    // shared empty difficulty, with a developer warning.
    static std::shared_ptr<const DefinicionDificultad> GetDificultad(int index);

    // ---- campaign position ----

    // The campaign list index shown at a display position, clamped into the
    // campaign, and the position itself where the order table has no entry.
    static int GetIndiceReordenado(int position);
    static CampaniaData::NivelDeCampania* NivelDeCampaniaActual();
    static int NivelDeCampaniaActualIndex() { return nivelDeCampaniaActualIndex; }
    // Clamped into the campaign, then saved.
    static void NivelDeCampaniaActualIndex(int value);

    // ---- the current play ----

    static LevelMode ModoDeNivel() { return modoDeNivel; }
    static void ModoDeNivel(LevelMode mode) { modoDeNivel = mode; }
    static LevelData* NivelDeUsuario() { return nivelDeUsuario.get(); }
    static void NivelDeUsuario(std::shared_ptr<LevelData> level) { nivelDeUsuario = std::move(level); }
    static ChallengeData* CurrentChallenge() { return currentChallenge.get(); }
    static void CurrentChallenge(std::shared_ptr<ChallengeData> challenge) { currentChallenge = std::move(challenge); }
    static ChallengeLevelData* CurrentChallengeLevel() { return currentChallengeLevel.get(); }
    static void CurrentChallengeLevel(std::shared_ptr<ChallengeLevelData> stage) { currentChallengeLevel = std::move(stage); }
    static const OnlineSongData* CurrentOnlineSong() { return currentOnlineSong; }
    static void CurrentOnlineSong(const OnlineSongData* song) { currentOnlineSong = song; }
    static OnlineDifficulty CurrentOnlineDifficulty() { return currentOnlineDifficulty; }
    static void CurrentOnlineDifficulty(OnlineDifficulty difficulty) { currentOnlineDifficulty = difficulty; }
    static void SetOnlineSong(const std::string& id);
    static void SetOnlineSong(int index);
    // A song of the online pool drawn with the game's random generator; none when the pool is empty.
    static void SetRandomOnlineSong();

    // The song of the current play by mode; null when there is none.
    static SongData* CurrentSong();
    static std::vector<Premiodata> CurrentRewards();
    // The objective of a campaign level or challenge stage; None (amount -1) otherwise.
    static TypeOfObjective CurrentObjective();
    static int CurrentObjectiveAmount();
    // Forgets the current play; the campaign position, which is saved, stays.
    static void ResetCurrentPlay();

    // ---- challenges: the only writers of the three challenge statics ----

    // Null when the catalogue is empty.
    static ChallengeData* UnlockNewChallenge(int index);
    static ChallengeData* ContinueChallenge(int index);
    static void SaveCurrentChallenge(bool inGame, int levelScore, bool updateIndex);
    // True once the last stage has been won.
    static bool ProgressCurrentChallenge(int levelScore);
    static void LoseCurrentChallenge();

    // ---- profile ----

    static const std::string& AuthorName() { return authorName; }
    static void AuthorName(const std::string& value);
    static int RankPoints() { return rankPoints; }
    static void RankPoints(int value) { rankPoints = value; }
    static int Trophies() { return trophies; }
    static void Trophies(int value);
    static bool TrophyHidden() { return trophyHidden; }
    static void TrophyHidden(bool value);
    static int CampaignLevelsCompleted();
    static void CampaignLevelsCompleted(int value);

    // ---- saving and loading ----

    void SaveData(bool force);
    static void SaveDataFromOutside();
    // Runs the start-up load again, on the tree in force.
    void Restart();
    void CheckLevelsProgress();
    void CheckObtainedRewards();
    void CheckPremios();
    void CheckCodes();

    // ---- the leaderboard back-fill ----

    // Sends every stored best score not yet on its leaderboard: the campaign
    // results, then the won challenges, one submission at a time, marking each
    // one the back end accepted. Only for a player logged in with e-mail; a
    // call while a back-fill runs does nothing.
    void CheckForLevelsOnCloud();
    // One step of each pass, from a campaign list index or a challenge index.
    void CheckForLevelUpload(int indice);
    void CheckForChallengeUpload(int indice);
    bool SubiendoPuntajes() const { return backfill_; }

    // Raised with each step's name as LoadData reaches it.
    static inline platform::Event<const std::string&> AlPasoDeCarga;

    // Profile values.
    static inline std::string authorName;
    static inline std::string legacyAuthorName;
    static inline bool Loaded = false;
    static inline int rankPoints = 0;
    static inline int trophies = 0;
    static inline bool trophyHidden = false;
    static inline platform::Event<> onAuthorNameChange;

    // The current play; in memory only, kept across scene loads.
    static inline LevelMode modoDeNivel = LevelMode::Campaign;
    static inline int nivelDeCampaniaActualIndex = 0;
    static inline bool animarPasoAlSigNivel = false;
    static inline std::shared_ptr<LevelData> nivelDeUsuario;
    static inline std::shared_ptr<ChallengeData> currentChallenge;
    static inline std::shared_ptr<ChallengeLevelData> currentChallengeLevel;
    static inline int CurrentChallengeLevelIndex = 0;
    static inline const OnlineSongData* currentOnlineSong = nullptr;
    static inline OnlineDifficulty currentOnlineDifficulty = OnlineDifficulty::Easy;

    // Reward timers, in server time.
    static inline bool rewardChainActivated = false;
    static inline int currentRewardIndex = 0;
    static inline int dailyRewardIndex = 0;
    static inline DateTime initialRewardTime;
    static inline DateTime initialDailyRewardTime;

    // Scene values and run state of the hub.
    std::string scenePreLoadLevel;
    const std::string& ScenePreLoad() const { return scenePreLoadLevel; }
    int currentSaveVersion = 1;
    bool appMinimized = false;
    bool levelsChecked = false;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

private:
    platform::Routine LoadData();
    platform::Routine WaitForLevelSubmit(int indice, std::string leaderboardId);
    platform::Routine WaitForChallengeSubmit(std::shared_ptr<ChallengeData> challenge, int indice,
                                             std::string leaderboardId);
    // Waits for the answer to one submission, then runs `accepted` when it
    // was, and `next`; without an answer in time the back-fill ends.
    platform::Routine WaitForSubmit(std::string leaderboardId, std::function<void()> accepted,
                                    std::function<void()> next);
    // Ends the back-fill: the save, then the closable notice.
    void TerminarSubida();
    bool backfill_ = false;
    void Paso(const char* name) { AlPasoDeCarga.Invoke(name); }
    int loadRoutine_ = 0;
};

}  // namespace game
