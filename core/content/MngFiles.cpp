#include "core/content/MngFiles.h"

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/store/Files.h"

namespace game {

namespace Files = platform::Files;
using platform::Log;

std::filesystem::path MngFiles::PathArchivosCreados() { return platform::DataFolder::Root() / "Creados"; }

bool MngFiles::EsNombreSeguro(const std::string& nombre) {
    if (nombre.empty() || nombre == "." || nombre.find("..") != std::string::npos) return false;
    for (unsigned char c : nombre)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20) return false;
    return true;
}

std::filesystem::path MngFiles::FullPathNivel(const std::string& nombre) {
    return EsNombreSeguro(nombre) ? PathArchivosCreados() / nombre : std::filesystem::path();
}

bool MngFiles::GuardarNivelEnDisco(const std::string& nombre, const std::string& _jsonData) {
    std::filesystem::path path = FullPathNivel(nombre);
    if (path.empty()) {
        Log::Error("Nombre de archivo de nivel invalido: {0}", nombre);
        return false;
    }
    if (!Files::CreateFolder(PathArchivosCreados()) || !Files::WriteText(path, _jsonData + "\n")) {
        Log::Error("No se pudo guardar el nivel {0}", path.string());
        return false;
    }
    return true;
}

std::optional<std::string> MngFiles::CargarNivelDeDisco(const std::string& nombre) {
    std::filesystem::path path = FullPathNivel(nombre);
    std::optional<std::string> text;
    if (!path.empty()) text = Files::ReadText(path);
    if (!text) Log::Error("No se pudo leer el nivel {0}", nombre);
    return text;
}

bool MngFiles::EliminarNivelDeDisco(const std::string& nombre) {
    std::filesystem::path path = FullPathNivel(nombre);
    if (path.empty()) {
        Log::Error("Nombre de archivo de nivel invalido: {0}", nombre);
        return false;
    }
    if (Files::Delete(path)) return true;
    Log::Error("No se pudo eliminar el nivel {0}", path.string());
    return false;
}

bool MngFiles::ExisteNivelEnDisco(const std::string& nombre) {
    std::filesystem::path path = FullPathNivel(nombre);
    return !path.empty() && Files::Exists(path);
}

std::string MngFiles::GenerarNombreDeArchivo() {
    Files::CreateFolder(PathArchivosCreados());
    for (int i = 0; i < 1000; ++i) {
        std::string nombre = platform::Format("nivelcustom_{0}.json", i);
        if (!ExisteNivelEnDisco(nombre)) return nombre;
    }
    return "";
}

std::vector<std::string> MngFiles::ListaDeNivelesEnDisco() { return Files::List(PathArchivosCreados(), "*.json"); }

}  // namespace game
