#pragma once
// The campaign. The campaign work fills in the catalogue, the results and the
// unlocks; here only the level record a song scene reads.
#include <memory>
#include <string>

#include "core/content/DefinicionDificultad.h"
#include "core/content/TypeOfObjective.h"

namespace game {

class SongData;

class CampaniaData {
public:
    struct NivelDeCampania {
        std::string NivelJson;  // the chart's JSON text
        std::shared_ptr<const DefinicionDificultad> Dificultad;
        SongData* song = nullptr;
        int indice = 0;  // place in the campaign list
        TypeOfObjective objetivo = TypeOfObjective::None;
        int objetivoCantidad = 0;
    };
};

}  // namespace game
