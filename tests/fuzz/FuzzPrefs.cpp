// "prefs.json": read from the data folder (a damaged one is kept aside), looked
// up, then (for some inputs) changed and so rewritten and read again.
#include <cstdlib>
#include <fstream>

#include "platform/store/Preferences.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& root = fuzzsupport::DataFolder();
    for (const auto& entry : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(entry.path());
    std::ofstream(root / "prefs.json", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    platform::Preferences::Reload();
    int quality = platform::Preferences::GetInt("GraphicsQuality", -1);
    (void)platform::Preferences::GetFloat("sfxVolume");
    std::string email = platform::Preferences::GetString("Email");
    // Every write is flushed to the disk, a hundred times slower than a read:
    // one input in eight goes on to the write and the second read.
    if (size % 8 != 0) return 0;
    platform::Preferences::SetInt("languageModify", quality);
    platform::Preferences::Reload();
    if (platform::Preferences::GetInt("languageModify", quality + 1) != quality) abort();
    if (platform::Preferences::GetString("Email") != email) abort();
    return 0;
}
