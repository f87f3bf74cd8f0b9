/*
 * Keeps player-made charts as JSON files in one folder, with each file name checked before it
 * becomes a path. Saving, reading, deleting and existence tests get their path from FullPathNivel,
 * which returns an empty path for a name outside the numbered pattern, so callers test for that
 * before touching the disk. Loading goes from the folder listing through a size-limited read to
 * the chart parser, and a file that is not a chart is moved aside on the way. LeerArchivoDeNivel
 * stands apart: it takes a path from anywhere, reports through its error string and moves nothing.
 */
#include "core/content/MngFiles.h"

#include <algorithm>
#include <string_view>

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/store/Files.h"

namespace game {

namespace Files = platform::Files;
using platform::Log;

std::filesystem::path MngFiles::PathArchivosCreados() { return platform::DataFolder::Root() / "Creados"; }

bool MngFiles::EsNombreSeguro(const std::string& nombre) {
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
    if (nombre.empty() || nombre == "." || nombre.find("..") != std::string::npos) return false;
    // Read as unsigned, the bytes of accented UTF-8 letters are 0x80 or more and pass the control
    // character test; as signed chars they could be negative and fail it.
    for (unsigned char c : nombre)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20) return false;
    return true;
}

namespace {

constexpr std::string_view kPrefijo = "nivelcustom_";
constexpr std::string_view kExtension = ".json";

// The N of "nivelcustom_N.json", or -1 for any other name.
int NumeroDeNivel(const std::string& nombre) {
    // The prefix takes 12 characters and the extension 5, so a name of 17 or fewer has no room for
    // a digit. This also keeps the length subtraction below from wrapping.
    if (nombre.size() <= kPrefijo.size() + kExtension.size() || !nombre.starts_with(kPrefijo) ||
        !nombre.ends_with(kExtension))
        return -1;
    std::string_view digitos(nombre.data() + kPrefijo.size(), nombre.size() - kPrefijo.size() - kExtension.size());
    // Three digits cap the number at 999, so the sum cannot overflow. Refusing leading zeros gives
    // each number a single spelling: "7" is accepted, "007" is not, and "0" alone is.
    if (digitos.size() > 3 || (digitos.size() > 1 && digitos[0] == '0')) return -1;
    int n = 0;
    for (char c : digitos) {
        if (c < '0' || c > '9') return -1;
        // For "42", n goes from 0 to 4 and then to 4 * 10 + 2 = 42.
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

bool MngFiles::EsNombreDeNivel(const std::string& nombre) { return NumeroDeNivel(nombre) >= 0; }

std::filesystem::path MngFiles::FullPathNivel(const std::string& nombre) {
    return EsNombreDeNivel(nombre) ? PathArchivosCreados() / nombre : std::filesystem::path();
}

bool MngFiles::GuardarNivelEnDisco(const std::string& nombre, const std::string& _jsonData) {
    std::filesystem::path path = FullPathNivel(nombre);
    if (path.empty()) {
        Log::Error("Nombre de archivo de nivel invalido: {0}", nombre);
        return false;
    }
    // The folder has to exist before the write; if creating it fails, the write is not tried and
    // both cases share one error.
    if (!Files::CreateFolder(PathArchivosCreados()) || !Files::WriteText(path, _jsonData + "\n")) {
        Log::Error("No se pudo guardar el nivel {0}", path.string());
        return false;
    }
    return true;
}

namespace {

// The size of a file, when it is larger than any level can be.
std::optional<std::uintmax_t> Excesivo(const std::filesystem::path& path) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A size that cannot be read gives nothing here, so a missing file goes on to the read, which
    // reports it. A file of exactly the limit is still accepted.
    if (ec || size <= MngFiles::TAMANO_MAXIMO_NIVEL) return std::nullopt;
    return size;
}

// A level file of the folder, read as the game's own file: a link or a special
// file is not opened, and the size is checked before anything is read.
Files::Read LeerNivel(const std::string& nombre) {
    std::filesystem::path path = MngFiles::FullPathNivel(nombre);
    Files::Read file;
    // Set beforehand so that a refused name, which skips the read, still ends in the error log
    // below and reads as a failure.
    file.status = Files::Read::Status::Failed;
    if (!path.empty()) file = Files::ReadOwn(path, MngFiles::TAMANO_MAXIMO_NIVEL);
    // NotAFile is the one failure not logged here, because the two callers answer it differently:
    // one logs an error, the other moves the entry aside.
    if (file.status == Files::Read::Status::TooLarge)
        Log::Warning("El nivel {0} ocupa {1} bytes, mas de lo que puede ocupar un nivel ({2}); no se lee", nombre,
                     file.size, MngFiles::TAMANO_MAXIMO_NIVEL);
    else if (file.status != Files::Read::Status::Read && file.status != Files::Read::Status::NotAFile)
        Log::Error("No se pudo leer el nivel {0}", nombre);
    return file;
}

std::string NombreAparte(const std::optional<std::filesystem::path>& aparte) {
    return aparte ? aparte->filename().string() : std::string("(no se pudo mover)");
}

}  // namespace

std::optional<std::string> MngFiles::CargarNivelDeDisco(const std::string& nombre) {
    Files::Read file = LeerNivel(nombre);
    if (file.status == Files::Read::Status::NotAFile) Log::Error("No se pudo leer el nivel {0}: {1}", nombre, file.Why());
    if (!file) return std::nullopt;
    return std::move(file.bytes);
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

// Anything under the name counts (a link, a folder), so no new level is written over it.
bool MngFiles::ExisteNivelEnDisco(const std::string& nombre) {
    std::filesystem::path path = FullPathNivel(nombre);
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // taken.
    return !path.empty() && std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string MngFiles::GenerarNombreDeArchivo() {
    Files::CreateFolder(PathArchivosCreados());
    // Gaps are reused: with 0, 1 and 3 on disk the result is 2. Nothing reserves the name, so a
    // second call before the file is written returns the same one.
    for (int i = 0; i < 1000; ++i) {
        std::string nombre = platform::Format("nivelcustom_{0}.json", i);
        if (!ExisteNivelEnDisco(nombre)) return nombre;
    }
    return "";
}

std::vector<std::string> MngFiles::ListaDeNivelesEnDisco() {
    std::vector<std::string> nombres = Files::List(PathArchivosCreados(), "*.json");
    // Foreign files are dropped from the list but stay on disk. The sort below relies on this,
    // since each name left has a number of its own.
    std::erase_if(nombres, [](const std::string& nombre) {
        if (EsNombreDeNivel(nombre)) return false;
        Log::Warning("Archivo ignorado en la carpeta de niveles: {0}", nombre);
        return true;
    });
    std::sort(nombres.begin(), nombres.end(), [](const std::string& a, const std::string& b) {
        return NumeroDeNivel(a) < NumeroDeNivel(b);
    });
    return nombres;
}

std::optional<LevelData> MngFiles::CargarLevelDataDeDisco(const std::string& nombre) {
    Files::Read file = LeerNivel(nombre);
    if (file.status == Files::Read::Status::NotAFile) {
        // Read through, a link would be written through too (or replaced by the copy).
        Log::Warning("El archivo {0} es un enlace o un archivo especial, no un nivel; se guarda aparte como {1}", nombre,
                     NombreAparte(Files::KeepAside(FullPathNivel(nombre))));
        return std::nullopt;
    }
    if (!file) return std::nullopt;
    std::optional<LevelData> level = LevelData::CrearFromJSONSiEsNivel(file.bytes, nullptr);
    if (!level) {
        // The move happens inside the arguments of this log call, so removing the message would
        // also leave the file in place under its level name.
        Log::Warning("El archivo {0} no es un nivel; se guarda aparte como {1}", nombre,
                     NombreAparte(Files::KeepAside(FullPathNivel(nombre))));
        return std::nullopt;
    }
    // The file it was read from names it, whatever the text says.
    level->strFileName = nombre;
    return level;
}

std::optional<LevelData> MngFiles::LeerArchivoDeNivel(const std::filesystem::path& path, std::string& error) {
    // Checked before the read so that an oversized file is never loaded into memory.
    if (std::optional<std::uintmax_t> size = Excesivo(path)) {
        error = platform::Format("the chart file {0} is {1} bytes, more than any level can be ({2})", path.string(),
                                 *size, TAMANO_MAXIMO_NIVEL);
        return std::nullopt;
    }
    std::optional<std::string> text = Files::ReadText(std::filesystem::absolute(path));
    if (!text) {
        error = "cannot read the chart file " + path.string();
        return std::nullopt;
    }
    std::optional<LevelData> level = LevelData::CrearFromJSONSiEsNivel(*text, nullptr);
    if (!level) error = "the chart file " + path.string() + " is not a chart";
    return level;
}

std::vector<LevelData> MngFiles::CargarNivelesDeDisco() {
    std::vector<LevelData> niveles;
    // The names are collected before any file is opened, so files moved aside during the loop do
    // not disturb it. One that fails to load is skipped and the rest still load.
    for (const std::string& nombre : ListaDeNivelesEnDisco())
        if (std::optional<LevelData> level = CargarLevelDataDeDisco(nombre)) niveles.push_back(std::move(*level));
    return niveles;
}

}  // namespace game
