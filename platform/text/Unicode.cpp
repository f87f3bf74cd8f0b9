/*
 * Answers questions about single code points from ICU's character tables, and turns whole UTF-8
 * strings into code points or a folded form for comparing. The functions share no state and can be
 * called in any order. Malformed UTF-8 gives nullopt, while empty text is valid and gives an empty
 * result.
 */
#include "platform/text/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

namespace platform::Unicode {

bool IsLetterOrDigit(char32_t c) {
    if (c > 0x10FFFF) return false;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
        // Other numerals such as ² or Ⅷ, and combining marks, fall to the default and are refused.
        case U_DECIMAL_DIGIT_NUMBER:
            return true;
        default:
            return false;
    }
}

bool IsInvisibleOrControl(char32_t c) {
    // Out-of-range values count as unprintable here, the opposite answer to IsLetterOrDigit.
    if (c > 0x10FFFF) return true;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        // Depends on the installed ICU: a character newer than its Unicode data counts as
        // unassigned.
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        default:
            return false;
    }
}

bool IsSpace(char32_t c) {
    // A tab passes both this and IsInvisibleOrControl; U+200B passes only the latter.
    return c <= 0x10FFFF && u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::optional<std::u32string> CodePoints(const std::string& utf8) {
    std::u32string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    int32_t i = 0, length = static_cast<int32_t>(utf8.size());
    if (utf8.size() > 0x7fffffff) return std::nullopt;
    while (i < length) {
        UChar32 c;
        // Moves i past the whole sequence and makes c negative when it is ill-formed: for ñ (C3
        // B1), i goes from 0 to 2 and c is 0xF1.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return std::nullopt;
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

std::optional<std::string> FoldForComparison(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // With no buffer ICU only measures, so the overflow error is the expected outcome and length
    // holds the UTF-16 units needed.
    u_strFromUTF8(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::vector<UChar> text(static_cast<std::size_t>(length) + 1);
    // ICU calls return at once when status already holds a failure, so the measuring call's
    // overflow must be cleared.
    status = U_ZERO_ERROR;
    u_strFromUTF8(text.data(), length + 1, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()),
                  &status);
    if (U_FAILURE(status)) return std::nullopt;
    const UNormalizer2* fold = unorm2_getNFKCCasefoldInstance(&status);
    if (U_FAILURE(status)) return std::nullopt;
    // A fold can grow the text a few times over (ß to ss, ligatures); ask ICU.
    int32_t folded = unorm2_normalize(fold, text.data(), length, nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::vector<UChar> out(static_cast<std::size_t>(folded) + 1);
    status = U_ZERO_ERROR;
    unorm2_normalize(fold, text.data(), length, out.data(), folded + 1, &status);
    if (U_FAILURE(status)) return std::nullopt;
    int32_t bytes = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &bytes, out.data(), folded, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    // Sized without room for a terminator, which ICU reports as a warning, not a failure. For ß: 2
    // bytes, 1 unit, folded to 2 units, 2 bytes out.
    std::string result(static_cast<std::size_t>(bytes), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(result.data(), bytes, nullptr, out.data(), folded, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
    return result;
}

}  // namespace platform::Unicode
