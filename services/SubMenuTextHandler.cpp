/*
 * Looks up each row's key through LanguageManager::Trad and writes the result into its label.
 */
#include "services/SubMenuTextHandler.h"

#include "services/LanguageManager.h"

namespace game {

void SubMenuTextHandler::ChangeText() {
    for (const TextIdData& row : _textsToSet)
        if (platform::Text* label = row.Text.Get()) label->text = LanguageManager::Trad(row.Id);
}

}  // namespace game
