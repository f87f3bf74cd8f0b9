#pragma once
// The online rank ladder: point ranges of the ranks, lowest first.
#include <string>
#include <vector>

#include "platform/serial/Json.h"

namespace game {

struct RankData {
    std::string rankName;  // identity; the last rank is the top one
    int pointsToNextLevel = 0;
    std::string rankID;  // localisation key of the display name
    int level = 0;
    std::string icon;  // picture name
    int rangeMin = 0;  // exclusive
    int RangeMax = 0;  // inclusive
    int losePoints = 0;
};

class RanksList {
public:
    // The rank of a point total: the first rank for 0, the last for totals past
    // every range; null for an empty ladder.
    const RankData* GetRank(int currentPoints) const;
    // Fills the derived columns of every rank from the defaults and steps.
    void CreateData();

    static RanksList FromJson(const platform::Json& j);

    int winPointsBase = 10;
    int winPointsExtra = 20;
    int defaultLosePoints = 10;
    int defaultPointsToNextLevel = 40;
    float difModifierEasy = 0.3f;
    float difModifierMedium = 0.6f;
    float difModifierHard = 1;
    int valorSumado = 5;
    int valorExponencial = 8;
    std::vector<RankData> data;
};

}  // namespace game
