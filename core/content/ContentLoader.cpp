/*
 * Turns asset names and references into JSON or text read from the content folder. Load and
 * LoadText check names with MngFiles::EsNombreSeguro before touching the disk, and Asset passes
 * string references on to Load. Nothing is cached here, so each call by name reads its file again.
 */
#include "core/content/ContentLoader.h"

#include <cstdlib>

#include "core/content/MngFiles.h"
#include "platform/engine/Log.h"
#include "platform/store/Files.h"

namespace game {

std::filesystem::path ContentLoader::Folder() {
    return platform::Files::ContentFolder();
}

std::optional<platform::Json> ContentLoader::Load(const std::string& name) {
    if (!MngFiles::EsNombreSeguro(name)) {
        platform::Log::Error("Nombre de contenido invalido: {0}", name);
        return std::nullopt;
    }
    std::filesystem::path path = std::filesystem::absolute(Folder() / (name + ".json"));
    std::optional<std::string> text = platform::Files::ReadText(path);
    if (!text) {
        platform::Log::Error("Contenido no encontrado: {0}", path.string());
        return std::nullopt;
    }
    return platform::ParseJson(*text, name);
}

std::optional<platform::Json> ContentLoader::Asset(const platform::Json* reference) {
    if (!reference) return std::nullopt;
    if (reference->is_object()) return *reference;
    if (!reference->is_string()) return std::nullopt;
    std::string name = reference->get<std::string>();
    std::optional<platform::Json> asset = Load(name);
    // Only an object lacking a name is changed: reference "song_a" gives name "song_a", while a
    // name in the file wins. Inline objects, returned earlier, get none.
    if (asset && asset->is_object() && !asset->contains("name")) (*asset)["name"] = name;
    return asset;
}

std::optional<std::string> ContentLoader::TextAsset(const platform::Json* member) {
    if (!member || member->is_null()) return std::nullopt;
    if (member->is_string()) return member->get<std::string>();
    return platform::JsonCompact(*member);
}

std::optional<std::string> ContentLoader::LoadText(const std::string& relativePath) {
    std::filesystem::path path = Folder();
    size_t start = 0;
    // Each part between slashes is checked by itself: "beats/song_a.txt" (16 characters) gives
    // "beats" and "song_a.txt", then start becomes 17 and the loop ends. The <= lets a trailing
    // slash yield an empty part that is checked too.
    while (start <= relativePath.size()) {
        size_t end = relativePath.find('/', start);
        if (end == std::string::npos) end = relativePath.size();
        std::string part = relativePath.substr(start, end - start);
        if (!MngFiles::EsNombreSeguro(part)) {
            platform::Log::Error("Nombre de contenido invalido: {0}", relativePath);
            return std::nullopt;
        }
        path /= part;
        start = end + 1;
    }
    std::optional<std::string> text = platform::Files::ReadText(std::filesystem::absolute(path));
    if (!text) platform::Log::Error("Contenido no encontrado: {0}", path.string());
    return text;
}

}  // namespace game
