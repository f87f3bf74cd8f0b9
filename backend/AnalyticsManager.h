#pragma once
// Analytics call points. The analytics work sends them; for now the last event
// is kept so callers can be checked.
#include <string>

#include "platform/engine/GameObject.h"

namespace game {

class AnalyticsManager : public platform::Component {
public:
    static AnalyticsManager* Instance() { return instance_; }

    void AddLevelBegin(const std::string& songName, int levelNumber, int difficulty) {
        lastEvent = "LevelBegin";
        lastValue = songName + ":" + std::to_string(levelNumber) + ":" + std::to_string(difficulty);
    }
    void AddLevelEnd(const std::string& songName, int levelNumber, int difficulty, int stars, float precision,
                     int score) {
        lastEvent = "LevelEnd";
        lastValue = songName + ":" + std::to_string(levelNumber) + ":" + std::to_string(difficulty) + ":" +
                    std::to_string(stars) + ":" + std::to_string(precision) + ":" + std::to_string(score);
    }
    void AddLevelLose(const std::string& songName, int levelNumber, int difficulty) {
        lastEvent = "LevelLose";
        lastValue = songName + ":" + std::to_string(levelNumber) + ":" + std::to_string(difficulty);
        ++levelLoses;
    }
    void AddChallengeLose(const std::string& challengeId, int stage) {
        lastEvent = "ChallengeLose";
        lastValue = challengeId + ":" + std::to_string(stage);
    }
    void AddChallengeEnd(const std::string& challengeId, int score) {
        lastEvent = "ChallengeEnd";
        lastValue = challengeId + ":" + std::to_string(score);
    }
    void AddEventWithParameters(const std::string& name, const std::string& key,
                                const std::string& value) {
        lastEvent = name;
        lastValue = key + "=" + value;
    }

    void AddEventSpendVirtualCurrency(const std::string& currencyName, const std::string& itemName, int amount) {
        lastEvent = "SpendVirtualCurrency";
        lastValue = currencyName + ":" + itemName + ":" + std::to_string(amount);
        ++spends;
    }

    std::string lastEvent, lastValue;
    int levelLoses = 0;
    int spends = 0;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline AnalyticsManager* instance_ = nullptr;
};

}  // namespace game
