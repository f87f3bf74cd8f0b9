#pragma once
// A text-input validator that logs every typed character and lets it through.
#include <string>

namespace game {

class CustomValidator {
public:
    char32_t Validate(const std::string& text, int pos, char32_t ch) const;
    // In the form InputField::onValidateInput takes.
    auto AsInputValidator() const {
        return [this](const std::string& text, int pos, char32_t ch) { return Validate(text, pos, ch); };
    }
};

}  // namespace game
