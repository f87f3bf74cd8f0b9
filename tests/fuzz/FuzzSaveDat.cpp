// "save.dat": the MS-NRBF reader and the save tree built from what it read. A
// tree that reads must write, and what it writes must read back.
#include <cstdlib>
#include <span>

#include "core/state/SaveData.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::DataFolder();
    std::optional<game::SaveData> save = game::SaveData::FromNrbf(std::span<const std::uint8_t>(data, size));
    if (!save) return 0;
    std::vector<std::uint8_t> written = save->ToNrbf();
    if (written.empty()) return 0;  // refused with an error (a string the writer cannot carry)
    if (!game::SaveData::FromNrbf(written)) abort();
    (void)save->ToCloudJson();
    return 0;
}
