/*
 * Fills the engine's table of scenes: the load scene, the menu, and one for each song of the
 * catalogue. The catalogue is read only when GlobalData holds none; if it can't be read, no song
 * scene is registered.
 */
#include "content/scenes/Scenes.h"

#include <filesystem>

#include "content/scenes/LoadScene.h"
#include "content/scenes/MenuScene.h"
#include "content/scenes/SongScene.h"
#include "core/content/ContentLoader.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"

namespace game {

void RegisterScenes(platform::Engine& engine) {
    engine.RegisterScene(kFirstScene, BuildLoadScene);
    engine.RegisterScene("MenuScene", BuildMenuScene);

    // One scene per song of the catalogue, which lives for the whole run.
    if (!GlobalData::Songs()) {
        // With an error code the check doesn't throw; a failure counts as a missing file.
        std::error_code ec;
        if (std::filesystem::exists(ContentLoader::Folder() / "songs.json", ec))
            if (auto j = ContentLoader::Load("songs")) GlobalData::SetSongs(std::make_shared<SongList>(SongList::FromJson(*j)));
    }
    if (SongList* songs = GlobalData::Songs()) SongScene::Registrar(engine, *songs);
}

}  // namespace game
