/*
 * Subscribes a widget to language changes and translates it straight away, since language startup
 * raises no event.
 */
#include "services/IText.h"

#include "services/LanguageManager.h"

namespace game {

void IText::StartTexts() {
    listener_ = platform::ScopedListener<>(LanguageManager::onChangeLanguage, [this] { ChangeText(); });
    ChangeText();
}

}  // namespace game
