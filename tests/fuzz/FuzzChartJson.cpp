// A chart's JSON form as a player-made level file holds it: read through the
// level folder (size cap, chart check), laid on the rails, copied and written.
#include <cstdlib>
#include <fstream>

#include "core/content/LevelData.h"
#include "core/content/MngFiles.h"
#include "core/content/MngFormats.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::DataFolder();
    std::filesystem::create_directories(game::MngFiles::PathArchivosCreados());
    const std::string name = "nivelcustom_0.json";
    std::ofstream(game::MngFiles::FullPathNivel(name), std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                                              static_cast<std::streamsize>(size));
    std::optional<game::LevelData> level = game::MngFiles::CargarLevelDataDeDisco(name);
    // What is not a chart is kept aside; clear it so the folder stays small.
    for (const auto& entry : std::filesystem::directory_iterator(game::MngFiles::PathArchivosCreados()))
        std::filesystem::remove(entry.path());
    if (!level) return 0;
    game::LevelData copia = game::MngFormats::Clonar(*level);
    level->RepartirNotasEnRielesYEliminarColisiones(-1);
    std::string text = level->ToJsonText();
    if (!game::LevelData::CrearFromJSONSiEsNivel(text, nullptr)) abort();
    (void)game::MngFormats::LevelDataToByteArrayV5(*level);
    (void)copia;
    return 0;
}
