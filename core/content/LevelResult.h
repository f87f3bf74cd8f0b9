#pragma once
// The stored best result of one campaign level, kept in the save tree as one
// compact JSON text per level, at the level's campaign list index.
#include <cstdint>
#include <map>
#include <string>

#include "core/content/DefinicionDePuntajesCombosEtc.h"

namespace game {

class LevelResult {
public:
    using ValorDePrecision = DefinicionDePuntajesCombosEtc::ValorDePrecision;

    // The result stored at a campaign list index; a default one before the save
    // is ready, past the end of the list, or for a text that is not a result.
    static LevelResult CargarData(int indice);
    // Stores a result at a campaign list index, padding the list with default
    // results; a negative index is refused (with a developer error).
    static void GuardarData(LevelResult& resultado, int indice, bool saveFile);

    // A result holds at most five stars.
    static constexpr float MAX_ESTRELLAS = 5;

    // Whole stars, 0 to MAX_ESTRELLAS.
    int CantEstrellas() const;
    void NotasPorPrecision(const ValorDePrecision* nivelPrecision, int cantNotas);

    std::string ToJsonText() const;
    // Stars out of 0..MAX_ESTRELLAS (a damaged save) read as the nearest bound.
    static LevelResult FromJsonText(const std::string& text);

    std::string levelID;
    bool completado = false;
    bool chestOpened = false;
    bool enNube = false;
    // Notes per grade of the play that made the result; the results screen's only.
    std::map<const ValorDePrecision*, std::int32_t> cantidadNotasPorPrecision;
    std::int32_t puntajeFinal = 0;
    float cantEstrellasFloat = 0;
    float precision = 0;
    std::int32_t maxCombo = 0;
};

}  // namespace game
