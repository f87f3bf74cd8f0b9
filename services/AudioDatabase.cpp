/*
 * Builds the sound table from a JSON content asset. Load passes each row to ReadRow, which turns
 * the id name into an AudioId through kNames, fills in defaults and gets the clip from FindClip.
 * One clip map lasts for the whole load, so rows naming the same clip share one loaded object.
 * Rows with a bad shape, an unknown id or a repeated id are warned about and skipped, leaving a
 * shorter table instead of an error.
 */
#include "services/AudioDatabase.h"

#include <array>
#include <cstdlib>
#include <map>

#include "core/content/ContentLoader.h"
#include "core/content/MngFiles.h"
#include "platform/engine/Log.h"

namespace game {

namespace {
// Indexed by the enum's number, so the order must match AudioId: entry 5 is PlayDisparo because
// AudioId::PlayDisparo is 5. A name too few would leave a null pointer at the end, which
// AudioIdFromName must not compare with a string.
constexpr std::array<const char*, kAudioIdCount> kNames = {
    "MainMenu",       "MenuBotones",   "EquiparRopa",   "SlideDerecha",          "SlideIzquierda",
    "PlayDisparo",    "JuntarMonedas", "ObtuvoBonus2",  "ObtuvoBonus3",          "ObtuvoBonus4",
    "PerdioBonus",    "SettingsButton", "CategoriaRopaBotones", "TransicionIn",  "TituloGraffiti",
    "PerdioNota",     "EquiparRopaYaEquipada", "TransicionOut", "CofreLoop",     "CofreOpen",
    "PopWinAnim",     "EstrellaPop1",  "EstrellaPop2",  "EstrellaPop3",          "EstrellaPop4",
    "EstrellaPop5",   "CofreStart",    "EstrellaGame1", "EstrellaGame2",         "EstrellaGame3",
    "EstrellaGame4",  "EstrellaGame5", "PopOptionsOpen", "ObjetivoCompletado",   "Rebobinar",
    "PopReviviste",   "PopPause",      "ObjetivoStart", "PvpMatchAnimation",     "Timer",
};

std::optional<AudioData> ReadRow(const platform::Json& j, const std::string& asset,
                                 std::map<std::string, std::shared_ptr<const platform::AudioClip>>& clips) {
    if (!j.is_object()) {
        platform::Log::Warning("{0}: fila de sonido invalida", asset);
        return std::nullopt;
    }
    std::string idName = platform::JsonString(j, "id");
    std::optional<AudioId> id = AudioIdFromName(idName);
    if (!id) {
        platform::Log::Warning("{0}: AudioId desconocido: {1}", asset, idName);
        return std::nullopt;
    }
    AudioData row;
    row.audioId = *id;
    // Anything but exactly "Music", a misspelling included, counts as Sfx.
    row.audioType = platform::JsonString(j, "type", "Sfx") == "Music" ? TypeOfAudio::Music : TypeOfAudio::Sfx;
    row.loop = platform::JsonBool(j, "loop");
    row.audioVolume = platform::JsonGetFloat(j, "volume", 1);
    row.audioPitch = platform::JsonGetFloat(j, "pitch", 1);
    row.randomVolume = platform::JsonBool(j, "randomVolume");
    row.randomPitch = platform::JsonBool(j, "randomPitch");
    std::string clip = platform::JsonString(j, "clip");
    auto cached = clips.find(clip);
    // A failed lookup is kept as null as well, so a missing clip named by three rows is searched
    // for and warned about once per load.
    if (cached == clips.end()) cached = clips.emplace(clip, AudioDatabase::FindClip(clip)).first;
    row.audioClip = cached->second;
    return row;
}
}  // namespace

std::optional<AudioId> AudioIdFromName(const std::string& name) {
    for (int i = 0; i < kAudioIdCount; ++i)
        if (name == kNames[static_cast<size_t>(i)]) return static_cast<AudioId>(i);
    return std::nullopt;
}

const char* AudioIdName(AudioId id) {
    int i = static_cast<int>(id);
    return i >= 0 && i < kAudioIdCount ? kNames[static_cast<size_t>(i)] : "?";
}

std::filesystem::path AudioDatabase::ClipFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("ZQ_AUDIO_DIR"); dir && *dir) return dir;
    return std::filesystem::path(ZQ_BUILD_DIR) / "audio";
}

std::shared_ptr<const platform::AudioClip> AudioDatabase::FindClip(const std::string& name) {
    // The name becomes part of a file path, so it is checked before any path is built.
    if (!MngFiles::EsNombreSeguro(name)) {
        platform::Log::Warning("Clip de audio invalido: {0}", name);
        return nullptr;
    }
    std::filesystem::path folder = ClipFolder();
    for (const std::filesystem::path& path : {folder / "sfx" / (name + ".wav"), folder / (name + ".wav")}) {
        // With an error_code a folder that cannot be read counts as no file instead of throwing,
        // and the next candidate is tried. The first file that exists decides the result, even if
        // loading it fails.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return platform::AudioClip::LoadWav(path.string());
    }
    platform::Log::Warning("Clip de audio no encontrado: {0}", name);
    return nullptr;
}

AudioDatabase AudioDatabase::Load(const std::string& asset) {
    AudioDatabase db;
    std::optional<platform::Json> doc = ContentLoader::Load(asset);
    if (!doc || !doc->is_object()) return db;
    std::map<std::string, std::shared_ptr<const platform::AudioClip>> clips;
    if (const platform::Json* theme = platform::JsonMember(*doc, "mainTheme"))
        db.mainTheme = ReadRow(*theme, asset, clips);
    // The main theme is not marked here, so its id may appear once more in the library.
    bool seen[kAudioIdCount] = {};
    if (const platform::Json* rows = platform::JsonMember(*doc, "audioLibrary"); rows && rows->is_array()) {
        for (const platform::Json& j : *rows) {
            std::optional<AudioData> row = ReadRow(j, asset, clips);
            if (!row) continue;
            bool& dup = seen[static_cast<int>(row->audioId)];
            // The first row of an id wins, which keeps audioLibrary at one row per id at most. The
            // index is in range because the id came from AudioIdFromName.
            if (dup) {
                platform::Log::Warning("{0}: AudioId repetido: {1}", asset, AudioIdName(row->audioId));
                continue;
            }
            dup = true;
            db.audioLibrary.push_back(std::move(*row));
        }
    }
    return db;
}

}  // namespace game
