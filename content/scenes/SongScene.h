#pragma once
// The song scene: one per song, named by the song's data. It holds the camera,
// the hit line, the timeline with the song's audio and the highway as its
// time-control target, the level controller and the score keeper.
#include <filesystem>
#include <string>

#include "platform/engine/Engine.h"

namespace game {

class SongData;
class SongList;

class SongScene {
public:
    // The scene's name: the song's own scene name, else its asset name.
    static std::string Nombre(const SongData& song);
    // Where the build put the song's generated audio (ZQ_AUDIO_DIR overrides the folder).
    static std::filesystem::path RutaDeAudio(const SongData& song);
    // Builds the scene for the current play's song, else for `song`.
    static void Construir(SongData* song);
    // One scene per song of the catalogue.
    static void Registrar(platform::Engine& engine, const SongList& songs);
};

}  // namespace game
