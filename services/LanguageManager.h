#pragma once
// Every visible text is a key looked up in the current language. Stand-in until
// the localisation work lands: the table is filled by whoever needs texts (the
// content loader or a test); a missing key reads "No Word".
#include <map>
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Format.h"

namespace game {

class LanguageManager {
public:
    static inline const std::string NO_WORD = "No Word";
    static inline platform::Event<> onChangeLanguage;
    static inline std::string currentLang = "en";
    static inline std::map<std::string, std::map<std::string, std::string>> dicTranslation;

    static std::string Trad(const std::string& key) {
        auto row = dicTranslation.find(key);
        if (row == dicTranslation.end()) return NO_WORD;
        auto text = row->second.find(currentLang);
        return text == row->second.end() ? NO_WORD : text->second;
    }
    template <class... Args>
    static std::string TradFormat(const std::string& key, const Args&... args) {
        return platform::Format(Trad(key), args...);
    }
};

}  // namespace game
