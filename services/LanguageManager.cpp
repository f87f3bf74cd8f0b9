/*
 * Keeps the current language and a table of texts by key and then by language, static and so
 * shared by all callers. StartManager takes the language from the store or the device and loads
 * the table; Trad then reads both, and ChangeLanguage moves to the next language and tells the
 * listeners. While the table is empty, every lookup gives NO_WORD.
 */
#include "services/LanguageManager.h"

#include "core/content/ContentLoader.h"
#include "platform/engine/Log.h"
#include "platform/hosted/DeviceInfo.h"
#include "platform/store/Preferences.h"

namespace game {

platform::Event<> LanguageManager::onChangeLanguage;
std::string LanguageManager::currentLang;
int LanguageManager::currentIndex = 0;
// The stored setting is a position in this list, so reordering it would switch the language of
// existing players; new entries belong at the end.
const std::vector<std::string> LanguageManager::languages = {"en", "es"};
std::map<std::string, std::map<std::string, std::string>> LanguageManager::dicTranslation;

// Does no range check, so callers must pass a valid index. Index and code are set together to keep
// them in step.
void LanguageManager::SetIndex(int index) {
    currentIndex = index;
    currentLang = languages[static_cast<size_t>(index)];
}

void LanguageManager::StartManager() {
    if (platform::Preferences::HasKey(KEY_LANGUAGE_MODIFY)) {
        int stored = platform::Preferences::GetInt(KEY_LANGUAGE_MODIFY, 0);
        if (stored < 0 || stored >= static_cast<int>(languages.size())) {
            // Only this service writes the index, so a bad one means a damaged store.
            platform::Log::Warning("languageModify fuera de rango: {0}, se usa 0", stored);
            stored = 0;
            platform::Preferences::SetInt(KEY_LANGUAGE_MODIFY, stored);
        }
        SetIndex(stored);
    } else {
        AssignLangFromDevice();
    }
    LoadTable();
}

// "es" gives index 1 and any other device language gives English. The choice is saved, so later
// runs use the stored index and no longer ask the device.
void LanguageManager::AssignLangFromDevice() {
    SetIndex(platform::DeviceInfo::SystemLanguage() == "es" ? 1 : 0);
    platform::Preferences::SetInt(KEY_LANGUAGE_MODIFY, currentIndex);
}

void LanguageManager::LoadTable(const std::string& resource) {
    // Cleared before loading, so a failed load leaves no texts from an earlier table.
    dicTranslation.clear();
    // The loader reports a missing or unreadable resource itself.
    std::optional<platform::Json> doc = ContentLoader::Load(resource);
    if (!doc) return;
    if (!doc->is_object()) {
        platform::Log::Error("{0}: se esperaba un objeto de textos", resource);
        return;
    }
    for (const auto& [key, texts] : doc->items()) {
        if (!texts.is_object()) {
            platform::Log::Warning("{0}: la clave {1} no tiene textos", resource, key);
            continue;
        }
        // The row is created before its texts are checked, so a key without usable text still
        // exists and Trad warns about it, while an unknown key returns NO_WORD silently.
        std::map<std::string, std::string>& row = dicTranslation[key];
        for (const auto& [lang, text] : texts.items())
            if (text.is_string()) row[lang] = text.get<std::string>();
    }
}

std::string LanguageManager::Trad(const std::string& key) {
    auto row = dicTranslation.find(key);
    if (row == dicTranslation.end()) return NO_WORD;
    auto text = row->second.find(currentLang);
    if (text == row->second.end()) {
        platform::Log::Warning("La clave {0} no tiene texto en {1}", key, currentLang);
        return NO_WORD;
    }
    return text->second;
}

void LanguageManager::ChangeLanguage() {
    int next = currentIndex + 1;
    // From index 1 of two languages, next is 2 and wraps to 0.
    if (next >= static_cast<int>(languages.size()) || next < 0) next = 0;
    SetIndex(next);
    platform::Preferences::SetInt(KEY_LANGUAGE_MODIFY, currentIndex);
    // Raised last, because listeners translate through Trad and must find the new language already
    // set.
    onChangeLanguage.Invoke();
}

}  // namespace game
