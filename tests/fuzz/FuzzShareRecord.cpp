// The share forms of a chart: the compact record as bytes, and the same input
// as a share link (query parsing, Base64, the record).
#include "core/content/LevelData.h"
#include "core/content/MngFormats.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::DataFolder();
    std::vector<std::uint8_t> bytes(data, data + size);
    if (std::optional<game::LevelData> level = game::MngFormats::ByteArrayToLevelDataV5(bytes)) {
        level->RepartirNotasEnRielesYEliminarColisiones(-1);
        (void)game::MngFormats::LevelDataUri(*level);
    }
    std::string link = fuzzsupport::Text(data, size);
    (void)game::MngFormats::UriLevelData(link);
    (void)game::MngFormats::UriLevelData("https://zq.example/level?base64=" + link);
    return 0;
}
