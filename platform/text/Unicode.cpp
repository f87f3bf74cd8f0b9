/*
 * Looks up a code point's general category in ICU and accepts letters and decimal digits, refusing
 * values past U+10FFFF before the cast to ICU's signed type.
 */
#include "platform/text/Unicode.h"

#include <unicode/uchar.h>

namespace platform::Unicode {

bool IsLetterOrDigit(char32_t c) {
    if (c > 0x10FFFF) return false;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
        case U_DECIMAL_DIGIT_NUMBER:
            return true;
        default:
            return false;
    }
}

}  // namespace platform::Unicode
