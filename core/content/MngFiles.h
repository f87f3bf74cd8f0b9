#pragma once
// Player-made level files: one chart per JSON file in "Creados" under the data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace game {

class MngFiles {
public:
    static std::filesystem::path PathArchivosCreados();

    // Names come from the player's files; only a plain file name is accepted,
    // never a path (separators, "..", absolute, control characters).
    static bool EsNombreSeguro(const std::string& nombre);

    // False (with a developer error) when the file was not written.
    static bool GuardarNivelEnDisco(const std::string& _nombreArchivoConExtension, const std::string& _jsonData);
    // Nothing (with a developer error) when the file is missing or unreadable.
    static std::optional<std::string> CargarNivelDeDisco(const std::string& _nombreArchivoConExtension);
    static bool EliminarNivelDeDisco(const std::string& _nombreArchivoConExtension);
    static bool ExisteNivelEnDisco(const std::string& _nombreArchivoConExtension);
    // Empty for a name that is not a plain file name.
    static std::filesystem::path FullPathNivel(const std::string& _nombreArchivoConExtension);
    // The first free "nivelcustom_{0}.json" from 0 to 999; empty when all are taken.
    static std::string GenerarNombreDeArchivo();
    static std::vector<std::string> ListaDeNivelesEnDisco();
};

}  // namespace game
