#pragma once
// Every visible text is a key looked up in the current language when shown.
// The table comes from the content resource "Languages": each key maps "en"
// and "es" to its text.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Format.h"

namespace game {

class LanguageManager {
public:
    static inline const std::string KEY_LANGUAGE_MODIFY = "languageModify";
    static inline const std::string NO_WORD = "No Word";

    // Raised after every language change, listeners in subscription order.
    static platform::Event<> onChangeLanguage;
    static std::string currentLang;
    static int currentIndex;
    static const std::vector<std::string> languages;
    static std::map<std::string, std::map<std::string, std::string>> dicTranslation;

    // Once, right after the first scene exists: the stored language (or the
    // device's), then the text table. Raises no change event.
    static void StartManager();
    static std::string Trad(const std::string& key);
    // Trad, then "{0}", "{1}"... filled in; a malformed pattern is left as written.
    template <class... Args>
    static std::string TradFormat(const std::string& key, const Args&... args) {
        return platform::Format(Trad(key), args...);
    }
    static void ChangeLanguage();
    static bool IsCurrentLanguageEnglish() { return currentLang == "en"; }
    static const std::string& GetCurrentLanguage() { return currentLang; }

    // Reads the table from a resource; an unusable one leaves it empty.
    static void LoadTable(const std::string& resource = "Languages");

private:
    static void AssignLangFromDevice();
    static void SetIndex(int index);
};

}  // namespace game
