#pragma once
// Player-made level files: one chart per JSON file in "Creados" under the data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/content/LevelData.h"

namespace game {

class MngFiles {
public:
    static std::filesystem::path PathArchivosCreados();

    // Names come from the player's files; only a plain file name is accepted,
    // never a path (separators, "..", absolute, control characters).
    static bool EsNombreSeguro(const std::string& nombre);
    // Level files are only ever "nivelcustom_N.json", N from 0 to 999 without
    // leading zeros; every operation below refuses any other name.
    static bool EsNombreDeNivel(const std::string& nombre);

    // No level of MAX_NOTAS_CUSTOM notes comes near this size (each note takes
    // well under 400 bytes of pretty-printed JSON), so a larger file is refused
    // unread, and left where it is.
    static constexpr std::uintmax_t TAMANO_MAXIMO_NIVEL = 1024 * 1024;

    // False (with a developer error) when the file was not written.
    static bool GuardarNivelEnDisco(const std::string& _nombreArchivoConExtension, const std::string& _jsonData);
    // Nothing (with a developer error) when the file is missing or unreadable, or
    // (with a warning) when it is larger than TAMANO_MAXIMO_NIVEL.
    static std::optional<std::string> CargarNivelDeDisco(const std::string& _nombreArchivoConExtension);
    static bool EliminarNivelDeDisco(const std::string& _nombreArchivoConExtension);
    static bool ExisteNivelEnDisco(const std::string& _nombreArchivoConExtension);
    // Empty for a name that is not a plain file name.
    static std::filesystem::path FullPathNivel(const std::string& _nombreArchivoConExtension);
    // The first free "nivelcustom_{0}.json" from 0 to 999; empty when all are taken.
    static std::string GenerarNombreDeArchivo();
    // Level file names in the folder, by number (nivelcustom_2 before nivelcustom_10).
    static std::vector<std::string> ListaDeNivelesEnDisco();
    // The chart of a listed file, named after the file it came from; nothing (with a
    // developer warning) when the file is missing, too large or not a chart. A
    // file that is not a chart is kept aside ("name.damaged-N"), as a damaged save
    // is, so nothing writes over it and its name is free for a new level.
    static std::optional<LevelData> CargarLevelDataDeDisco(const std::string& _nombreArchivoConExtension);
    // A chart file from anywhere (the command line's --chart): refused with a
    // reason in `error` when it is missing, too large or not a chart; never moved.
    static std::optional<LevelData> LeerArchivoDeNivel(const std::filesystem::path& path, std::string& error);
    // Every listed file that reads as a chart, in list order.
    static std::vector<LevelData> CargarNivelesDeDisco();
};

}  // namespace game
