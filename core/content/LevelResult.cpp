/*
 * Converts a level's result to compact JSON and back, and moves that text in and out of the save
 * tree. Loading picks the text at an index and parses it, with a default result whenever there is
 * nothing to read. Storing names the result after its index, pads the list if it is short and
 * replaces the slot without comparing scores, so keeping the best result is up to the caller.
 */
#include "core/content/LevelResult.h"

#include <algorithm>
#include <cmath>

#include "core/state/SaveManager.h"
#include "platform/engine/Log.h"

namespace game {

using platform::Json;

namespace {

// NaN fails every comparison, so it lands on 0 too.
float EstrellasEnRango(float v) { return v >= 0 ? std::min(v, LevelResult::MAX_ESTRELLAS) : 0.0f; }

}  // namespace

// Clamped before rounding down: 4.9 gives 4, 7 gives 5 and NaN gives 0.
int LevelResult::CantEstrellas() const { return static_cast<int>(std::floor(EstrellasEnRango(cantEstrellasFloat))); }

void LevelResult::NotasPorPrecision(const ValorDePrecision* nivelPrecision, int cantNotas) {
    // Replaces the count for that grade; it does not add to it.
    cantidadNotasPorPrecision[nivelPrecision] = cantNotas;
}

std::string LevelResult::ToJsonText() const {
    // The notes per grade are left out: their keys are pointers, which mean nothing in a later
    // run.
    Json j = Json::object();
    j["levelID"] = levelID;
    j["completado"] = completado;
    j["chestOpened"] = chestOpened;
    j["enNube"] = enNube;
    j["puntajeFinal"] = puntajeFinal;
    j["cantEstrellasFloat"] = platform::JsonFloat(cantEstrellasFloat);
    j["precision"] = platform::JsonFloat(precision);
    j["maxCombo"] = maxCombo;
    return platform::JsonCompact(j);
}

LevelResult LevelResult::FromJsonText(const std::string& text) {
    LevelResult r;
    std::optional<Json> j = platform::ParseJson(text, "LevelResult");
    if (!j || !j->is_object()) return r;
    r.levelID = platform::JsonString(*j, "levelID");
    r.completado = platform::JsonBool(*j, "completado");
    r.chestOpened = platform::JsonBool(*j, "chestOpened");
    r.enNube = platform::JsonBool(*j, "enNube");
    r.puntajeFinal = platform::JsonInt(*j, "puntajeFinal");
    r.cantEstrellasFloat = EstrellasEnRango(platform::JsonGetFloat(*j, "cantEstrellasFloat"));
    r.precision = platform::JsonGetFloat(*j, "precision");
    r.maxCombo = platform::JsonInt(*j, "maxCombo");
    return r;
}

LevelResult LevelResult::CargarData(int indice) {
    const std::shared_ptr<SaveData>& save = SaveManager::save;
    if (!SaveManager::initialized || !save || indice < 0) return {};
    const std::vector<std::string>& results = save->levelData.levelsResults;
    if (static_cast<std::size_t>(indice) >= results.size()) return {};
    return FromJsonText(results[static_cast<std::size_t>(indice)]);
}

void LevelResult::GuardarData(LevelResult& resultado, int indice, bool saveFile) {
    if (indice < 0) {
        platform::Log::Error("Indice de nivel invalido al guardar: {0}", indice);
        return;
    }
    // The id counts from one, so index 0 is "Level_1". Widening before the addition keeps the
    // largest int from overflowing. The caller's object is renamed even if no save exists.
    resultado.levelID = "Level_" + std::to_string(static_cast<long long>(indice) + 1);
    platform::Log::Message("Nivel que guardo: " + resultado.levelID);
    const std::shared_ptr<SaveData>& save = SaveManager::save;
    if (!save) {
        platform::Log::Error("No hay save donde guardar {0}", resultado.levelID);
        return;
    }
    std::vector<std::string>& results = save->levelData.levelsResults;
    if (results.size() < static_cast<std::size_t>(indice) + 1) {
        std::string vacio = LevelResult{}.ToJsonText();
        // With 2 results and index 4, the list grows to 5: slots 2 and 3 stay default and slot 4
        // is overwritten below.
        results.resize(static_cast<std::size_t>(indice) + 1, vacio);
    }
    results[static_cast<std::size_t>(indice)] = resultado.ToJsonText();
    // Without saveFile the change lives only in memory until something else writes the save.
    if (saveFile && SaveManager::Instance) SaveManager::Instance->SaveGameData(false);
}

}  // namespace game
