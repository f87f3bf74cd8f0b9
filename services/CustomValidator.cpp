/*
 * Encodes each typed character as UTF-8 for the log and returns it unchanged, so it filters
 * nothing.
 */
#include "services/CustomValidator.h"

#include "platform/engine/Log.h"
#include "platform/ui/InputField.h"

namespace game {

char32_t CustomValidator::Validate(const std::string& text, int pos, char32_t ch) const {
    std::string chr;
    platform::AppendUtf8(chr, ch);
    platform::Log::Message("Text = {0}; pos = {1}; chr = {2}", text, pos, chr);
    return ch;
}

}  // namespace game
