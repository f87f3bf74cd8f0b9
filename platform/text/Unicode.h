#pragma once
// Unicode character properties the game asks about, from the system's ICU.
namespace platform::Unicode {

// Unicode's letter-or-digit test: a letter of any script (general categories Lu,
// Ll, Lt, Lm, Lo) or a decimal digit (Nd). False for anything past U+10FFFF.
bool IsLetterOrDigit(char32_t c);

}  // namespace platform::Unicode
