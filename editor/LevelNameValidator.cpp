/*
 * Checks level names by one rule per character, used both while typing and on the whole name.
 * NombreValido decodes the UTF-8 text first, because the rule works on code points and not on
 * bytes.
 */
#include "editor/LevelNameValidator.h"

#include <optional>
#include <vector>

#include "platform/text/Unicode.h"
#include "platform/ui/InputField.h"

namespace game {

namespace {

// Decodes UTF-8; nothing when the text is not valid UTF-8.
std::optional<std::vector<char32_t>> Decodificar(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow; -1 marks one that cannot start a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // Also refuses a character cut off at the end of the text.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return std::nullopt;
        // Keeps the lead byte's payload bits. For "é" (C3 A9), C3 gives 3, and 3 shifted by 6 plus
        // 0x29 gives 0xE9.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 0x2) return std::nullopt;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr char32_t kMinimo[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms (C0 80 would give 0, below 0x80), surrogates and values past
        // Unicode's end.
        if (cp < kMinimo[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

bool LevelNameValidator::EsLetraODigito(char32_t c) { return platform::Unicode::IsLetterOrDigit(c); }

void LevelNameValidator::Awake() {
    wantsUpdate_ = wantsLateUpdate_ = false;
    if (auto* field = GetComponent<platform::InputField>()) field->onValidateInput = &ValidateInput;
}

char32_t LevelNameValidator::ValidateInput(const std::string& /*text*/, int /*charIndex*/, char32_t addedChar) {
    return addedChar == U' ' || EsLetraODigito(addedChar) ? addedChar : U'\0';
}

bool LevelNameValidator::NombreValido(const std::string& name) {
    std::optional<std::vector<char32_t>> letras = Decodificar(name);
    if (!letras || letras->empty()) return false;
    bool algoMasQueEspacios = false;
    for (char32_t c : *letras) {
        // The rule ignores the text and index, so fixed values do.
        if (ValidateInput(name, 0, c) == U'\0') return false;
        if (c != U' ') algoMasQueEspacios = true;
    }
    return algoMasQueEspacios;
}

}  // namespace game
