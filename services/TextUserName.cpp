#include "services/TextUserName.h"

#include "core/state/GlobalData.h"

namespace game {

void TextUserName::Start() {
    cambio_ = {GlobalData::onAuthorNameChange, [this] { ChangeAuthorName(); }};
    ChangeAuthorName();
}

void TextUserName::ChangeAuthorName() {
    platform::Text* t = text.Get();
    if (!t) return;
    // A name the player or the back end chose is shown as written, never as markup.
    t->supportRichText = false;
    t->text = GlobalData::AuthorName();
}

}  // namespace game
