#pragma once
// The check of a level-name field: only letters, digits and spaces are entered.
// Put next to an input field, it becomes that field's per-character check.
#include <string>

#include "platform/engine/GameObject.h"

namespace game {

class LevelNameValidator : public platform::Component {
public:
    // The character to enter for a typed one: itself when it is a space, a
    // letter or a digit, else the null character (nothing is entered).
    static char32_t ValidateInput(const std::string& text, int charIndex, char32_t addedChar);
    static bool EsLetraODigito(char32_t c);
    // A whole name (typed or pasted): not empty, not only spaces, valid UTF-8 and
    // every character one the field accepts.
    static bool NombreValido(const std::string& name);

protected:
    void Awake() override;
};

}  // namespace game
