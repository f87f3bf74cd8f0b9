#pragma once
// Texts by key in the current language. Stand-in until the localisation work
// lands: English only, read from the "Languages" resource.
#include <map>
#include <string>

#include "core/content/ContentLoader.h"
#include "platform/engine/Event.h"

namespace game {

class LanguageManager {
public:
    static inline const std::string NO_WORD = "No Word";
    static inline platform::Event<> onChangeLanguage;
    static inline std::string currentLang = "en";
    static inline std::map<std::string, std::string> table;

    static void StartManager() {
        table.clear();
        std::optional<platform::Json> doc = ContentLoader::Load("Languages");
        if (!doc || !doc->is_object()) return;
        for (const auto& [key, texts] : doc->items())
            if (texts.is_object() && texts.contains(currentLang) && texts[currentLang].is_string())
                table[key] = texts[currentLang].get<std::string>();
    }
    static std::string Trad(const std::string& key) {
        auto it = table.find(key);
        return it == table.end() ? NO_WORD : it->second;
    }
};

}  // namespace game
