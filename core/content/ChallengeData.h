#pragma once
// Challenges: a fixed run of stages whose scores add up, an entry cost and a
// reward that differ before and after the first win, and the run-time progress
// mirrored in the save tree's challenge section (one entry per challenge id).
#include <memory>
#include <string>
#include <vector>

#include "core/content/CurrencyType.h"
#include "core/content/DefinicionDificultad.h"
#include "core/content/Premiodata.h"
#include "core/content/TypeOfObjective.h"
#include "platform/engine/Math.h"
#include "platform/serial/Json.h"

namespace game {

class SongData;
class SongList;
struct ChallengeLevelSaveData;

// One stage.
struct ChallengeLevelData {
    SongData* Song() const { return song; }
    const std::string& SongJson() const { return songJson; }
    const std::shared_ptr<const DefinicionDificultad>& Difficulty() const { return difficulty; }
    TypeOfObjective Objective() const { return objective; }
    int ObjectiveAmount() const { return objectiveAmount; }

    // "song" names a song asset; "songJson" a chart asset or the chart inline;
    // "difficulty" a difficulty asset or one inline.
    static ChallengeLevelData FromJson(const platform::Json& j, const SongList* songs);

    std::string songJson;  // the chart's JSON text
    std::shared_ptr<const DefinicionDificultad> difficulty;
    SongData* song = nullptr;  // catalogue entry, not owned
    TypeOfObjective objective = TypeOfObjective::None;
    int objectiveAmount = 0;
};

class ChallengeData {
public:
    const std::string& ChallengeId() const { return _challengeId; }
    const std::string& ChallengeScreenName() const { return _challengeScreenName; }
    bool DefaultAvailable() const { return _defaultAvailable; }
    bool Available() const { return _available; }
    platform::Color BackgroundColorUp() const { return _backgroundColorUp; }
    platform::Color BackgroundColorDown() const { return _backgroundColorDown; }
    const std::string& Header() const { return _header; }
    const std::string& HeaderAnim() const { return _headerAnim; }
    const std::string& LogoImage() const { return _logoImage; }
    const std::vector<std::shared_ptr<ChallengeLevelData>>& ChallengeLevels() const { return _challengeLevels; }
    CurrencyType FirstTimeCurrency() const { return _firstTimeCurrency; }
    int FirstTimeCost() const { return _firstTimeCost; }
    const Premiodata& FirstTimeReward() const { return _firstTimeReward; }
    CurrencyType SecondTimeCurrency() const { return _secondTimeCurrency; }
    int SecondTimeCost() const { return _secondTimeCost; }
    const Premiodata& SecondTimeReward() const { return _secondTimeReward; }
    int CurrentLevelIndex() const { return _currentLevelIndex; }
    bool Active() const { return _active; }
    int Index() const { return _index; }
    bool EnNube() const { return _enNube; }
    int AccumulatedScore() const { return _accumulatedScore; }
    int HighScore() const { return _highScore; }
    int TimesWon() const { return _timesWon; }

    // The first-time terms until the first win, the repeat terms afterwards.
    CurrencyType EntryCurrency() const { return _timesWon == 0 ? _firstTimeCurrency : _secondTimeCurrency; }
    int EntryCost() const { return _timesWon == 0 ? _firstTimeCost : _secondTimeCost; }
    const Premiodata& EntryReward() const { return _timesWon <= 0 ? _firstTimeReward : _secondTimeReward; }

    // Available with any network, else the authored default.
    void GetRemoteValue();
    // Past the end: the first stage with a developer line; null without stages.
    std::shared_ptr<ChallengeLevelData> GetChallengeLevel(int index) const;

    void LoadChallengeProgress(int index);
    void SaveChallengeProgress(bool updateIndex, int levelScore, bool inGame, bool saveFile);
    void SetChallengeActive();
    void ContinueChallenge(bool saveFile);
    void RestartChallengeProgress(bool saveFile);
    // True when the run set a new best.
    bool WinChallenge();
    void SetCloud(bool value);
    // The saved start time of the run, or "Error" without an entry.
    std::string GetStartedTime() const;

    static ChallengeData FromJson(const platform::Json& j, const SongList* songs);

    std::string name;  // asset name
    std::string _challengeId;
    std::string _challengeScreenName;
    bool _defaultAvailable = false;
    bool _available = true;
    platform::Color _backgroundColorUp = platform::Color::Clear();
    platform::Color _backgroundColorDown = platform::Color::Clear();
    std::string _header, _headerAnim, _logoImage;  // picture and animation names
    std::vector<std::shared_ptr<ChallengeLevelData>> _challengeLevels;
    CurrencyType _firstTimeCurrency = CurrencyType::Oro;
    int _firstTimeCost = 0;
    Premiodata _firstTimeReward;
    CurrencyType _secondTimeCurrency = CurrencyType::Oro;
    int _secondTimeCost = 0;
    Premiodata _secondTimeReward;
    // Run-time progress, rebuilt from the save after every load.
    int _currentLevelIndex = 0;
    bool _active = false;
    int _index = 0;
    bool _enNube = false;
    int _accumulatedScore = 0;
    int _highScore = 0;
    int _timesWon = 0;

private:
    // The save entry of this challenge, looked up afresh each time: the tree is
    // replaced whole at restarts. Null without a tree or an entry.
    ChallengeLevelSaveData* Entry() const;
    ChallengeLevelSaveData* EnsureEntry();
};

class ChallengesList {
public:
    const std::vector<std::shared_ptr<ChallengeData>>& Challenges() const { return _challenges; }
    int Count() const { return static_cast<int>(_challenges.size()); }

    void LoadData();
    void GetRemoteValues();
    // Past the end: the first challenge with a developer line; null when empty.
    std::shared_ptr<ChallengeData> GetChallenge(int index) const;
    // Asset name, then challenge id; else the first challenge; null when empty.
    std::shared_ptr<ChallengeData> GetChallenge(const std::string& id) const;

    // "_challenges": challenge objects or asset names. Songs are resolved in
    // `songs` (the catalogue in force when null).
    static ChallengesList FromJson(const platform::Json& j, const SongList* songs = nullptr);

    std::vector<std::shared_ptr<ChallengeData>> _challenges;
    int challengesVersion = 0;
};

}  // namespace game
