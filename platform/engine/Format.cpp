/*
 * Turns numbers into text and fills numbered placeholders in a pattern. The variadic Format in the
 * header first converts its arguments to strings, so the substitution here only picks from a ready
 * list by index.
 */
#include "platform/engine/Format.h"

#include <array>
#include <cmath>

namespace platform {

std::string FloatToString(double value, bool singlePrecision) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    std::array<char, 64> buf{};
    // Narrowing first matters: a float 0.1 widened to double would otherwise print its extra
    // digits instead of "0.1".
    std::to_chars_result res = singlePrecision
                                   ? std::to_chars(buf.data(), buf.data() + buf.size(),
                                                   static_cast<float>(value))
                                   : std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), res.ptr);
}

std::string FormatList(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Doubled braces are tested before placeholders, so "{{0}}" yields the literal "{0}" and
        // no argument is inserted.
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view inside = pattern.substr(i + 1, close - i - 1);
                size_t index = 0;
                auto [p, ec] = std::from_chars(inside.data(), inside.data() + inside.size(), index);
                // The whole text between the braces must be an index in range; "{0:x}" stops
                // parsing at the colon and is therefore copied through unchanged.
                if (ec == std::errc() && p == inside.data() + inside.size() && index < args.size()) {
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

}  // namespace platform
