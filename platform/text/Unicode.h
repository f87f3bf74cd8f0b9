#pragma once
// Unicode character properties the game asks about, from the system's ICU.
#include <optional>
#include <string>

namespace platform::Unicode {

// Unicode's letter-or-digit test: a letter of any script (general categories Lu,
// Ll, Lt, Lm, Lo) or a decimal digit (Nd). False for anything past U+10FFFF.
bool IsLetterOrDigit(char32_t c);

// A character that draws nothing or steers the text around it: controls (Cc),
// format characters such as zero-width spaces and direction overrides (Cf),
// surrogates, private-use and unassigned code points, line and paragraph
// separators.
bool IsInvisibleOrControl(char32_t c);

// Unicode's White_Space property (spaces of every width, no-break spaces, line breaks).
bool IsSpace(char32_t c);

// The code points of valid UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF); none otherwise.
std::optional<std::u32string> CodePoints(const std::string& utf8);

// The form two texts share when they differ only in case or in the way a
// character is composed ("Ñandú", "ñandú" and "N\u0303andu\u0301" alike): ICU's
// NFKC case fold, as UTF-8. None for text that is not valid UTF-8.
std::optional<std::string> FoldForComparison(const std::string& utf8);

}  // namespace platform::Unicode
