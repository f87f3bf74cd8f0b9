#pragma once
// Challenges. The challenges work fills in the catalogue and the saved progress;
// here only the stage a song scene reads and the active mark.
#include <memory>
#include <string>

#include "core/content/DefinicionDificultad.h"
#include "core/content/TypeOfObjective.h"

namespace game {

class SongData;

struct ChallengeLevelData {
    std::string songJson;  // the chart's JSON text
    std::shared_ptr<const DefinicionDificultad> difficulty;
    SongData* song = nullptr;
    TypeOfObjective objective = TypeOfObjective::None;
    int objectiveAmount = 0;
};

class ChallengeData {
public:
    void SetChallengeActive() { active = true; }
    bool active = false;
};

}  // namespace game
