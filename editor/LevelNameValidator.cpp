#include "editor/LevelNameValidator.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/InputField.h"

namespace game {

namespace {

// Letters and digits beyond ASCII, by block, for the scripts players write names
// in. Marks, symbols and punctuation inside these blocks are left out.
constexpr std::array<std::pair<char32_t, char32_t>, 26> kLetrasYDigitos = {{
    {0x00AA, 0x00AA}, {0x00B5, 0x00B5}, {0x00BA, 0x00BA},  // ª µ º
    {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x024F},  // Latin-1 and Latin Extended
    {0x0370, 0x0373}, {0x0376, 0x0377}, {0x037B, 0x037D}, {0x0386, 0x0386},
    {0x0388, 0x03FF},  // Greek (Coptic letters included)
    {0x0400, 0x0481}, {0x048A, 0x052F},  // Cyrillic
    {0x0531, 0x0556}, {0x0561, 0x0587},  // Armenian
    {0x05D0, 0x05EA},  // Hebrew
    {0x0620, 0x064A}, {0x0660, 0x0669}, {0x06F0, 0x06F9},  // Arabic letters and digits
    {0x1E00, 0x1FFF},  // Latin Extended Additional, Greek Extended
    {0x3041, 0x3096}, {0x30A1, 0x30FA},  // Hiragana, Katakana
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},  // CJK ideographs
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xFF10, 0xFF19},  // full-width digits
}};

// Decodes UTF-8; nothing when the text is not valid UTF-8.
std::optional<std::vector<char32_t>> Decodificar(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return std::nullopt;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 0x2) return std::nullopt;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr char32_t kMinimo[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimo[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

bool LevelNameValidator::EsLetraODigito(char32_t c) {
    if ((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
    if (c < 0x80) return false;
    for (const auto& [desde, hasta] : kLetrasYDigitos)
        if (c >= desde && c <= hasta) return c != 0x00D7 && c != 0x00F7;
    return false;
}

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
        if (ValidateInput(name, 0, c) == U'\0') return false;
        if (c != U' ') algoMasQueEspacios = true;
    }
    return algoMasQueEspacios;
}

}  // namespace game
