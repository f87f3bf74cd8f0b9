// The "Languages" text table as the content folder holds it: loaded, then
// looked up in both languages.
#include <cstdlib>
#include <fstream>

#include "services/LanguageManager.h"
#include "tests/fuzz/FuzzSupport.h"

// Each input replaces Languages.json in a content folder of the process's own, is parsed by
// LoadTable and is then read through the lookups in both languages. The looked-up texts are
// dropped, so the run checks only that damaged tables and format strings do not bring the process
// down.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so the folder and the variable are set up once per process, before the first
    // LoadTable.
    static const std::filesystem::path folder = [] {
        std::filesystem::path f = fuzzsupport::DataFolder() / "content";
        std::filesystem::create_directories(f);
        setenv("ZQ_CONTENT_DIR", f.c_str(), 1);
        return f;
    }();
    std::ofstream(folder / "Languages.json", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    game::LanguageManager::LoadTable();
    for (const char* lang : {"en", "es"}) {
        game::LanguageManager::currentLang = lang;
        (void)game::LanguageManager::Trad("loading");
        (void)game::LanguageManager::TradFormat("objective_combo", 12);
        for (const auto& [key, texts] : game::LanguageManager::dicTranslation) (void)game::LanguageManager::Trad(key);
    }
    return 0;
}
