// The cloud body of the save (JSON): read, then written and read again.
#include <cstdlib>

#include "core/state/SaveData.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::DataFolder();
    std::optional<game::SaveData> save = game::SaveData::FromCloudJson(fuzzsupport::Text(data, size));
    if (!save) return 0;
    if (!game::SaveData::FromCloudJson(save->ToCloudJson())) abort();
    return 0;
}
